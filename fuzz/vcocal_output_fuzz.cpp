// libFuzzer target: the reader of the result file that the debugger tool writes during a VCO
// calibration. The file arrives in pieces cut anywhere, as the tool writes and the timer
// polls; while the run goes on, the log holds exactly the complete lines that have arrived,
// never a part of one, and once it ends, the complete lines up to where the run stopped.
// Records, fits and graphs are made on the way as in a real run.
#include "ui/gui_vcocalpnl.h"

#include "engine/state.h"
#include "platform/ui/model.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The longest line the reader takes, line end excluded; a longer one ends the run.
constexpr std::size_t longest_line = 8191;
// Pieces the file may arrive in.
constexpr int max_pieces = 6;

constexpr int state_running = 1;

fs::path run_dir;
ui::ModelState start_panels;
StateRecord start_state;

void fail(const std::string& what) {
    std::fprintf(stderr, "calibration output: %s\n", what.c_str());
    std::abort();
}

struct Lines {
    std::vector<std::string> complete; // as the log shows them: one CR before the LF dropped
    bool too_long = false;             // a line, or the unfinished tail, the reader refuses
};

Lines lines_of(std::string_view text) {
    Lines l;
    for (;;) {
        const std::size_t lf = text.find('\n');
        const std::size_t length = lf == std::string_view::npos ? text.size() : lf;
        if (length > longest_line) l.too_long = true;
        if (lf == std::string_view::npos || l.too_long) return l;
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        l.complete.emplace_back(line);
        text.remove_prefix(lf + 1);
    }
}

std::vector<std::string> log_lines() {
    return ui::find_control(VcoCalPnlNum, VCOCAL_LOG)->lines;
}

bool is_prefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void append(const fs::path& file, std::string_view piece) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out.flush()) fail("cannot write " + file.string());
}

// Where the text is cut: the last bytes of the input choose the count and the places.
std::vector<std::size_t> cuts_for(FuzzedDataProvider& in, std::size_t& text_size) {
    const int pieces = in.ConsumeIntegralInRange<int>(1, max_pieces);
    std::vector<uint16_t> raw;
    for (int i = 1; i < pieces; ++i)
        raw.push_back(in.ConsumeIntegral<uint16_t>());
    text_size = in.remaining_bytes();
    std::vector<std::size_t> cuts;
    for (const uint16_t r : raw)
        cuts.push_back(text_size == 0 ? 0 : r % (text_size + 1));
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(text_size);
    return cuts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = (fs::temp_directory_path() / "qmw_vcocal_fuzz_XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    run_dir = dir;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(run_dir, ec);
    });
    InstallUserInterfaceResource(qm_wavelore_resource());
    if (!load_panels()) std::abort();
    start_panels = ui::save_model();
    start_state = state;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ui::restore_user_interface(start_panels);
    state = start_state;
    vcocal_records.clear();
    vcocal_result = {};
    InitVcoCalPnl();

    FuzzedDataProvider in(data, size);
    std::size_t text_size = 0;
    const std::vector<std::size_t> cuts = cuts_for(in, text_size);
    const std::string text = in.ConsumeBytesAsString(text_size);

    const fs::path out = run_dir / "out";
    const fs::path script = run_dir / "script";
    std::ofstream(out, std::ios::trunc).close();
    std::ofstream(script, std::ios::trunc).close();
    vcocal_begin(out, script);

    // The text that had arrived when the run ended.
    std::string_view arrived;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        append(out, std::string_view(text).substr(at, cut - at));
        at = cut;
        arrived = std::string_view(text).substr(0, at);
        vcocal_read_output();
        if (vcocal_state != state_running) break;
        const Lines so_far = lines_of(arrived);
        if (log_lines() != so_far.complete)
            fail("while running, the log is not the complete lines that have arrived");
    }
    // The tool has ended, or the run had ended before: the last poll.
    vcocal_poll();

    const Lines all = lines_of(arrived);
    const std::vector<std::string> log = log_lines();
    if (!is_prefix(log, all.complete)) fail("the log holds a line that was not complete");
    if (!all.too_long && log != all.complete) fail("the log has lost complete lines");
    if (vcocal_state == state_running) fail("the run goes on after the tool ended");
    const std::size_t record_lines = static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [](const std::string& l) { return l.compare(0, 2, "R:") == 0; }));
    if (vcocal_records.size() > record_lines) fail("more records than record lines");
    if (fs::exists(out) || fs::exists(script)) fail("the run's files outlive it");
    return 0;
}
