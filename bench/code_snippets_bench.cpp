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
#include "tests/support/temp_dir.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A project folder with its output folder, holding the template's settings with the
// registers calculated; removed at exit.
class TemplateProject {
  public:
    TemplateProject() : dir_("qmw_snippets_bench_") {
        fs::create_directory(dir_ / CODE_SNIPPETS_DIR);
        InstallUserInterfaceResource(qm_wavelore_resource());
        if (!load_panels()) return;
        InitRegisters(0);
        if (read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME) != 0) return;
        set_rxtx_registers();
        projectdir = dir_.path();
        ready_ = true;
    }

    bool ready() const { return ready_; }
    fs::path file(const char* name) const { return dir_ / CODE_SNIPPETS_DIR / name; }

  private:
    testsupport::TempDir dir_;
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
