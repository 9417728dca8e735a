// Generating and writing the six firmware files of a project with the template's settings,
// beside the durable write of the same bytes (temporary file, fdatasync, rename) of each.
#include "beside_floor.h"
#include "durable_write.h"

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
    if (!project().ready() || !code_snippets().ok()) {
        st.SkipWithError("template project not set up");
        return;
    }
    std::vector<std::string> texts;
    for (const char* name : CODE_SNIPPETS_FILES) {
        std::ifstream in(project().file(name), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool ok = true;
    bench::run_beside_floor(
        st, bench::Pairs(1e-3, "ms"), [&] { ok = code_snippets().ok() && ok; },
        [&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                fs::path floor_file = project().file(CODE_SNIPPETS_FILES[i]);
                floor_file += ".floor";
                ok = bench::durable_write(floor_file, texts[i]) && ok;
            }
        });
    if (!ok) st.SkipWithError("a file could not be written");
}
BENCHMARK(BM_code_snippets)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
