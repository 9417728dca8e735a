/*
 * Tests the VCO calibration panel from end to end and its fitting functions one by one. The
 * fixture puts two shell scripts where the panel expects its build and debugger tools, and the
 * scripts take orders through files in ctl. A test writes ctl/block<i> before pressing Start, lets
 * the debugger script append that block to the run's output with release(i), and then calls tick()
 * so the panel's timer reads what has arrived. Each run keeps two files in a temp folder whose
 * name holds Tcl's special characters. The fit tests fill vcocal_records and vcocal_result
 * directly and call one fitting step each.
 */
#include "ui/gui_vcocalpnl.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_vco.h"
#include "engine/settings_phy.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/program_dir.h"
#include "support/event_wait.h"
#include "support/tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::wait_until;
using Samples = std::vector<uint32_t>;

// Samples 100 + 4 (i - vertex)^2 (exact for a half-integer vertex) on [lo, hi], 5000 elsewhere.
Samples parabola(double vertex, int lo = 0, int hi = 63) {
    // Samples outside [lo, hi] stay 5000. Inside, a half-integer vertex makes 4 (i - vertex)^2 an
    // odd integer, so the cast loses nothing: vertex 30.5 and i = 30 give 100 + 4 * 0.25 = 101.
    Samples v(vcocal_nsamples, 5000);
    for (int i = lo; i <= hi; ++i)
        v[i] = static_cast<uint32_t>(100 + 4 * (i - vertex) * (i - vertex));
    return v;
}

// Builds one record line: "R: ", the register as 8 hex digits, the range as 2, then " %04X" per
// sample. Each sample adds 5 characters, which is why short_rec cuts 5 to leave 63. The largest
// value parabola() makes, 100 + 4 * 63.5^2 = 16229, still fits 4 hex digits.
std::string record_line(uint32_t freqreg, uint32_t range, const Samples& v) {
    std::string line;
    append_printf(line, "R: %08X %02X", freqreg, range);
    for (const uint32_t s : v)
        append_printf(line, " %04X", s);
    return line;
}

vcocal_record make_record(double freq, uint32_t range, double vcoi, uint32_t freqreg = 0) {
    // Value-initialised, so the vtune samples and the coefficients not set here are zero.
    vcocal_record r{};
    r.freq = freq;
    r.freqreg = freqreg;
    r.range = range;
    r.vcoi = vcoi;
    return r;
}

// The stand-in debugger tool: flashes anything; on a script it finds the output path on the
// script's first line (undoing the Tcl escapes), then appends ctl/block1, block2 ... to the
// output, each once ctl/go<i> exists, and leaves ctl/wrote<i>; it then exits, or waits to
// be terminated while ctl/stay exists.
const char* const qmprog_script = R"(#!/bin/sh
case "$1" in --flashprog=*) exit 0;; esac
ctl="$(dirname "$0")/../../ctl"
echo $$ > "$ctl/pid.tmp"
mv "$ctl/pid.tmp" "$ctl/pid"
line=$(head -n 1 "$1")
out=${line#set outpath \"}
out=${out%\"}
out=$(printf '%s' "$out" | sed 's/\\\(.\)/\1/g')
i=1
while [ -e "$ctl/block$i" ]; do
    while [ ! -e "$ctl/go$i" ]; do sleep 0.01; done
    cat "$ctl/block$i" >> "$out"
    : > "$ctl/wrote$i"
    i=$((i + 1))
done
if [ -e "$ctl/stay" ]; then while :; do sleep 0.05; done; fi
exit 0
)";

// The stand-in build tool: leaves a fresh image of the sub-project.
const char* const build_script = R"(#!/bin/sh
d=$(dirname "$2")
mkdir -p "$d/bin/Debug"
: > "$d/bin/Debug/VCOCAL.hex"
)";

// Each test starts with the panel reset and shown, the project calibration saved, and both tools
// in place. TearDown ends any run still going before it puts the calibration back.
class VcoCalTest : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The callbacks are registered before start() so the panel's controls and timer are wired
        // when the program comes up.
        register_gui_vcocalpnl_callbacks();
        start();
        // Every character that Tcl treats specially inside double quotes.
        fs::create_directories(tmp());
        // temp_files() counts entries in this folder, so every check on leftover run files depends
        // on TMPDIR pointing here.
        tmpdir_.set(tmp().string());
        // The debugger script lives at dir_/qp/bin/qmprog, so its "$(dirname "$0")/../../ctl"
        // resolves to dir_/ctl, this folder.
        fs::create_directories(dir_ / "ctl");
        projectdir = dir_ / "proj";
        dir_.put("proj/QM_Wave_Lore_output/config.c", "config");
        fs::create_directories(projectdir / "VCOCAL");
        put_tool("vv/bin/vovezurarova", build_script);
        put_tool("qp/bin/qmprog", qmprog_script);
        // Kept so that tests which store a calibration through Save & Close leave the project as
        // it was.
        saved_ = get_vcocalib();
        InitVcoCalPnl();
        DisplayPanel(VcoCalPnlNum);
    }
    void TearDown() override {
        // InitVcoCalPnl first: as NewProjectEndsARunLeftGoing shows, it stops a running tool and
        // deletes the run's files before the fixture removes its folders.
        InitVcoCalPnl();
        set_vcocalib(saved_);
        projectdir.clear();
        ToolFixture::TearDown();
    }

    fs::path tmp() const { return dir_ / "tmp \"q\" $x [1] {b} \\"; }
    void put_tool(const fs::path& rel, const std::string& text) {
        dir_.put(rel, text);
        // owner_all replaces every permission bit, which makes the script executable.
        // LaunchFailure later narrows it to owner_read.
        fs::permissions(dir_ / rel, fs::perms::owner_all);
    }
    // Must be written before the script reaches block i: the script stops looping at the first
    // missing block file and then exits, or waits if ctl/stay exists.
    void block(int i, const std::string& text) { dir_.put("ctl/block" + std::to_string(i), text); }
    // The tool writes block i; returns once it has.
    void release(int i) {
        // The script waits for go<i>, appends block i, and only then writes wrote<i>. After this
        // returns, the whole block is in the output file. ASSERT_TRUE only leaves this helper, not
        // the calling test.
        dir_.put("ctl/go" + std::to_string(i), "");
        ASSERT_TRUE(
            wait_until([&] { return fs::exists(dir_ / ("ctl/wrote" + std::to_string(i))); }));
    }
    // Returns once the tool has ended (and is not yet reaped).
    void wait_tool_exited() {
        // The script writes pid.tmp and then renames it, so pid never appears half written.
        ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ctl/pid"); }));
        const std::string pid = dir_.text_of("ctl/pid").value_or("");
        // Only the first line holds the pid. In /proc/<pid>/stat the state follows the last ')',
        // so rfind skips any ')' in the command name. "Z" means the process ended but was not yet
        // reaped.
        const fs::path stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
        ASSERT_TRUE(wait_until([&] {
            std::ifstream in(stat);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            const auto paren = text.rfind(')');
            return paren != std::string::npos && text.compare(paren, 4, ") Z ") == 0;
        }));
    }
    bool tool_alive() const {
        const std::string pid = dir_.text_of("ctl/pid").value_or("");
        // /proc/<pid> still exists for a zombie, so this is false only once the process has been
        // reaped.
        return fs::exists("/proc/" + pid.substr(0, pid.find('\n')));
    }
    // Runs the panel's timer callback once. This is the only point, apart from the button
    // handlers, where the panel reads the tool's output.
    void tick() { fe_.tick_timer(VcoCalPnlNum, VCOCAL_TIMER); }
    void press(int control) { fe_.click(VcoCalPnlNum, control); }

    static const ui::ControlState& ctl(int control) {
        return *ui::find_control(VcoCalPnlNum, control);
    }
    static const std::vector<std::string>& log() { return ctl(VCOCAL_LOG).lines; }
    static std::string graph_title() { return ctl(VCOCAL_VTUNEGRAPHTITLE).text; }
    int temp_files() const {
        // Counts every entry in the temp folder: two while a run is active, none once it has
        // ended.
        return static_cast<int>(std::distance(fs::directory_iterator(tmp()), {}));
    }
    // Running: Start dimmed, Stop enabled; finished: Save & Close enabled too.
    void expect_buttons(int running, int savable) {
        EXPECT_EQ(dimmed(VcoCalPnlNum, VCOCAL_STARTCAL), running);
        EXPECT_EQ(dimmed(VcoCalPnlNum, VCOCAL_STOPCAL), !running);
        EXPECT_EQ(dimmed(VcoCalPnlNum, VCOCAL_SAVECLOSE), !savable);
        // The timer is expected to run only while the run is active.
        EXPECT_EQ(ctl(VCOCAL_TIMER).enabled, running == 1);
    }

    // Set again in SetUp and in the Tcl test, so each run's files go to the folder under test.
    testsupport::ScopedEnv tmpdir_{"TMPDIR"};
    vcocalib saved_{};
};

// A sweep of an external-inductor VCO: range r covers [border(r), border(r - 1)), falling
// with r, and the best current code rises by one per MHz within each range.
struct Sweep {
    // Consecutive records are one step apart before rounding to the register.
    static constexpr double step_hz = 250e3;
    // Falls with r up to r = 20: border(0) = 870 MHz, border(1) = 868.05 MHz, border(15) = 851.25
    // MHz.
    static double border(int r) { return 870e6 - 2e6 * r + 0.05e6 * r * r; }
    static int range_of(double f) {
        int r = 0;
        // Finds the first range whose lower border is at or below f, capped at 15. For f = 860
        // MHz, border(5) = 861.25 MHz is too high and border(6) = 859.8 MHz is not, so the range
        // is 6.
        while (r < 15 && f < border(r))
            ++r;
        return r;
    }
    // count records from lowest, one register step apart.
    static std::string lines(double lowest, int count) {
        // The register counts units of the crystal frequency over 2^24. f is derived from the
        // truncated register, so the frequency and range written match what the register gives.
        const double unit = get_xtal_frequency() / 16777216.0;
        std::string text;
        for (int k = 0; k < count; ++k) {
            const uint32_t freqreg = static_cast<uint32_t>((lowest + k * step_hz) / unit);
            const double f = freqreg * unit;
            // For f = 860 MHz in range 6, which is 0.2 MHz above its border, floor(10.2) + 0.5
            // gives a vertex of 10.5. This is why the fitted lines are checked at border + 0.6 MHz
            // against about 10.6.
            const double vertex = std::floor(10 + (f - border(range_of(f))) / 1e6) + 0.5;
            text += record_line(freqreg, range_of(f), parabola(vertex)) + "\n";
        }
        return text;
    }
};

TEST_F(VcoCalTest, FullRunFillsLogFitsAndGraphsAndSaveStoresIt) {
    // 1 + 40 lines, 40 lines, and 40 lines plus END: 122 log lines and 120 records in all.
    block(1, "hello from the kit\n" + Sweep::lines(842e6, 40));
    block(2, Sweep::lines(852e6, 40));
    block(3, Sweep::lines(862e6, 40) + "END\n");
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    expect_buttons(1, 0);
    // The run's two files exist as soon as Start returns.
    EXPECT_EQ(temp_files(), 2);

    release(1);
    tick();
    EXPECT_EQ(log().size(), 41u);
    EXPECT_EQ(vcocal_records.size(), 40u);
    // The newest record is at 842 MHz + 39 * 250 kHz = 851.75 MHz. %8.3f pads "851.750" to 8
    // characters, hence the two spaces after "Frequency".
    EXPECT_EQ(graph_title().rfind("Frequency  851.", 0), 0u) << graph_title();
    release(2);
    tick();
    release(3);
    tick();

    // The END line ended the run: the tool is gone and everything was read again once.
    expect_buttons(0, 1);
    // ctl/stay keeps the script waiting, so the END line itself must have made the panel stop the
    // tool.
    EXPECT_FALSE(tool_alive());
    EXPECT_EQ(temp_files(), 0);
    ASSERT_EQ(log().size(), 122u);
    EXPECT_EQ(log().front(), "hello from the kit");
    EXPECT_EQ(log().back(), "END");
    ASSERT_EQ(vcocal_records.size(), 120u);

    const vcocalib& res = vcocal_result;
    // minfreq and maxfreq are the lowest and highest record frequencies, give or take register
    // rounding.
    EXPECT_NEAR(res.minfreq, 842e6, 1e3);
    EXPECT_NEAR(res.maxfreq, 862e6 + 39 * Sweep::step_hz, 1e3);
    for (int r = 2; r <= 12; ++r)
        EXPECT_NEAR(polyevalint(res.rangeborderpoly, 3, r), Sweep::border(r), 0.2e6) << r;
    for (int r = 3; r <= 12; ++r) {
        const double f = Sweep::border(r) + 0.6e6;
        // The vertex rule in Sweep::lines puts the best code at 10.5 to 11.5 within the first MHz
        // above each border, so 10.6 holds within 1.0.
        EXPECT_NEAR(polyeval(res.vcoipoly[r], 2, f), 10.6, 1.0) << r;
    }

    // The record graph shows the newest record, the summary every kind of plot.
    const auto& vt = ctl(VCOCAL_VTUNEGRAPH).plots;
    // Only one red trace, taken from the last record's samples.
    ASSERT_EQ(vt.size(), 1u);
    EXPECT_EQ(vt[0].color, VAL_RED);
    EXPECT_EQ(vt[0].y[0], vcocal_records.back().vtune[0]);
    bool dotted_left = false, cyan_right = false, blue_right = false;
    for (const ui::Plot& p : ctl(VCOCAL_RNGGRAPH).plots) {
        // Each flag needs at least one plot of that kind. Other plots may be there as well.
        dotted_left |= p.color == VAL_RED && p.line_style == VAL_DOT && p.y_axis == VAL_LEFT_YAXIS;
        cyan_right |= p.color == VAL_CYAN && p.y_axis == VAL_RIGHT_YAXIS;
        blue_right |= p.color == VAL_BLUE && p.y_axis == VAL_RIGHT_YAXIS;
    }
    EXPECT_TRUE(dotted_left);
    EXPECT_TRUE(cyan_right);
    EXPECT_TRUE(blue_right);
    EXPECT_TRUE(ctl(VCOCAL_RNGGRAPH).auto_refresh);

    // A click on a record line shows that record; on other lines nothing changes.
    fe_.click_text_box_line(VcoCalPnlNum, VCOCAL_LOG, 1);
    const std::string first = graph_title();
    std::string expect;
    append_printf(expect, "Frequency %8.3f MHz, Range %u VCOI", vcocal_records[0].freq * 1e-6,
                  vcocal_records[0].range);
    EXPECT_EQ(first.rfind(expect, 0), 0u) << first;
    for (const int line : {0, 121}) {
        fe_.click_text_box_line(VcoCalPnlNum, VCOCAL_LOG, line);
        EXPECT_EQ(graph_title(), first) << line;
    }

    set_wlstate(WlState::Saved);
    // Starting from Saved shows that storing the result marks the project Modified. The memcmp
    // checks that every byte of vcocal_result was stored.
    press(VCOCAL_SAVECLOSE);
    EXPECT_EQ(panel_visible(VcoCalPnlNum), 0);
    EXPECT_EQ(wlstate, WlState::Modified);
    const vcocalib stored = get_vcocalib();
    EXPECT_EQ(std::memcmp(&stored, &vcocal_result, sizeof stored), 0);
}

TEST_F(VcoCalTest, StopKeepsTheWholeLogButCannotBeSaved) {
    block(1, Sweep::lines(850e6, 30));
    block(2, Sweep::lines(860e6, 30));
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    release(1);
    tick();
    release(2);
    // A launch while a run is active is refused with -1 and leaves the running tool alone.
    EXPECT_EQ(vcocal_launch(), -1) << "a second run while one runs";
    // No tick follows release(2), yet all 60 lines are logged afterwards, so Stop reads what the
    // tool has written before it ends the run.
    press(VCOCAL_STOPCAL);

    // A stopped run cannot be saved, although its records and range graph stay.
    expect_buttons(0, 0);
    EXPECT_FALSE(tool_alive());
    EXPECT_EQ(temp_files(), 0);
    EXPECT_EQ(log().size(), 60u);
    EXPECT_EQ(vcocal_records.size(), 60u);
    EXPECT_FALSE(ctl(VCOCAL_RNGGRAPH).plots.empty());

    // Close after a stop stores nothing; another run may start.
    const vcocalib before = get_vcocalib();
    press(VCOCAL_CLOSE);
    const vcocalib after = get_vcocalib();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(panel_visible(VcoCalPnlNum), 0);
}

TEST_F(VcoCalTest, ToolEndingAfterItsLastLinesFinishesOnTheNextTick) {
    // TIMEOUT is only shown; the run ends when the tool does, with what it has sent.
    block(1, Sweep::lines(850e6, 30) + "TIMEOUT\n");
    press(VCOCAL_STARTCAL);
    release(1);
    // Waiting for the exit before ticking makes this tick the one that sees the tool has ended.
    wait_tool_exited();
    tick();
    expect_buttons(0, 1);
    EXPECT_EQ(log().back(), "TIMEOUT");
    EXPECT_EQ(vcocal_records.size(), 30u);
    EXPECT_EQ(temp_files(), 0);
}

TEST_F(VcoCalTest, NoDeviceEndsIdleEvenWhenTheBuildFailed) {
    // The build tool now fails. The expected warning shows that the panel reports the failure and
    // still starts the debugger tool.
    put_tool("vv/bin/vovezurarova", "#!/bin/sh\nexit 1\n");
    fe_.expect_message("Warning", "Compilation has failed.\nPlease open VCOCAL.cbp using "
                                  "DoDedu::Vavara and compile manually to see what is causing "
                                  "this problem.");
    block(1, "No Device connected\n");
    // Set as a marker: a run with no record must leave vcocal_result untouched.
    vcocal_result.minfreq = 123.0;
    press(VCOCAL_STARTCAL);
    expect_buttons(1, 0);
    release(1);
    wait_tool_exited();
    tick();
    expect_buttons(0, 0);
    EXPECT_EQ(log(), std::vector<std::string>{"No Device connected"});
    fe_.click_text_box_line(VcoCalPnlNum, VCOCAL_LOG, 3);
    EXPECT_EQ(graph_title(), "Frequency X MHz Range Y");
    EXPECT_EQ(vcocal_result.minfreq, 123.0) << "no record, no new result";
    EXPECT_EQ(temp_files(), 0);
}

// Output files that are broken or arrive in pieces.
struct FileCase {
    const char* name;
    std::vector<std::string> blocks; // one per tick
    // vcocal_state after the run: 1 while active, 2 after an END line, 0 after an abort or stop.
    int state;                       // after the last block and END handling
    std::vector<std::string> log;
    std::vector<uint32_t> freqregs; // records kept
};

class VcoCalFileTest : public VcoCalTest, public ::testing::WithParamInterface<FileCase> {};

const std::string rec1 = record_line(0x1000, 3, parabola(30.5));
const std::string rec2 = record_line(0x2000, 4, parabola(20.5));
// Dropping the last " %04X" field leaves 63 samples, which the panel logs but does not keep.
const std::string short_rec = rec2.substr(0, rec2.size() - 5); // 63 samples

TEST_P(VcoCalFileTest, ReadsWhatIsComplete) {
    const FileCase& c = GetParam();
    for (std::size_t i = 0; i < c.blocks.size(); ++i)
        block(static_cast<int>(i + 1), c.blocks[i]);
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        release(static_cast<int>(i + 1));
        // Only an active run is ticked. Blocks released after the run has ended are written to a
        // file the panel no longer reads.
        if (vcocal_state == 1) tick();
    }
    EXPECT_EQ(vcocal_state, c.state);
    EXPECT_EQ(log(), c.log);
    std::vector<uint32_t> regs;
    for (const vcocal_record& r : vcocal_records)
        regs.push_back(r.freqreg);
    EXPECT_EQ(regs, c.freqregs);
    if (vcocal_state != 1) {
        // Once the run is no longer active, its files must be gone.
        EXPECT_EQ(temp_files(), 0);
    }
}

// A partial line waits for its newline, and CRLF is accepted. A 63-sample record is only logged.
// 10000 characters without a newline abort the run, keeping earlier records. A line starting with
// "END" ends the run, but "end of sweep" does not. rec1 and rec2 are single records in separate
// sweeps, so the final drop of short sweeps removes both.
INSTANTIATE_TEST_SUITE_P(
    Files, VcoCalFileTest,
    ::testing::Values(FileCase{"HalfLineWaitsForItsEnd",
                               {rec1.substr(0, 100), rec1.substr(100) + "\n" + rec2 + "\r\n"},
                               1,
                               {rec1, rec2},
                               {0x1000, 0x2000}},
                      FileCase{"ShortRecordIsOnlyShown",
                               {short_rec + "\n" + rec1 + "\n"},
                               1,
                               {short_rec, rec1},
                               {0x1000}},
                      FileCase{"LineLongerThanTheBufferAborts",
                               {rec1 + "\n", std::string(5000, 'x'), std::string(5000, 'y')},
                               0,
                               {rec1},
                               {0x1000}},
                      FileCase{"EndRebuildsOnceAndDropsTheShortSweep",
                               {rec1 + "\nend of sweep\n" + rec2 + "\n", "END of run\n"},
                               2,
                               {rec1, "end of sweep", rec2, "END of run"},
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What "Save & Close" stores after a run that ended with END, over an earlier fit.
TEST_F(VcoCalTest, RunWithoutKeptRecordsStoresNoCalibrationUnlessItDeliveredNone) {
    // A non-zero fit, so a test can tell "kept", "replaced by an empty result" and "stored
    // unchanged" apart.
    vcocalib earlier{};
    earlier.minfreq = 850e6;
    earlier.maxfreq = 900e6;
    earlier.rangeborderpoly[0] = 900e6;
    earlier.rangeborderpoly[1] = -10e6;
    earlier.rangeborderpoly[2] = 0.1e6;
    for (double* line : earlier.vcoipoly) {
        line[0] = -800;
        line[1] = 1e-6;
    }
    // Four ranges within a span of three register steps: fitted while the sweep may still
    // grow, dropped as too short once the run has ended.
    std::string short_sweep;
    // Registers 0x1000 to 0x1003 with ranges 0 to 3: a span of three register steps.
    for (uint32_t r = 0; r < 4; ++r)
        short_sweep += record_line(0x1000 + r, r, parabola(30.5)) + "\n";
    const struct {
        const char* name;
        std::vector<std::string> blocks; // one per tick
        bool kept;                       // the earlier fit stays
    } cases[] = {
        {"EveryRecordRejected", {short_sweep, "END\n"}, false},
        {"AllRejectedAtOnce", {"kit ready\n" + rec1 + "\nEND\n"}, false},
        {"NoRecordDelivered", {"kit ready\n", "END\n"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes go, wrote and pid files from the previous case, so that release() waits for this
        // case's tool.
        fs::remove_all(dir_ / "ctl");
        fs::create_directories(dir_ / "ctl");
        for (std::size_t i = 0; i < c.blocks.size(); ++i)
            block(static_cast<int>(i + 1), c.blocks[i]);
        dir_.put("ctl/stay", "");
        vcocal_result = earlier;
        // Shown again because the previous case's Save & Close hid the panel.
        DisplayPanel(VcoCalPnlNum);
        press(VCOCAL_STARTCAL);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            release(static_cast<int>(i + 1));
            tick();
        }
        ASSERT_EQ(vcocal_state, 2);
        EXPECT_TRUE(vcocal_records.empty());
        set_wlstate(WlState::Saved);
        press(VCOCAL_SAVECLOSE);

        const vcocalib stored = get_vcocalib();
        // Only the case where no record arrived keeps the earlier fit. Once records were rejected,
        // the stored result has an empty span (minfreq above maxfreq) and all polynomials zero.
        if (c.kept) {
            EXPECT_EQ(std::memcmp(&stored, &earlier, sizeof stored), 0);
            continue;
        }
        EXPECT_GT(stored.minfreq, stored.maxfreq);
        for (const double v : stored.rangeborderpoly)
            EXPECT_EQ(v, 0.0);
        for (const double* line : stored.vcoipoly)
            EXPECT_TRUE(line[0] == 0.0 && line[1] == 0.0);
    }
}

TEST_F(VcoCalTest, LaunchFailureLeavesNoFilesAndTheStateAsItWas) {
    const fs::path tool = dir_ / "qp/bin/qmprog";
    // Read-only, the script cannot be executed, so the launch itself fails.
    fs::permissions(tool, fs::perms::owner_read);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vcocal_launch(), -1);
    // The command line, then why it did not start.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("Cannot launch " + tool.string() + " \"", 0), 0u) << said;
    const std::string why = "\nCannot start " + tool.string() + ": Permission denied\n";
    // std::min keeps substr in range when stderr is shorter than the expected ending.
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), why.size())), why) << said;
    // The failed launch leaves the state idle, the buttons as before, and no temp files.
    EXPECT_EQ(vcocal_state, 0);
    expect_buttons(0, 0);
    EXPECT_EQ(temp_files(), 0);
}

TEST_F(VcoCalTest, NewProjectEndsARunLeftGoing) {
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    // Waits until the tool runs, so InitVcoCalPnl has a live process to end.
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ctl/pid"); }));
    InitVcoCalPnl();
    EXPECT_EQ(vcocal_state, 0);
    expect_buttons(0, 0);
    EXPECT_FALSE(tool_alive());
    EXPECT_EQ(temp_files(), 0);
    EXPECT_EQ(panel_visible(VcoCalPnlNum), 0);
}

// A project opened after another shows nothing of the other's run, and a run of its own
// that delivers no record stores nothing of it either.
TEST_F(VcoCalTest, AnotherProjectStartsWithoutTheEarlierRun) {
    block(1, Sweep::lines(842e6, 40) + Sweep::lines(852e6, 40) + "END\n");
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    release(1);
    tick();
    ASSERT_EQ(vcocal_state, 2);
    ASSERT_FALSE(vcocal_records.empty());
    ASSERT_NE(vcocal_result.rangeborderpoly[0], 0.0);

    set_wlstate(WlState::Saved);
    // The state is Saved, so closing asks no question.
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    const fs::path other = dir_ / "other";
    const fs::path template_file = sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME;
    // The other project gets the template's state file, so it opens as a project with no
    // calibration.
    dir_.put(fs::path("other") / STATE_FILE_NAME, sys::read_text_file(template_file).value_or(""));
    // Answers the folder dialog that Project Open shows.
    fe_.expect_dir_select("Select Project Directory", other.string());
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
    ASSERT_EQ(wlstate, WlState::Saved);
    ASSERT_EQ(get_vcocalib().rangeborderpoly[0], 0.0) << "the project has no calibration";

    DisplayPanel(VcoCalPnlNum);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(graph_title(), "Frequency X MHz Range Y");
    EXPECT_TRUE(ctl(VCOCAL_VTUNEGRAPH).plots.empty());
    EXPECT_TRUE(ctl(VCOCAL_RNGGRAPH).plots.empty());
    EXPECT_TRUE(vcocal_records.empty());
    expect_buttons(0, 0);

    // Clears the old pid, go and wrote files before this project's own run.
    fs::remove_all(dir_ / "ctl");
    block(1, "kit ready\nEND\n");
    dir_.put("ctl/stay", "");
    ASSERT_EQ(vcocal_launch(), 0);
    release(1);
    tick();
    ASSERT_EQ(vcocal_state, 2);
    press(VCOCAL_SAVECLOSE);
    const vcocalib stored = get_vcocalib();
    const vcocalib none{};
    // The run sent no record, and Save & Close stores a value-initialised calibration, not the
    // earlier project's fit.
    EXPECT_EQ(std::memcmp(&stored, &none, sizeof stored), 0);
}

// The panel works on the open project: closing it, or quitting the tool, ends the run and
// takes the panel away.
TEST_F(VcoCalTest, ClosingTheProjectOrQuittingEndsTheRunAndHidesThePanel) {
    const struct {
        const char* name;
        int menu_item; // MENUBAR_PROJECT_CLOSE, or 0 for the main panel's EXIT
        WlState wlstate;
        // Answers 1, 2 and 3 are Cancel, leave without saving, and save, as the case names show.
        int answer; // to "Modified Parameters"; 0: not asked
        bool ends;
        WlState after; // run state afterwards
    } cases[] = {
        {"Saved", MENUBAR_PROJECT_CLOSE, WlState::Saved, 0, true, WlState::NoProject},
        {"CloseWithoutSaving", MENUBAR_PROJECT_CLOSE, WlState::Modified, 2, true,
         WlState::NoProject},
        {"Cancel", MENUBAR_PROJECT_CLOSE, WlState::Calculated, 1, false, WlState::Calculated},
        {"QuitSaved", 0, WlState::Saved, 0, true, WlState::Saved},
        {"ExitWithoutSaving", 0, WlState::Modified, 2, true, WlState::Modified},
        {"SaveAndExit", 0, WlState::Calculated, 3, true, WlState::Saved},
        {"QuitCancelled", 0, WlState::Modified, 1, false, WlState::Modified},
    };
    dir_.put("ctl/stay", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the previous case's pid makes the wait below see only this case's tool.
        fs::remove(dir_ / "ctl/pid");
        set_wlstate(WlState::Saved);
        DisplayPanel(VcoCalPnlNum);
        press(VCOCAL_STARTCAL);
        ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ctl/pid"); }));
        set_wlstate(c.wlstate);
        if (c.answer)
            fe_.expect_generic("Modified Parameters",
                               "Some parameters have been modified. Save now?", c.answer);
        if (c.menu_item)
            fe_.pick_menu_item(MenuBarNum, c.menu_item);
        else
            fe_.click(MainPnlNum, MAINPNL_QUIT);

        EXPECT_EQ(wlstate, c.after);
        EXPECT_EQ(panel_visible(VcoCalPnlNum), c.ends ? 0 : 1);
        EXPECT_EQ(vcocal_state, c.ends ? 0 : 1);
        EXPECT_EQ(tool_alive(), !c.ends);
        EXPECT_EQ(ctl(VCOCAL_TIMER).enabled, !c.ends);
        // A run that goes on keeps its two files. An ended run deletes them.
        EXPECT_EQ(temp_files(), c.ends ? 0 : 2);
        // Ends a run that was left going by a cancelled case before the next case starts.
        InitVcoCalPnl();
    }
}

// A killed instance leaves its run's two files; the next start deletes them, but leaves those
// of an instance that still runs (this one) and every other file.
TEST_F(VcoCalTest, StartUpDeletesTheRunFilesOfKilledInstancesOnly) {
    dir_.put("ctl/stay", "");
    press(VCOCAL_STARTCAL);
    ASSERT_EQ(temp_files(), 2);
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ctl/pid"); }));
    // No pid reaches 2147483647.
    const std::string killed = "vco-2147483647-4711-";
    for (const char* name : {"aB3xYz", "Qq0Ww9"})
        dir_.put(tmp() / (killed + name), "R: 0D8F5C28 07\n");
    // Without the vco-<pid>- form, this file is not a run file and is kept.
    dir_.put(tmp() / "vcoK3jd9s", "");

    // A second start-up while this test's run is active: its two files plus vcoK3jd9s make 3.
    start();
    EXPECT_EQ(temp_files(), 3);
    EXPECT_TRUE(fs::exists(tmp() / "vcoK3jd9s"));
    EXPECT_EQ(vcocal_state, 1);
    EXPECT_TRUE(tool_alive());
    tick();
    EXPECT_EQ(vcocal_state, 1) << "the run reads its own files on";
}

// The debugger tool reads the script as Tcl: run it in a real interpreter, with the tool's
// commands standing for a kit that is not connected. The output file that Tcl opened then
// holds "No Device connected", and ctl/outpath the path that Tcl read.
const char* const tcl_kit = R"(set ctl [file dirname [info script]]
rename read tcl_read
proc read {channel args} {
    if {$channel ne "cpustat"} { return [tcl_read $channel {*}$args] }
    set f [open [file join $::ctl outpath] w]
    fconfigure $f -translation binary
    puts -nonewline $f $::outpath
    close $f
    return D
}
source [lindex $argv 0]
)";

// The kit script replaces Tcl's read. A read on the channel named cpustat writes the interpreter's
// ::outpath to ctl/outpath, and every other channel is read as usual. So each folder name checks
// that the path the panel quoted into its script reaches Tcl unchanged.
TEST_F(VcoCalTest, TclReadsBackTheOutputPathWhateverTheFolderIsCalled) {
    const fs::path tclsh = sys::find_executable("tclsh");
    ASSERT_FALSE(tclsh.empty()) << "tclsh is not installed (scripts/setup installs tcl)";
    dir_.put("ctl/kit.tcl", tcl_kit);
    const std::string ctl = (dir_ / "ctl").string();
    // The tool records its pid and then uses exec, so tclsh keeps that pid and wait_tool_exited()
    // watches the interpreter.
    put_tool("qp/bin/qmprog", "#!/bin/sh\necho $$ > '" + ctl + "/pid.tmp'\n/bin/mv '" + ctl +
                                  "/pid.tmp' '" + ctl + "/pid'\nexec '" + tclsh.string() + "' '" +
                                  ctl + "/kit.tcl' \"$1\"\n");
    // Each name holds characters that Tcl treats specially, including a trailing newline in the
    // last one.
    const char* const folders[] = {
        "dollar $x $ ${y}",    "brackets [1] [",  "braces {b} } {",
        "backslash \\ \\n \\", "semicolon ; x",   "blanks  \t two",
        "quotes \" '",         "newline \n here", "all $a [b] {c} \\d ;e \"f\"\n",
    };
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        // Moves the run's files into this folder, so the output path the panel writes into its
        // script contains the name.
        tmpdir_.set(folder.string());
        fs::remove(dir_ / "ctl/outpath");
        ASSERT_EQ(vcocal_launch(), 0);
        wait_tool_exited();
        tick();
        EXPECT_EQ(log(), std::vector<std::string>{"No Device connected"});
        const fs::path read = dir_.text_of("ctl/outpath").value_or("");
        // Tcl read back a path in exactly this folder, and a file whose name starts with "vco".
        EXPECT_EQ(read.parent_path(), folder);
        EXPECT_EQ(read.filename().string().rfind("vco", 0), 0u) << read;
        EXPECT_TRUE(fs::is_empty(folder)) << "the run's files are gone, and Tcl made no other";
        // Removed so that the next folder's wait sees the new process.
        fs::remove(dir_ / "ctl/pid");
    }
}

// The parabola fit of one record.
struct VcoiCase {
    const char* name;
    Samples samples;
    // A NaN vcoi also means all three coefficients are NaN.
    double vcoi; // NaN: no fit
};

TEST(VcoCalFit, VcoiIsTheVertexOfTheWindowAroundTheMinimum) {
    // Maximum 1056 and minimum 33: a spread of 1023, which is rejected.
    Samples spread1023(vcocal_nsamples, 1056);
    spread1023[40] = 33;
    // Spread 1024 with a minimum of 32 is rejected too. Raising the maximum to 1057 with minimum
    // 33 is accepted, and the lone dip at 40 fits a vertex of exactly 40.
    Samples min32(vcocal_nsamples, 1056); // spread 1024
    min32[40] = 32;
    Samples ok = spread1023; // spread 1024, minimum 33
    ok[0] = 1057;
    // Two identical minima of 100, at 20 and 40. The expected 20.0 shows the first one is used.
    Samples ties = parabola(20, 15, 25);
    for (int i = 35; i <= 45; ++i)
        ties[i] = static_cast<uint32_t>(100 + 4 * (i - 40) * (i - 40));
    const VcoiCase cases[] = {
        {"Spread1023", spread1023, NAN},
        {"Minimum32", min32, NAN},
        {"Spread1024Minimum33", ok, 40.0},
        {"MinimumAtZeroUsesSixPoints", parabola(-0.5, 0, 5), -0.5},
        {"MinimumAt63UsesSixPoints", parabola(63.5, 58, 63), 63.5},
        {"TiesTakeTheFirst", ties, 20.0},
        {"Middle", parabola(30.5, 25, 35), 30.5},
    };
    for (const VcoiCase& c : cases) {
        SCOPED_TRACE(c.name);
        vcocal_record r{};
        // The samples go into vtune, the only input vcocal_fit_vcoi reads here.
        std::copy(c.samples.begin(), c.samples.end(), r.vtune);
        vcocal_fit_vcoi(r);
        if (std::isnan(c.vcoi)) {
            EXPECT_TRUE(std::isnan(r.vcoi));
            EXPECT_TRUE(std::isnan(r.coef[0]) && std::isnan(r.coef[1]) && std::isnan(r.coef[2]));
        } else {
            EXPECT_NEAR(r.vcoi, c.vcoi, 1e-6);
        }
    }
}

struct SweepCase {
    const char* name;
    std::vector<uint32_t> regs;
    // Non-zero means the run has ended, so a short sweep at the end is dropped too.
    int final;
    std::vector<uint32_t> kept;
};

// Inclusive of to: steps(1000, 1020, 10) gives 1000, 1010 and 1020.
std::vector<uint32_t> steps(uint32_t from, uint32_t to, uint32_t step) {
    std::vector<uint32_t> v;
    for (uint32_t r = from; r <= to; r += step)
        v.push_back(r);
    return v;
}

std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VcoCalFit, ShortSweepsAreDropped) {
    // Three records 20 apart, too short. The 18 records from 1000 to 1170 span 170 and are kept.
    const auto short_sweep = steps(1000, 1020, 10); // span 20, D = 160
    const auto long_sweep = steps(1000, 1170, 10);  // span 170
    // A fall back to 1000 or a jump up to 5000 starts a new sweep. A short sweep before another is
    // dropped. A short last sweep is kept while the run may still grow it, and dropped when final.
    // One record, or several at one register, spans 0 and is dropped when final.
    const SweepCase cases[] = {
        {"ShortBeforeAnother", short_sweep + long_sweep, 0, long_sweep},
        {"ShortLastGrowing", long_sweep + short_sweep, 0, long_sweep + short_sweep},
        {"ShortLastFinal", long_sweep + short_sweep, 1, long_sweep},
        {"LongFinal", long_sweep, 1, long_sweep},
        {"JumpUpStartsASweep", long_sweep + steps(5000, 5010, 10), 1, long_sweep},
        {"SingleRecordFinal", {1000}, 1, {}},
        {"SameRegisterFinal", {1000, 1000, 1000}, 1, {}},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        vcocal_records.clear();
        for (const uint32_t reg : c.regs)
            vcocal_records.push_back(make_record(reg, 0, NAN, reg));
        vcocal_drop_short_sweeps(c.final);
        std::vector<uint32_t> kept;
        for (const vcocal_record& r : vcocal_records)
            kept.push_back(r.freqreg);
        EXPECT_EQ(kept, c.kept);
    }
    vcocal_records.clear();
}

// Records at border(r) + 1 MHz and border(r - 1) - 1 MHz of each range r: every border
// point is exactly border(r).
double border(int r) {
    // Falls with r: border(0) = 900 MHz, border(1) = 890.1 MHz, border(2) = 880.4 MHz.
    return 900e6 - 10e6 * r + 0.1e6 * r * r;
}

TEST(VcoCalFit, RangeBordersFitTheMidpoints) {
    struct Case {
        const char* name;
        std::vector<int> ranges;
        bool fitted;
    };
    const Case cases[] = {
        {"AllRanges", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true},
        {"TwoBordersOnly", {0, 1, 2}, false},
        {"ThreeBorders", {0, 1, 2, 3}, true},
        {"ApartRanges", {0, 1, 2, 5, 6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcocal_records.clear();
        for (const int r : c.ranges) {
            // Range r's lower record at border(r) + 1 MHz and range r + 1's upper record at
            // border(r) - 1 MHz meet at border(r).
            vcocal_records.push_back(make_record(border(r) + 1e6, r, NAN));
            vcocal_records.push_back(make_record(border(r - 1) - 1e6, r, NAN));
        }
        vcocal_records.push_back(make_record(950e6, 20, NAN)); // counts only for the span
        vcocal_result = {};
        vcocal_fit_ranges();
        EXPECT_EQ(vcocal_result.maxfreq, 950e6);
        // The lowest record is the last range's lower one, at border(last) + 1 MHz.
        EXPECT_EQ(vcocal_result.minfreq, border(c.ranges.back()) + 1e6);
        const double* p = vcocal_result.rangeborderpoly;
        if (c.fitted) {
            EXPECT_NEAR(p[0], 900e6, 1.0);
            EXPECT_NEAR(p[1], -10e6, 1.0);
            EXPECT_NEAR(p[2], 0.1e6, 0.1);
        } else {
            EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0);
        }
    }
    vcocal_records.clear();
}

TEST(VcoCalFit, VcoiLinesPerRangeWindow) {
    // Range 1 spans [border(1), border(0)]; vcoi = a + b f with b one code per MHz.
    const double a = 20 - border(1) * 1e-6, b = 1e-6;
    auto line = [&](double f) { return a + b * f; };
    const double f1 = border(1) + 1e6, f2 = border(1) + 5e6;
    struct Case {
        const char* name;
        std::vector<vcocal_record> records;
        bool fitted;
    };
    // Records above border(0), records with a NaN vcoi, and records of another range do not count
    // for range 1. One point, or two at the same frequency, leave its line at zero.
    const Case cases[] = {
        {"TwoPoints", {make_record(f1, 1, line(f1)), make_record(f2, 1, line(f2))}, true},
        {"OutsideWindowAndUnfittedIgnored",
         {make_record(f1, 1, line(f1)), make_record(f2, 1, line(f2)),
          make_record(border(0) + 1e6, 1, 99), make_record(f1 + 1e6, 1, NAN),
          make_record(f1, 2, 99)},
         true},
        {"OnePoint", {make_record(f1, 1, line(f1)), make_record(f2, 2, 5)}, false},
        {"SameFrequencyIsSingular", {make_record(f1, 1, 10), make_record(f1, 1, 12)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcocal_records = c.records;
        vcocal_result = {};
        vcocal_result.minfreq = border(3);
        vcocal_result.maxfreq = border(0) + 2e6;
        vcocal_result.rangeborderpoly[0] = 900e6;
        vcocal_result.rangeborderpoly[1] = -10e6;
        vcocal_result.rangeborderpoly[2] = 0.1e6;
        vcocal_result.vcoipoly[1][0] = 7; // cleared first
        vcocal_fit_vcoi_lines();
        const double* p = vcocal_result.vcoipoly[1];
        if (c.fitted) {
            EXPECT_NEAR(p[0], a, 1e-4);
            EXPECT_NEAR(p[1], b, 1e-12);
        } else {
            EXPECT_TRUE(p[0] == 0 && p[1] == 0);
        }
        // Range 2 never gets enough points: f1 = 891.1 MHz lies above border(1) = 890.1 MHz,
        // outside range 2's window.
        EXPECT_TRUE(vcocal_result.vcoipoly[2][0] == 0 && vcocal_result.vcoipoly[2][1] == 0);
    }
    vcocal_records.clear();
}

} // namespace
