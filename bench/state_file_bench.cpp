// The state file of a full project (every register-table entry stored, a 1024-byte payload):
// the tool's writer and reader beside the XML library's own save and parse of the same
// document.
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/qm7310_plain.h"
#include "engine/state.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "ui/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

class FullProject {
  public:
    FullProject() {
        std::string name = (std::filesystem::temp_directory_path() / "qmw_bench_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        dir_ = name;
        install_user_interface();
        if (!load_panels()) throw std::runtime_error("panels not loaded");
        for (int i = 0; i < QM7310_NUM_REGS; ++i) {
            qm7310_regs[i].value = static_cast<uint8_t>(i);
            qm7310_regs[i].mask = 0xFF;
        }
        std::vector<uint8_t> payload(STATE_PAYLOAD_MAX);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7);
        state_set_payload_and_len(payload.data(), static_cast<unsigned>(payload.size()));
        projectdir = dir_;
        if (!write_xml()) throw std::runtime_error("state file not written");
        text_ = sys::read_text_file(file()).value_or("");
    }
    ~FullProject() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path file() const { return dir_ / STATE_FILE_NAME; }
    std::filesystem::path copy() const { return dir_ / "copy.xml"; }
    const std::string& text() const { return text_; }

  private:
    std::filesystem::path dir_;
    std::string text_;
};

const FullProject& project() {
    static const FullProject p;
    return p;
}

void BM_write_xml(benchmark::State& s) {
    const FullProject& p = project();
    for (auto _ : s)
        benchmark::DoNotOptimize(write_xml());
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * p.text().size()));
}
BENCHMARK(BM_write_xml)->Unit(benchmark::kMillisecond);

void BM_pugixml_save_file(benchmark::State& s) {
    const FullProject& p = project();
    pugi::xml_document doc;
    doc.load_file(p.file().c_str());
    for (auto _ : s)
        benchmark::DoNotOptimize(doc.save_file(p.copy().c_str(), "\t", pugi::format_indent));
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * p.text().size()));
}
BENCHMARK(BM_pugixml_save_file)->Unit(benchmark::kMillisecond);

void BM_read_xml(benchmark::State& s) {
    const FullProject& p = project();
    for (auto _ : s)
        benchmark::DoNotOptimize(read_xml(p.file()));
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * p.text().size()));
}
BENCHMARK(BM_read_xml)->Unit(benchmark::kMillisecond);

void BM_pugixml_load_file(benchmark::State& s) {
    const FullProject& p = project();
    for (auto _ : s) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(p.file().c_str()));
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * p.text().size()));
}
BENCHMARK(BM_pugixml_load_file)->Unit(benchmark::kMillisecond);

} // namespace
