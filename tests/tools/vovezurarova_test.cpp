/*
 * Tests the vovezurarova tool, which builds a Code::Blocks project with sdcc when given --build,
 * and otherwise hands the project to an opener. The fixture lays out a DEMO project and a COMMON
 * folder with a small C program in a temporary folder. Build tests check the exit code, the
 * compiler's messages and whether bin/Debug/DEMO.hex exists, and the first one flashes that image
 * with qmprog. Open tests put shell scripts named codeblocks and xdg-open on a PATH of their own.
 * Those scripts record their arguments, and the tests wait for the record because the tool starts
 * openers detached.
 */
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::run_tool;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::ToolRun;
using testsupport::vovezurarova_exe;

// A sub-project laid out as the template's: its main.c, a shared unit and header in COMMON.
std::string cbp_text(const std::string& compiler, const std::string& units) {
    // The output option matches image_, and the ../COMMON directory lets main.c find util.h. The
    // compiler argument lets a case swap sdcc for iar8051.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<CodeBlocks_project_file>
	<FileVersion major="1" minor="6" />
	<Project>
		<Option title="DEMO" />
		<Option compiler=")" +
           compiler + R"(" />
		<Build>
			<Target title="Debug">
				<Option output="bin/Debug/DEMO.hex" prefix_auto="0" extension_auto="0" />
				<Option object_output="obj/Debug/" />
				<Compiler>
					<Add option="-mmcs51" />
					<Add option="--model-large" />
				</Compiler>
			</Target>
		</Build>
		<Compiler>
			<Add directory="../COMMON" />
		</Compiler>
)" + units +
           R"(	</Project>
</CodeBlocks_project_file>
)";
}

// The header alone is the no-C-units case; here the two .c files are what the tool compiles.
const std::string demo_units = R"(		<Unit filename="main.c" />
		<Unit filename="../COMMON/util.h" />
		<Unit filename="../COMMON/util.c" />
)";

// An opener that writes its arguments, one a line, to <its own path>.args.
const std::string records = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\"\n"
                            "/bin/mv \"$0.args.tmp\" \"$0.args\"\n";

// Writes an executable script.
void put_script(const TempDir& dir, const std::filesystem::path& rel, const std::string& text) {
    // owner_all replaces the file's permissions with read, write and execute for the owner, so the
    // script can be run through its #! line.
    dir.put(rel, text);
    std::filesystem::permissions(dir / rel, std::filesystem::perms::owner_all);
}

// What the records opener at program was given; openers run detached, so this waits for it.
std::string recorded_args(const std::filesystem::path& program) {
    // The records script writes a .tmp file and then moves it into place, so once .args exists it
    // holds every argument.
    const std::filesystem::path args = program.string() + ".args";
    testsupport::wait_until([&] { return sys::file_exists(args); });
    return sys::read_text_file(args).value_or("");
}

class VovezurarovaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Asserting in SetUp stops each test before any build when sdcc is missing.
        ASSERT_FALSE(sys::find_executable("sdcc").empty())
            << "sdcc is not installed (scripts/setup installs it)";
        dir_.put("COMMON/util.h", "unsigned char twice(unsigned char x);\n");
        dir_.put("COMMON/util.c", "#include \"util.h\"\n"
                                  "unsigned char twice(unsigned char x) { return x + x; }\n");
        dir_.put("DEMO/main.c", "#include \"util.h\"\n"
                                "volatile unsigned char __xdata out;\n"
                                "void main(void) { for (;;) out = twice(out); }\n");
        dir_.put("DEMO/DEMO.cbp", cbp_text("sdcc", demo_units));
    }
    // The build log lives in the DEMO folder and is truncated on each run.
    ToolRun build() {
        return run_tool(vovezurarova_exe(), {"--build", (dir_ / "DEMO/DEMO.cbp").string()},
                        dir_ / "DEMO/build.log");
    }

    TempDir dir_{"vovezurarova"};
    const std::filesystem::path image_ = dir_ / "DEMO/bin/Debug/DEMO.hex";
};

// The image must look like Intel HEX, starting with ':' and holding the end record. qmprog, given
// its own state folder, must then flash it, which ties this tool's output to that tool's checks.
TEST_F(VovezurarovaTest, BuildsTheUnitsIntoTheNamedImageThatQmprogAccepts) {
    const ToolRun r = build();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string hex = dir_.text_of("DEMO/bin/Debug/DEMO.hex").value_or("");
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(hex.front(), ':');
    EXPECT_NE(hex.find(":00000001FF"), std::string::npos);

    TempDir state("qmprogstate");
    ScopedEnv xdg("XDG_STATE_HOME");
    xdg.set(state.path().string());
    const ToolRun flashed =
        run_tool(testsupport::qmprog_exe(), {"--flashprog=" + image_.string()}, dir_ / "flash.log");
    EXPECT_EQ(flashed.exit_code, 0) << flashed.output;
}

TEST_F(VovezurarovaTest, BrokenUnitFailsWithTheCompilerMessageAndLeavesNoImage) {
    dir_.put("COMMON/util.c", "unsigned char twice(unsigned char x) { return x + ; }\n");
    // A stale image is written first, so the test proves the failed build removes it rather than
    // merely not creating one.
    dir_.put("DEMO/bin/Debug/DEMO.hex", ":00000001FF\n"); // left by an earlier build
    const ToolRun r = build();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("util.c:1: syntax error"), std::string::npos) << r.output;
    EXPECT_FALSE(sys::file_exists(image_));
}

// Every refusal exits with 1 and leaves no image. A file that is not XML must be reported with the
// project file's name as a prefix.
TEST_F(VovezurarovaTest, RefusesWhatItCannotBuild) {
    struct Case {
        const char* name;
        std::string cbp;
        const char* message;
    };
    const Case cases[] = {
        {"IAR project", cbp_text("iar8051", demo_units), "not IAR ones"},
        {"no C units", cbp_text("sdcc", "<Unit filename=\"../COMMON/util.h\" />\n"), "no C units"},
        {"not XML", "<CodeBlocks_project_file><Project>", "DEMO.cbp: "},
        {"other XML", "<?xml version=\"1.0\"?><project/>", "is not a Code::Blocks project file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.put("DEMO/DEMO.cbp", c.cbp);
        const ToolRun r = build();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(sys::file_exists(image_));
    }
}

// The missing project is named in the message and gives exit 1.
TEST_F(VovezurarovaTest, MissingProjectFails) {
    const ToolRun r =
        run_tool(vovezurarova_exe(), {"--build", (dir_ / "NONE.cbp").string()}, dir_ / "build.log");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("NONE.cbp was not found"), std::string::npos) << r.output;
}

// Without --build: Code::Blocks opens the project, else the desktop's opener its folder;
// when neither can, the exit status and output say so.
TEST_F(VovezurarovaTest, OpensWithWhatIsInstalledOrSaysWhyItCannot) {
    // Openers that record their arguments, or fail at once.
    const std::string fails = "#!/bin/sh\necho 'no method available' >&2\nexit 4\n";
    const std::string cbp = (dir_ / "DEMO/DEMO.cbp").string();
    const std::string folder = (dir_ / "DEMO").string();
    const struct {
        const char* name;
        const char* codeblocks; // null: not installed
        const char* xdg_open;
        int exit_code;
        const char* opened_by; // the opener that gets the project, or null
        std::string opened;
        std::vector<std::string> said;
    } cases[] = {
        {"CodeBlocksFirst", "records", "records", 0, "codeblocks", cbp, {}},
        {"XdgOpenOpensTheFolder", nullptr, "records", 0, "xdg-open", folder, {}},
        {"XdgOpenAfterCodeBlocksFails", "fails", "records", 0, "xdg-open", folder, {}},
        {"XdgOpenFails",
         nullptr,
         "fails",
         1,
         nullptr,
         "",
         {"xdg-open could not open " + folder + " (exit status 4).", "The project is " + cbp}},
        {"NothingInstalled",
         nullptr,
         nullptr,
         1,
         nullptr,
         "",
         {"Neither Code::Blocks nor xdg-open is installed", "The project is " + cbp}},
    };
    // An opener that fails is waited for, however long it takes to start.
    ScopedEnv path("PATH"), launch_wait("QMW_LAUNCH_WAIT_MS");
    // QMW_LAUNCH_WAIT_MS is set for every case before PATH changes.
    launch_wait.set(testsupport::launch_wait_for_the_end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bin folder named after it, so openers from earlier cases are
        // never found.
        const std::filesystem::path bin = dir_ / c.name;
        std::filesystem::create_directories(bin);
        for (const auto& [program, kind] :
             {std::pair{"codeblocks", c.codeblocks}, std::pair{"xdg-open", c.xdg_open}}) {
            // A null kind leaves that program out of PATH entirely.
            if (kind)
                put_script(dir_, std::filesystem::path(c.name) / program,
                           std::string(kind) == "records" ? records : fails);
        }
        // PATH holds only this folder, so no opener installed on the machine can be found.
        path.set(bin.string());
        const ToolRun r = run_tool(vovezurarova_exe(), {cbp}, dir_ / "open.log");
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        for (const std::string& text : c.said)
            EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
        // Only the expected opener may have recorded arguments. In XdgOpenAfterCodeBlocksFails,
        // codeblocks is the failing script, so it never writes a record.
        for (const char* program : {"codeblocks", "xdg-open"}) {
            if (c.opened_by && std::string(c.opened_by) == program)
                EXPECT_EQ(recorded_args(bin / program), c.opened + "\n") << program;
            else
                EXPECT_FALSE(sys::file_exists(bin / (std::string(program) + ".args"))) << program;
        }
    }
}

TEST_F(VovezurarovaTest, OpensTheProjectInCodeBlocksWhenInstalled) {
    // The script sits alone in the ide folder, which becomes the whole PATH.
    put_script(dir_, "ide/codeblocks", records);
    ScopedEnv path("PATH");
    path.set((dir_ / "ide").string());
    const std::string cbp = (dir_ / "DEMO/DEMO.cbp").string();
    const ToolRun r = run_tool(vovezurarova_exe(), {cbp}, dir_ / "open.log");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(recorded_args(dir_ / "ide/codeblocks"), cbp + "\n");
}

// The desktop's own opener: without a desktop it hands the folder to the program that BROWSER
// names, here the records opener, so that nothing opens. Its PATH holds it and the programs
// it runs, so that no Code::Blocks, file manager or mailcap handler of this machine comes
// first.
TEST_F(VovezurarovaTest, OpensTheFolderWithTheRealXdgOpen) {
    // Symlinks put the real programs into a bin folder that is the whole PATH, so nothing else
    // from the machine is reachable.
    for (const char* program : {"xdg-open", "grep", "which"}) {
        const std::filesystem::path exe = sys::find_executable(program);
        ASSERT_FALSE(exe.empty()) << program << " is not on PATH (xdg-open is from xdg-utils, "
                                  << "which scripts/setup installs; it runs grep and which)";
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_symlink(exe, dir_ / "bin" / program);
    }
    put_script(dir_, "browser", records);
    ScopedEnv path("PATH"), browser("BROWSER"), desktop("XDG_CURRENT_DESKTOP"), x11("DISPLAY"),
        wayland("WAYLAND_DISPLAY"), runtime("XDG_RUNTIME_DIR");
    path.set((dir_ / "bin").string());
    browser.set((dir_ / "browser").string());
    desktop.set("X-Generic");
    // Unsetting the display and runtime variables, with a generic desktop name, leaves xdg-open no
    // graphical session.
    for (const ScopedEnv* gone : {&x11, &wayland, &runtime})
        gone->unset();
    const ToolRun r =
        run_tool(vovezurarova_exe(), {(dir_ / "DEMO/DEMO.cbp").string()}, dir_ / "open.log");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The browser receives the project's folder, not the .cbp file.
    EXPECT_EQ(recorded_args(dir_ / "browser"), (dir_ / "DEMO").string() + "\n");
}

} // namespace
