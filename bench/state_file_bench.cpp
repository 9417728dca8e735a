// The state file of two projects: a full one (every register-table entry stored, a 1024-byte
// payload) and a new one made from the template. The tool's writer beside the durable write
// of the same bytes (temporary file, fdatasync, rename), and its reader beside reading the
// same file in one piece and parsing it with the XML library.
#include "beside_floor.h"
#include "durable_write.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/qm7310_plain.h"
#include "engine/state.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The plainest read of a whole file: its size, then one read.
std::string read_in_one_piece(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + p.string());
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(text.size())) throw std::runtime_error("short read");
    return text;
}

void load_user_interface() {
    static const bool loaded = [] {
        install_user_interface();
        if (!load_panels()) throw std::runtime_error("panels not loaded");
        return true;
    }();
    benchmark::DoNotOptimize(loaded);
}

// A project folder holding the state file of a project; removed at exit.
class Project {
  public:
    explicit Project(bool full) : dir_("qmw_bench_") {
        load_user_interface();
        if (read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME) != 0)
            throw std::runtime_error("template not read");
        if (full) store_everything();
        projectdir = dir_.path();
        if (!write_xml()) throw std::runtime_error("state file not written");
    }

    fs::path file() const { return dir_ / STATE_FILE_NAME; }
    fs::path floor_file() const { return dir_ / "floor.xml"; }
    // Makes this project the open one.
    void open() const {
        if (read_xml(file()) != 0) throw std::runtime_error("state file not read");
        projectdir = dir_.path();
    }

  private:
    static void store_everything() {
        for (int i = 0; i < QM7310_NUM_REGS; ++i) {
            qm7310_regs[i].value = static_cast<uint8_t>(i);
            qm7310_regs[i].mask = 0xFF;
        }
        std::vector<uint8_t> payload(STATE_PAYLOAD_MAX);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7);
        state_set_payload_and_len(payload.data(), static_cast<unsigned>(payload.size()));
    }

    testsupport::TempDir dir_;
};

const Project& full_project() {
    static const Project p(true);
    return p;
}

const Project& template_project() {
    static const Project p(false);
    return p;
}

void BM_write_xml(benchmark::State& s, const Project& (*project)()) {
    const Project& p = project();
    p.open();
    if (!write_xml()) throw std::runtime_error("state file not written");
    const std::string bytes = read_in_one_piece(p.file());
    bench::run_beside_floor(
        s, bench::Pairs(1e-3, "ms"), [] { benchmark::DoNotOptimize(write_xml()); },
        [&] { benchmark::DoNotOptimize(bench::durable_write(p.floor_file(), bytes)); });
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_write_xml, full, full_project)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_write_xml, template, template_project)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_read_xml(benchmark::State& s, const Project& (*project)()) {
    const Project& p = project();
    p.open();
    const fs::path file = p.file();
    bench::run_beside_floor(
        s, bench::Pairs(1e-3, "ms"), [&] { benchmark::DoNotOptimize(read_xml(file)); },
        [&] {
            const std::string text = read_in_one_piece(file);
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
        });
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * fs::file_size(file)));
}
BENCHMARK_CAPTURE(BM_read_xml, full, full_project)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_read_xml, template, template_project)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
