// Basic tests panel: basictests.h and the TESTS build and flash, driven through the headless
// front-end with stand-in tools that record their arguments.
#include "ui/gui_basictests.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/settings_mainpnl.h"
#include "engine/state.h"
#include "support/event_wait.h"
#include "support/tool_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The exact warning the panel raises when a click's build leaves no TESTS output at least as new
// as the header; it is compared whole, so the panel's wording and this text must change together.
const char kCompilationFailed[] =
    "Compilation has failed.\nPlease open TESTS.cbp using DoDedu::Vavara and compile manually "
    "to see what is causing this problem.";

// One hardware setup for use_kit: a nonzero flag makes the header write its #define plainly, a
// zero flag writes it behind //, as the SETCW case shows.
struct Kit {
    int kittype, lcd, dbglink, com0, dbgmsg, mcusleep;
};

// Each click writes basictests.h, runs the build script on TESTS.cbp and, when a fresh output
// exists, runs the flash script on it; the fixture builds the folders and scripts for that chain
// and reads back the argument files they leave.
class BasicTests : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal failure in ToolFixture::SetUp leaves dir_ or the front-end unusable, so nothing
        // below may run.
        if (HasFatalFailure()) return;
        register_gui_basictests_callbacks();
        start();
        // Compiler 0 makes the build and edit actions use TESTS.cbp; compiler 1 switches them to
        // TESTS_iar.cbp, as the edit test shows.
        state_set_compiler(0);
        // projectdir is a global that the panel reads; the output folder must exist for the header
        // write, and removing it is how the unwritable-header test provokes ENOENT.
        projectdir = dir_ / "proj";
        fs::create_directories(projectdir / "QM_Wave_Lore_output");
        fs::create_directories(projectdir / "TESTS");
        // Build: records its arguments, writes the outputs that build.endings lists ("none"
        // for the bare name) and stamps them as build.touch says.
        write_script(dir_ / "vv" / "bin" / "vovezurarova",
                     "printf '%s\\n' \"$@\" > " + at("build.args") +
                         "\n[ \"$1\" = --build ] || exit 0\n"
                         "out=\"$(dirname \"$2\")/bin/Debug\"\nmkdir -p \"$out\"\n"
                         "for e in $(cat " +
                         at("build.endings") +
                         "); do\n  [ \"$e\" = none ] && e=\n  f=\"$out/TESTS$e\"\n"
                         "  : > \"$f\"\n  [ -f " +
                         at("build.touch") + " ] && touch $(cat " + at("build.touch") +
                         ") \"$f\"\ndone\nexit 0\n");
        // The flash script records its arguments in flash.args and exits with the number read from
        // flash.rc, so a test picks success or failure by writing that file before the click.
        write_script(dir_ / "qp" / "bin" / "qmprog", "printf '%s\\n' \"$@\" > " + at("flash.args") +
                                                         "\nexit $(cat " + at("flash.rc") + ")\n");
        // Defaults: the build writes TESTS.hex and the flash succeeds, so a test overrides only
        // the file for the step it exercises.
        dir_.put("build.endings", ".hex\n");
        dir_.put("flash.rc", "0");
        set_wlstate(WlState::Saved);
        DisplayPanel(BasicTestsPnlNum);
    }
    void TearDown() override {
        ToolFixture::TearDown();
        // projectdir is a global that outlives the fixture, so it is cleared rather than left
        // pointing into this test's directory.
        projectdir.clear();
    }

    std::string at(const char* name) const { return "'" + (dir_ / name).string() + "'"; }
    void write_script(const fs::path& tool, const std::string& body) {
        dir_.put(tool, "#!/bin/sh\n" + body);
        // owner_all adds the execute bit, without which the tool could not be started.
        fs::permissions(tool, fs::perms::owner_all);
    }
    static void use_kit(const Kit& k) {
        set_hwcfg_kittype(k.kittype);
        set_hwcfg_use_lcd(k.lcd);
        set_hwcfg_use_dbglink(k.dbglink);
        set_hwcfg_use_com0(k.com0);
        set_hwcfg_dbgmsg(k.dbgmsg);
        set_hwcfg_mcusleep(k.mcusleep);
    }
    fs::path header() const { return projectdir / "QM_Wave_Lore_output" / "basictests.h"; }
    fs::path output(const std::string& ending) const {
        return projectdir / "TESTS" / "bin" / "Debug" / ("TESTS" + ending);
    }
    // An absent file reads as empty, so "the tool never ran" is checked by comparing with "".
    std::string build_args() const { return dir_.text_of("build.args").value_or(""); }
    std::string flash_args() const { return dir_.text_of("flash.args").value_or(""); }
};

TEST_F(BasicTests, EachButtonWritesItsHeaderThenBuildsAndFlashesTests) {
    struct Case {
        int button;
        unsigned txpattern;
        int berdigits;
        Kit kit;
        const char* header;
    };
    const Kit all_on{0, 1, 1, 1, 1, 1};
    // Each case fixes the whole header: SETTX1010 ignores the typed 0xABC and writes 0x55555555,
    // SETPAT writes the typed value, SETCW with zero flags comments those lines out, and kit type
    // 1 adds MINI_KIT and comments out USE_LCD although its lcd flag is 1.
    const Case cases[] = {
        {BASICTESTS_SETTX1010, 0xABC, 4, all_on,
         "#define USE_LCD\n#define USE_DBGLINK\n#define USE_COM0\n#define DEBUGMSG \n"
         "#define MCU_SLEEP\n#define BASICTESTS 1\n#define BASICTESTS_TXPATTERN 0x55555555\n"
         "#define BERDIGITS 4\n"},
        {BASICTESTS_SETPAT, 0xABC, 4, all_on,
         "#define USE_LCD\n#define USE_DBGLINK\n#define USE_COM0\n#define DEBUGMSG \n"
         "#define MCU_SLEEP\n#define BASICTESTS 1\n#define BASICTESTS_TXPATTERN 0xABC\n"
         "#define BERDIGITS 4\n"},
        {BASICTESTS_SETCW,
         0xDEADBEEF,
         6,
         {0, 1, 0, 1, 0, 0},
         "#define USE_LCD\n//#define USE_DBGLINK\n#define USE_COM0\n//#define DEBUGMSG \n"
         "//#define MCU_SLEEP\n#define BASICTESTS 0\n#define BASICTESTS_TXPATTERN 0xDEADBEEF\n"
         "#define BERDIGITS 6\n"},
        // The mini kit has no LCD, whatever its box said.
        {BASICTESTS_SETRX1010_2,
         0,
         2,
         {1, 1, 1, 0, 1, 1},
         "#define MINI_KIT\n//#define USE_LCD\n#define USE_DBGLINK\n//#define USE_COM0\n"
         "#define DEBUGMSG \n#define MCU_SLEEP\n#define BASICTESTS 10\n"
         "#define BASICTESTS_TXPATTERN 0x0\n#define BERDIGITS 2\n"},
        {BASICTESTS_SETRXPN9, 0x55555555, 4, all_on,
         "#define USE_LCD\n#define USE_DBGLINK\n#define USE_COM0\n#define DEBUGMSG \n"
         "#define MCU_SLEEP\n#define BASICTESTS 9\n#define BASICTESTS_TXPATTERN 0x55555555\n"
         "#define BERDIGITS 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        use_kit(c.kit);
        fe_.commit_value(BasicTestsPnlNum, BASICTESTS_TXPATTERN, c.txpattern);
        fe_.commit_value(BasicTestsPnlNum, BASICTESTS_BERDIGITS, c.berdigits);
        // Removed so that a flash.args seen below proves this click flashed; build.args needs no
        // removal because each build overwrites it.
        fs::remove(dir_ / "flash.args");

        fe_.click(BasicTestsPnlNum, c.button);

        // The whole header is compared, so line order and the trailing space after DEBUGMSG both
        // matter.
        EXPECT_EQ(dir_.text_of(header()), c.header);
        EXPECT_EQ(build_args(), "--build\n" + (projectdir / "TESTS" / "TESTS.cbp").string() + "\n");
        EXPECT_EQ(flash_args(), "--flashprog=" + output(".hex").string() + "\n");
    }
}

TEST_F(BasicTests, TestCodesOfTheButtons) {
    struct Case {
        int button;
        const char* test;
    };
    const Case cases[] = {
        {BASICTESTS_SETCW, "0"},     {BASICTESTS_SETPAT, "1"},       {BASICTESTS_SETRND, "2"},
        {BASICTESTS_SETRX1010, "3"}, {BASICTESTS_SETTXPN17, "4"},    {BASICTESTS_SETRXPN17, "5"},
        {BASICTESTS_SETTXPN15, "6"}, {BASICTESTS_SETRXPN15, "7"},    {BASICTESTS_SETTXPN9, "8"},
        {BASICTESTS_SETRXPN9, "9"},  {BASICTESTS_SETRX1010_2, "10"}, {BASICTESTS_SETTX1010, "1"},
    };
    for (const Case& c : cases) {
        fe_.click(BasicTestsPnlNum, c.button);
        const std::string text = dir_.text_of(header()).value_or("");
        // The trailing newline keeps code 1 from matching the start of "10"; SETTX1010 and SETPAT
        // both give code 1.
        EXPECT_NE(text.find(std::string("#define BASICTESTS ") + c.test + "\n"), std::string::npos)
            << c.button;
    }
}

TEST_F(BasicTests, ABuildWithoutFreshOutputIsReportedAndNothingIsFlashed) {
    // With no endings the build script writes nothing, so no fresh output exists, the warning is
    // raised and the flash script never records arguments.
    dir_.put("build.endings", "");
    fe_.expect_message("Warning", kCompilationFailed);
    fe_.click(BasicTestsPnlNum, BASICTESTS_SETCW);
    EXPECT_EQ(flash_args(), "");
}

TEST_F(BasicTests, TheBuildIsJudgedByTheTimeOfTheHeaderJustWritten) {
    struct Case {
        std::string touch; // how the build tool stamps its output
        bool fresh;
    };
    // touch -d @0 stamps the output at the epoch, before the header the click writes; touch -r
    // copies the header's own time, and that equal time passes, so the check is "not older" rather
    // than "strictly newer".
    const Case cases[] = {
        {"-d @0", false},                         // older than the header
        {"-r '" + header().string() + "'", true}, // the header's own time counts as fresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touch);
        dir_.put("build.touch", c.touch);
        fs::remove(dir_ / "flash.args");
        // The expectation must be registered before the click that raises it.
        if (!c.fresh) fe_.expect_message("Warning", kCompilationFailed);
        fe_.click(BasicTestsPnlNum, BASICTESTS_SETCW);
        EXPECT_EQ(flash_args(), c.fresh ? "--flashprog=" + output(".hex").string() + "\n" : "");
    }
}

TEST_F(BasicTests, AFailedDownloadIsReported) {
    // The build still succeeds with the default .hex; only the flash exits 3, which the panel
    // reports as Download failed.
    dir_.put("flash.rc", "3");
    fe_.expect_message("Warning", "Download failed");
    fe_.click(BasicTestsPnlNum, BASICTESTS_SETRND);
}

TEST_F(BasicTests, AHeaderThatCannotBeWrittenIsReportedAndNothingIsBuilt) {
    // Without the output folder the header cannot be opened, which fails with ENOENT;
    // generic_category supplies the same text the panel's message embeds, and neither script may
    // run afterwards.
    fs::remove_all(projectdir / "QM_Wave_Lore_output");
    fe_.expect_message("Error", "The following files could not be written:\nCannot write " +
                                    header().string() + ": " +
                                    std::generic_category().message(ENOENT));
    fe_.click(BasicTestsPnlNum, BASICTESTS_SETCW);
    EXPECT_EQ(build_args(), "");
    EXPECT_EQ(flash_args(), "");
}

TEST_F(BasicTests, EditTestsOpensTheProjectFileOfTheChosenCompiler) {
    struct Case {
        int compiler;
        const char* file;
    };
    const Case cases[] = {{0, "TESTS.cbp"}, {1, "TESTS_iar.cbp"}};
    for (const Case& c : cases) {
        state_set_compiler(c.compiler);
        // Removed so that the wait below cannot succeed on the previous case's arguments.
        fs::remove(dir_ / "build.args");
        // The script only records its arguments here, because the first argument is the project
        // file rather than --build.
        fe_.click(BasicTestsPnlNum, BASICTESTS_EDITTESTS);
        // The tool is started without waiting for it.
        const std::string expected = (projectdir / "TESTS" / c.file).string() + "\n";
        testsupport::wait_until([&] { return build_args() == expected; });
        // Checked again after the wait, so a wait that ends without a match still reports the
        // file's actual content.
        EXPECT_EQ(build_args(), expected);
    }
}

} // namespace
