/*
 * Tests the qmprog tool by running its executable as a child process, then checking its exit code,
 * its combined output and the files it leaves behind. QmprogTest gives each test a fresh temporary
 * folder and points XDG_STATE_HOME into it, so a flashed image lands at
 * state/qm-wavelore/kit/firmware.hex inside that folder. It also sets QMPROG_SIM_BLOCK_MS to 0 and
 * clears QMPROG_SIM, which tests later set to "nodevice" or "timeout". Flash tests pass
 * --flashprog=<image>. QmprogScriptTest passes a calibration script instead and reads the result
 * file that the script's first line names.
 */
#include "platform/sys/find_executable.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::qmprog_exe;
using testsupport::run_tool;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::ToolRun;

// Two data records (a long jump to 0x0003 and a halt loop) and the end record.
const std::string good_hex = ":03000000020003F8\n"
                             ":03000300020003F5\n"
                             ":00000001FF\n";

class QmprogTest : public ::testing::Test {
  protected:
    // Every qmprog run inherits these variables. Clearing sim_ means a QMPROG_SIM left in the
    // caller's environment cannot select a fault.
    QmprogTest() {
        xdg_.set((dir_ / "state").string());
        block_ms_.set("0");
        sim_.unset();
    }
    // The log is truncated on each run, so r.output holds only this run's standard output and
    // error.
    ToolRun qmprog(const std::string& arg) {
        return run_tool(qmprog_exe(), {arg}, dir_ / "qmprog.log");
    }
    // The image is written under the given name, so the file's ending is what qmprog judges: the
    // omf, ubr and no-ending cases get exit 2 from the name alone.
    ToolRun flash(const std::string& name, const std::string& text) {
        dir_.put(name, text);
        return qmprog("--flashprog=" + (dir_ / name).string());
    }
    // An empty optional means qmprog wrote no kit image; failing cases check exactly that.
    std::optional<std::string> kit_image() const {
        return dir_.text_of("state/qm-wavelore/kit/firmware.hex");
    }

    TempDir dir_{"qmprog"};
    ScopedEnv xdg_{"XDG_STATE_HOME"};
    ScopedEnv block_ms_{"QMPROG_SIM_BLOCK_MS"};
    ScopedEnv sim_{"QMPROG_SIM"};
};

// On success the kit file must be a byte-for-byte copy of the input text, line endings included.
TEST_F(QmprogTest, FlashStoresTheImageInTheKit) {
    const ToolRun r = flash("FW.hex", good_hex);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(kit_image(), good_hex);
}

// Images refused for their content exit with 1, and files refused for their name exit with 2. All
// cases share one fixture, so a single wrongly accepted case would leave a kit image and fail the
// last check of every later case too.
TEST_F(QmprogTest, FlashRefusesBrokenAndUncheckableImages) {
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {"checksum", "a.hex", ":03000000020003F9\n:00000001FF\n", 1, "line 1: checksum mismatch"},
        {"no end record", "a.hex", ":03000000020003F8\n", 1, "no end-of-file record"},
        {"not hex", "a.hex", ":0300000002G003F8\n:00000001FF\n", 1, "hexadecimal digits"},
        {"count", "a.hex", ":04000000020003F7\n:00000001FF\n", 1, "byte count"},
        {"no colon", "a.hex", "03000000020003F8\n:00000001FF\n", 1, "begins with ':'"},
        {"after end", "a.hex", ":00000001FF\n:03000000020003F8\n", 1,
         "line 2: record after the end-of-file record"},
        {"above 64 KiB", "a.hex", ":020000040001F9\n:03000000020003F8\n:00000001FF\n", 1,
         "line 2: data beyond the 64 KiB code memory"},
        {"record type", "a.hex", ":00000006FA\n:00000001FF\n", 1, "unknown record type"},
        {"empty image", "a.hex", ":00000001FF\n", 1, "holds no data"},
        {"empty file", "a.hex", "", 1, "no end-of-file record"},
        {"omf", "a.omf", good_hex, 2, "only Intel HEX images"},
        {"ubr", "a_iar.ubr", good_hex, 2, "only Intel HEX images"},
        {"no ending", "a", good_hex, 2, "only Intel HEX images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = flash(c.file, c.text);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // A fragment is searched rather than the whole output, and the full output is printed when
        // it is missing.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(kit_image());
    }
}

// Every \n becomes \r\n, the end record's included, and qmprog must still accept the image.
TEST_F(QmprogTest, FlashAcceptsCrLfLines) {
    std::string crlf = std::regex_replace(good_hex, std::regex("\n"), "\r\n");
    EXPECT_EQ(flash("FW.hex", crlf).exit_code, 0);
}

// A missing file with the .hex ending gets exit 1, like a content error, not the exit 2 of an
// unsupported name.
TEST_F(QmprogTest, FlashOfAMissingImageFails) {
    const ToolRun r = qmprog("--flashprog=" + (dir_ / "NONE.hex").string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("no such image"), std::string::npos) << r.output;
}

// The first flash runs with no fault and stores good_hex. The second, under nodevice, must exit
// with 3 and leave that earlier image in the kit untouched.
TEST_F(QmprogTest, FlashWithoutDeviceFailsAndKeepsTheKit) {
    ASSERT_EQ(flash("OLD.hex", good_hex).exit_code, 0);
    sim_.set("nodevice");
    const std::string other = ":0100000000FF\n:00000001FF\n";
    const ToolRun r = flash("NEW.hex", other);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.output.find("No Device connected"), std::string::npos) << r.output;
    EXPECT_EQ(kit_image(), good_hex);
}

// The calibration script as the program writes it: the first line opens the result file.
std::string script(const std::string& first_line) {
    // The lines after the first are what qmprog looks for to recognise the calibration script: a
    // file with only puts after the open line is refused.
    return first_line +
           "\n"
           "if {[read cpustat 1] eq \"D\"} { puts $out \"No Device connected\"; exit }\n"
           "hwreset --on\n"
           "fconfigure dbglink -buffering none -blocking 0 -translation auto\n"
           "set blk [read_mem -x 0x0605 0x19FB]\n";
}

// getline drops each '\n', and a final newline yields no empty last element, so back() is the last
// written line, such as END.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class QmprogScriptTest : public QmprogTest {
  protected:
    ToolRun run_script(const std::string& first_line) {
        dir_.put("vco.tcl", script(first_line));
        return qmprog((dir_ / "vco.tcl").string());
    }
    // The program creates the result file empty before the launch; stale text must go.
    std::filesystem::path result_ = dir_ / "res ult$[x]{y}\"\\.txt";
    // Stale text makes a run that does not recreate the result file fail the first-line check.
    void SetUp() override { dir_.put(result_.filename(), "stale\n"); }
};

// The same path in three Tcl quotings: double quotes with every special character
// backslash-escaped, braces with nothing escaped, and a bare word with the space and specials
// escaped but the inner {y} left as it is. Each must resolve to result_.
TEST_F(QmprogScriptTest, TakesTheResultPathFromTheFirstLineAsTclQuotesIt) {
    const std::string dir = dir_.path().string();
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"set, double quotes", "set outpath \"" + dir + "/res ult\\$\\[x\\]\\{y\\}\\\"\\\\.txt\""},
        {"open, braces", "set out [open {" + dir + "/res ult$[x]{y}\"\\.txt} w]"},
        {"open, bare word", "set out [open " + dir + "/res\\ ult\\$\\[x\\]{y}\\\"\\\\.txt w]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run replaces the file, so stale text is restored first and every case proves its
        // own write.
        dir_.put(result_.filename(), "stale\n");
        const ToolRun r = run_script(c.line);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::vector<std::string> lines =
            lines_of(dir_.text_of(result_.filename()).value_or(""));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "END");
        // rfind with start 0 matches only at position 0, which makes it a starts-with test.
        EXPECT_EQ(lines.front().rfind("R: ", 0), 0u);
    }
}

// Prints the path that the script's first command opens or sets, as Tcl reads it.
const char* const tcl_probe = R"(set f [open [lindex $argv 0]]
fconfigure $f -encoding utf-8
set cmd ""
while {[gets $f line] >= 0} {
    append cmd $line \n
    if {[info complete $cmd]} break
}
close $f
rename open {}
proc open {path args} { return $path }
fconfigure stdout -encoding utf-8 -translation lf
puts -nonewline [eval $cmd]
)";

// The stand-in writes its results where Tcl would open the file.
TEST_F(QmprogScriptTest, ReadsTheFirstCommandAsTclDoes) {
    // Tcl's own reading of the first command is the reference that qmprog's result path is checked
    // against.
    const std::filesystem::path tclsh = sys::find_executable("tclsh");
    ASSERT_FALSE(tclsh.empty()) << "tclsh is not installed (scripts/setup installs tcl)";
    dir_.put("probe.tcl", tcl_probe);
    const std::string d = dir_.path().string();
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"every special character escaped",
         "set outpath \"" + d + "/a \\$b \\[c\\] \\{d\\} \\\"e\\\" \\\\f ;g\\nh\""},
        {"backslash sequences",
         "set outpath \"" + d + "/\\x41\\101\\u0042\\U43\\a\\b\\f\\t\\v\\r\\q\\x\\u\""},
        {"octal stops below 0400, hex after two digits", "set outpath \"" + d + "/\\400\\x414\""},
        {"a dollar before no name", "set outpath \"" + d + "/a$ b$\""},
        {"open inside the path", "set outpath \"" + d + "/my open file\""},
        {"continued line", "set outpath \"" + d + "/a\\\n    b\""},
        {"braces keep everything", "set out [open {" + d + "/x {y} \\} $z [w] \"} w]"},
        {"bare word", "set out [open " + d + "/bare\\ word\\;x\\] w]"},
        {"bare value", "  set   outpath  " + d + "/b\\[1\\]\"q  "},
        {"open alone", "open {" + d + "/plain} w"},
    };
    // The probe joins lines until the command is complete, redefines open to return its path, and
    // evaluates the command; set returns its value as well. For example, \400 gives a space and
    // then 0, and \x414 gives A and then 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.put("vco.tcl", script(c.line));
        const ToolRun tcl = run_tool(
            tclsh, {(dir_ / "probe.tcl").string(), (dir_ / "vco.tcl").string()}, dir_ / "tcl.log");
        ASSERT_EQ(tcl.exit_code, 0) << tcl.output;
        const std::filesystem::path path = tcl.output;
        // The Tcl path must lie directly in the test folder, so that put and text_of by file name
        // address the same file qmprog writes.
        ASSERT_EQ(path.parent_path(), dir_.path()) << tcl.output;
        dir_.put(path.filename(), "stale\n");
        const ToolRun r = qmprog((dir_ / "vco.tcl").string());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::vector<std::string> lines = lines_of(dir_.text_of(path.filename()).value_or(""));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "END") << tcl.output;
        // Each case's file is removed before the next case.
        std::filesystem::remove(path);
    }
}

// Checks the records as the calibration run parses and fits them.
TEST_F(QmprogScriptTest, WritesRecordsThatTheCalibrationCanFitThenEnd) {
    ASSERT_EQ(run_script("set out [open {" + result_.string() + "} w]").exit_code, 0);
    const std::vector<std::string> lines = lines_of(dir_.text_of(result_.filename()).value_or(""));
    // The time-out case shows that one block is 50 records plus the final line, so more than 51
    // lines means records from a second block.
    ASSERT_GT(lines.size(), 51u); // more than one block
    EXPECT_EQ(lines.back(), "END");

    // Each record is "R: ", 8 hex digits for the frequency register, 2 for the range, then 64
    // four-digit samples.
    const std::regex record("R: [0-9A-F]{8} [0-9A-F]{2}( [0-9A-F]{4}){64}");
    std::set<unsigned> ranges;
    unsigned previous = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_TRUE(std::regex_match(lines[i], record));
        unsigned freqreg = 0, range = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "R: %x %x ", &freqreg, &range), 2);
        // Samples start at offset 15: "R: " takes 3 characters, the register 8, a space 1, the
        // range 2 and a space 1.
        std::istringstream samples(lines[i].substr(15));
        // lo starts at 0xFFFF, the largest four-digit value, so any sample lowers it.
        unsigned lo = 0xFFFF, hi = 0;
        // std::hex stays set on the stream, and the loop ends when the line has no more numbers.
        for (unsigned v; samples >> std::hex >> v;) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_TRUE(hi - lo >= 1024 && lo >= 33) << "no parabola fit possible";
        // Registers must not decrease across all records, including those across blocks. All 16
        // range values from 0 to 15 must appear somewhere.
        EXPECT_GE(freqreg, previous) << "one rising sweep";
        EXPECT_LE(range, 15u);
        ranges.insert(range);
        previous = freqreg;
    }
    EXPECT_EQ(ranges.size(), 16u);
}

TEST_F(QmprogScriptTest, SimulatedKitFaults) {
    const std::string open_line = "set out [open {" + result_.string() + "} w]";
    sim_.set("nodevice");
    // Under nodevice the run still exits with 0, but the result file holds only the device
    // message, as the script's cpustat check would write it.
    ASSERT_EQ(run_script(open_line).exit_code, 0);
    EXPECT_EQ(dir_.text_of(result_.filename()), "No Device connected\n");

    sim_.set("timeout");
    ASSERT_EQ(run_script(open_line).exit_code, 0);
    const std::vector<std::string> lines = lines_of(dir_.text_of(result_.filename()).value_or(""));
    ASSERT_EQ(lines.size(), 51u); // one block of records, then the time-out
    EXPECT_EQ(lines.back(), "TIMEOUT");
    EXPECT_EQ(lines.front().rfind("R: ", 0), 0u);
}

// Scripts qmprog will not run exit with 2: a first line that needs Tcl substitution, holds two
// commands, or has text after the closing brace names no result file. An unwritable result path
// exits with 1.
TEST_F(QmprogScriptTest, RefusesWhatItCannotRun) {
    const struct {
        const char* name;
        std::string script;
        const char* sim;
        int exit_code;
        const char* message;
    } cases[] = {
        {"not the calibration script", "set out [open {" + result_.string() + "} w]\nputs hi\n", "",
         2, "is not the VCO calibration script"},
        {"path needs Tcl", script("set outpath \"$env(TMP)/x\""), "", 2, "names no result file"},
        {"no path on the first line", script("puts hello"), "", 2, "names no result file"},
        {"two commands on the first line",
         script("set outpath {" + result_.string() + "}; set outpath {/elsewhere}"), "", 2,
         "names no result file"},
        {"text after the closing brace", script("set outpath {" + result_.string() + "}x"), "", 2,
         "names no result file"},
        {"unwritable result", script("set out [open {" + (dir_ / "no/such/x").string() + "} w]"),
         "", 1, "cannot write the result file"},
        {"unknown switch", script("set out [open {" + result_.string() + "} w]"), "offline", 2,
         "QMPROG_SIM must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.set(c.sim);
        dir_.put("vco.tcl", c.script);
        const ToolRun r = qmprog((dir_ / "vco.tcl").string());
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// An unreadable script exits with 1, matching a missing image.
TEST_F(QmprogTest, MissingScriptFails) {
    const ToolRun r = qmprog((dir_ / "none.tcl").string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("cannot be read"), std::string::npos) << r.output;
}

} // namespace
