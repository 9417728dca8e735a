// Generating and writing the six firmware files of a project with the template's settings,
// beside a plain (non-atomic) write of the same bytes to the same files.
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/set_registers.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/panels.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A project folder with its output folder, holding the template's settings with the
// registers calculated; removed at exit.
class TemplateProject {
  public:
    TemplateProject() {
        std::string name = (fs::temp_directory_path() / "qmw_snippets_bench_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) return;
        dir_ = name;
        fs::create_directory(dir_ / CODE_SNIPPETS_DIR);
        InstallUserInterfaceResource(qm_wavelore_resource());
        if (!load_panels()) return;
        InitRegisters(0);
        if (read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME) != 0) return;
        set_rxtx_registers();
        projectdir = dir_;
        ready_ = true;
    }
    ~TemplateProject() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    TemplateProject(const TemplateProject&) = delete;
    TemplateProject& operator=(const TemplateProject&) = delete;

    bool ready() const { return ready_; }
    fs::path file(const char* name) const { return dir_ / CODE_SNIPPETS_DIR / name; }

  private:
    fs::path dir_;
    bool ready_ = false;
};

TemplateProject& project() {
    static TemplateProject p;
    return p;
}

void BM_code_snippets(benchmark::State& st) {
    if (!project().ready()) {
        st.SkipWithError("template project not set up");
        return;
    }
    for (auto _ : st) {
        const CodeSnippetsResult r = code_snippets();
        if (!r.ok()) {
            st.SkipWithError("a file could not be written");
            return;
        }
    }
}
BENCHMARK(BM_code_snippets);

void BM_plain_write_of_the_same_bytes(benchmark::State& st) {
    if (!project().ready() || !code_snippets().ok()) {
        st.SkipWithError("template project not set up");
        return;
    }
    std::vector<std::string> texts;
    for (const char* name : CODE_SNIPPETS_FILES) {
        std::ifstream in(project().file(name), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : st) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::ofstream out(project().file(CODE_SNIPPETS_FILES[i]),
                              std::ios::binary | std::ios::trunc);
            out.write(texts[i].data(), static_cast<std::streamsize>(texts[i].size()));
        }
    }
}
BENCHMARK(BM_plain_write_of_the_same_bytes);

} // namespace
