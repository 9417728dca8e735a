/*
 * Exercises building and flashing a sub-project, and opening its project file, through the
 * headless front-end. BuildFlashTest points projectdir at a folder whose name holds a quote, an
 * apostrophe and a dollar sign, writes config.c stamped 0.9 s into second kRef, and puts shell
 * scripts at the build and flash tool paths. The build script records its arguments and touches
 * chosen outputs at a chosen time; the flash script records its arguments and exits as told. A
 * test first rewrites a script if it needs to and registers any expected message. It then calls
 * compile_and_download or build_and_flash, or clicks a button, and reads back the recorded
 * arguments, popups and busy waits.
 */
#include "ui/gui_buildflash.h"

#include "engine/state.h"
#include "platform/sys/program_dir.h"
#include "support/event_wait.h"
#include "support/tool_fixture.h"
#include "ui/gui_newprojectpnl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// config.c is stamped 0.9 s into this second, so that outputs of the same second are
// fractionally older and still count.
constexpr std::time_t kRef = 1'700'000'000;

// Sets both the access and the modification time; on failure the ASSERT ends only this helper, so
// the calling test goes on unless it checks for a fatal failure.
void stamp(const fs::path& p, std::time_t sec, long nsec) {
    const timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

// Splits on newlines and keeps only complete lines, so "a\nb\n" gives {"a", "b"} and an absent
// file gives an empty vector; the recording scripts end every argument with a newline.
std::vector<std::string> lines(const std::optional<std::string>& text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::string::size_type from = 0;
    for (auto nl = text->find('\n'); nl != std::string::npos; nl = text->find('\n', from)) {
        out.push_back(text->substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

// For "SLAVE" the text names SLAVE.cbp, even when an IAR build used SLAVE_iar.cbp.
std::string failed_text(const std::string& name) {
    return "Compilation has failed.\nPlease open " + name +
           ".cbp using DoDedu::Vavara and compile manually to see what is causing this "
           "problem.";
}

// What the stand-in build tool leaves in <sub-project>/bin/Debug.
struct BuildScript {
    // Each ending e yields <name>e in bin/Debug, and "" yields the bare name.
    std::vector<std::string> endings; // outputs written
    // This is 0.1 s into second kRef: before config.c's 0.9 s but in the same second, which the
    // cases show still counts as fresh; 0.95 s into the second before does not.
    std::string touch_time = "@1700000000.1";
    // The ToolStatusIgnored case shows that a nonzero status still lets a fresh output be flashed.
    int exit_code = 0;
};

class BuildFlashTest : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_buildflash_callbacks();
        start();
        state_set_compiler(0);
        // Blanks and quotes in the project folder must reach the tools unchanged.
        projectdir = dir_ / "my \"radio\" project's $dir";
        dir_.put(projectdir / "QM_Wave_Lore_output" / "config.c", "config");
        // config.c's time is the reference that every output is judged against.
        stamp(config(), kRef, 900'000'000);
        for (const char* name : {"MASTER", "SLAVE", "TESTS", "VCOCAL"})
            fs::create_directories(projectdir / name);
        // Defaults of a fresh .hex and a successful flash, which tests that study something else
        // rely on.
        write_build_tool({{".hex"}});
        write_flash_tool(0);
    }
    void TearDown() override {
        ToolFixture::TearDown();
        projectdir.clear();
    }

    fs::path config() const { return projectdir / "QM_Wave_Lore_output" / "config.c"; }
    fs::path output(const std::string& name, const std::string& ending) const {
        return projectdir / name / "bin" / "Debug" / (name + ending);
    }
    // The suffix "_iar" gives the IAR project file, for example MASTER_iar.cbp.
    fs::path cbp(const std::string& name, const std::string& suffix) const {
        return projectdir / name / (name + suffix + ".cbp");
    }
    fs::path build_tool() const { return dir_ / "vv" / "bin" / "vovezurarova"; }
    fs::path flash_tool() const { return dir_ / "qp" / "bin" / "qmprog"; }

    void write_script(const fs::path& tool, const std::string& body) {
        dir_.put(tool, "#!/bin/sh\n" + body);
        fs::permissions(tool, fs::perms::owner_all);
    }
    // Records its arguments one a line, then writes the outputs beside the project file.
    void write_build_tool(const BuildScript& s) {
        // Each ending is single-quoted, so an empty one still runs the loop once and touches the
        // bare name.
        std::string endings;
        for (const std::string& e : s.endings)
            endings += " '" + e + "'";
        write_script(build_tool(), "printf '%s\\n' \"$@\" > '" + (dir_ / "build.argv").string() +
                                       "'\necho building\n"
                                       "d=\"${2%/*}/bin/Debug\"\n"
                                       "n=\"${2##*/}\"; n=\"${n%.cbp}\"; n=\"${n%_iar}\"\n"
                                       "mkdir -p \"$d\"\n"
                                       "for e in" +
                                       endings + "; do touch -d " + s.touch_time +
                                       " \"$d/$n$e\"; done\nexit " + std::to_string(s.exit_code) +
                                       "\n");
    }
    // exit_code -1: the tool ends by signal 9.
    void write_flash_tool(int exit_code) {
        // kill -9 $$ makes the shell end itself by signal 9 instead of exiting.
        write_script(
            flash_tool(),
            "printf '%s\\n' \"$@\" > '" + (dir_ / "flash.argv").string() + "'\necho flashing\n" +
                (exit_code < 0 ? std::string("kill -9 $$") : "exit " + std::to_string(exit_code)) +
                "\n");
    }
    std::vector<std::string> build_argv() const { return lines(dir_.text_of("build.argv")); }
    std::vector<std::string> flash_argv() const { return lines(dir_.text_of("flash.argv")); }
    // Tells "never ran" apart from "ran with no arguments", which flash_argv cannot do.
    bool flash_ran() const { return dir_.text_of("flash.argv").has_value(); }
    // The argument list a successful flash records: one --flashprog= option naming the output.
    std::vector<std::string> flashes(const std::string& name, const std::string& ending) const {
        return {"--flashprog=" + output(name, ending).string()};
    }
};

struct BuildCase {
    const char* label;
    BuildScript build;
    std::optional<std::string> flashed; // ending of the image flashed; none: the build failed
};

class BuildOutcomeTest : public BuildFlashTest, public ::testing::WithParamInterface<BuildCase> {};

// The cases fix the preference among fresh outputs: _iar.ubr over .ubr, over the bare name, over
// .hex, over .omf.
const BuildCase kBuildCases[] = {
    {"SameSecondAsConfig", {{".omf"}}, ".omf"},
    {"NewerThanConfig", {{".omf"}, "@1700000100"}, ".omf"},
    {"HexBeforeOmf", {{".omf", ".hex"}}, ".hex"},
    {"NoEndingBeforeHex", {{".omf", ".hex", ""}}, ""},
    {"UbrBeforeNoEnding", {{".hex", "", ".ubr"}}, ".ubr"},
    {"IarUbrBeforeAll", {{".omf", ".hex", "", ".ubr", "_iar.ubr"}}, "_iar.ubr"},
    {"ToolStatusIgnored", {{".hex"}, "@1700000000.1", 2}, ".hex"},
    {"SecondBeforeConfig", {{".hex"}, "@1699999999.95"}, std::nullopt},
    {"NoOutput", {{}}, std::nullopt},
};

TEST_P(BuildOutcomeTest, FlashesTheFreshOutputOrReportsTheBuild) {
    const BuildCase& c = GetParam();
    write_build_tool(c.build);
    // Registered before the call, because the warning is raised during it.
    if (!c.flashed) fe_.expect_message("Warning", failed_text("MASTER"));

    compile_and_download("MASTER");

    // The project path reaches the tool as one argument, with its quote, apostrophe and dollar
    // sign unchanged.
    EXPECT_EQ(build_argv(), (std::vector<std::string>{"--build", cbp("MASTER", "").string()}));
    if (c.flashed)
        EXPECT_EQ(flash_argv(), flashes("MASTER", *c.flashed));
    else
        EXPECT_FALSE(flash_ran());
}

INSTANTIATE_TEST_SUITE_P(Build, BuildOutcomeTest, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BuildFlashTest, ShowsBusyWhileEachToolRunsAndLogsBoth) {
    compile_and_download("SLAVE");

    // One wait per tool, the compile first, and both closed by the time the call returns.
    ASSERT_EQ(fe_.waits().size(), 2u);
    EXPECT_EQ(fe_.waits()[0].text, "Compiling SLAVE");
    EXPECT_EQ(fe_.waits()[1].text, "Downloading SLAVE");
    EXPECT_TRUE(fe_.waits()[0].ended && fe_.waits()[1].ended);
    // The standard output of both tools is appended to one build.log in the sub-project folder,
    // the build's first.
    EXPECT_EQ(dir_.text_of(projectdir / "SLAVE" / "build.log"), "building\nflashing\n");
}

TEST_F(BuildFlashTest, OldOutputsAreRemovedBeforeTheBuild) {
    // Fresh by date, but left from an earlier build: neither counts nor is flashed.
    for (const char* ending : {"", ".omf", ".hex", ".ubr", "_iar.ubr"}) {
        dir_.put(output("MASTER", ending), "old");
        stamp(output("MASTER", ending), kRef + 50, 0);
    }
    write_build_tool({{".omf"}});

    compile_and_download("MASTER");

    EXPECT_EQ(flash_argv(), flashes("MASTER", ".omf"));
    EXPECT_FALSE(fs::exists(output("MASTER", ".hex")));
}

TEST_F(BuildFlashTest, MissingConfigFailsTheBuild) {
    // Without config.c there is no reference time, and the build counts as failed.
    fs::remove(config());
    fe_.expect_message("Warning", failed_text("VCOCAL"));

    compile_and_download("VCOCAL");

    EXPECT_FALSE(flash_ran());
}

TEST_F(BuildFlashTest, ABuildToolThatCannotStartIsReported) {
    struct Case {
        const char* label;
        // A lambda with no captures converts to this function pointer.
        void (*spoil)(const fs::path& tool);
        int err;
    };
    const Case cases[] = {
        {"Missing", [](const fs::path& tool) { fs::remove(tool); }, ENOENT},
        {"NotExecutable",
         [](const fs::path& tool) { fs::permissions(tool, fs::perms::owner_read); }, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rewritten each round because the previous case spoiled it.
        write_build_tool({{".hex"}});
        c.spoil(build_tool());
        fe_.expect_message("Warning", "Cannot start " + build_tool().string() + ": " +
                                          std::generic_category().message(c.err));

        compile_and_download("MASTER");

        EXPECT_FALSE(flash_ran());
        // No busy wait is shown when the tool cannot even start.
        EXPECT_TRUE(fe_.waits().empty());
    }
}

// Sets or clears the file's immutable flag; false when the file system or the user may not.
bool set_immutable(const fs::path& file, bool on) {
    // Reads the inode flags, sets or clears FS_IMMUTABLE_FL and writes them back; if either ioctl
    // fails the result is false, and the descriptor is closed either way.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// While it lives the file cannot be deleted: its folder is read-only for an ordinary user,
// and for root the file is immutable. made() is false where neither can be done; err() is
// what a deletion fails with.
class Undeletable {
  public:
    explicit Undeletable(fs::path file) : file_(std::move(file)) {
        // An ordinary user cannot unlink from a folder without write permission, which gives
        // EACCES; root bypasses that, so the immutable flag is used instead and unlinking fails
        // with EPERM, err_'s default.
        if (::geteuid() != 0) {
            fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
            made_ = dir_locked_ = true;
            err_ = EACCES;
        } else {
            made_ = set_immutable(file_, true);
        }
    }
    // Undoes whichever lock was made, so the temporary directory can be removed.
    ~Undeletable() {
        if (dir_locked_)
            fs::permissions(file_.parent_path(), fs::perms::owner_all);
        else if (made_)
            set_immutable(file_, false);
    }
    // A copy would undo the lock twice.
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

    bool made() const { return made_; }
    int err() const { return err_; }

  private:
    fs::path file_;
    int err_ = EPERM;
    bool made_ = false;
    bool dir_locked_ = false;
};

TEST_F(BuildFlashTest, AnOldOutputThatCannotBeDeletedStopsTheBuild) {
    // Left by an earlier build after the last Save, so fresh by date.
    dir_.put(output("MASTER", ".hex"), "old");
    stamp(output("MASTER", ".hex"), kRef + 50, 0);
    write_build_tool({{}});
    const Undeletable old(output("MASTER", ".hex"));
    // Skips rather than fails where neither folder permissions nor the immutable flag can protect
    // the file.
    if (!old.made()) GTEST_SKIP() << "no way to make a file undeletable here";
    fe_.expect_message("Warning", "Cannot delete " + output("MASTER", ".hex").string() + ": " +
                                      std::generic_category().message(old.err()));

    compile_and_download("MASTER");

    // No build.argv: once the deletion failed, the build tool was never started.
    EXPECT_FALSE(dir_.text_of("build.argv"));
    EXPECT_FALSE(flash_ran());
}

TEST_F(BuildFlashTest, IarBuildsItsProjectFileButNamesThePlainOne) {
    // Compiler 1 makes the build take SLAVE_iar.cbp; since no output is written, the failure text
    // still names SLAVE.cbp.
    state_set_compiler(1);
    write_build_tool({{}});
    fe_.expect_message("Warning", failed_text("SLAVE"));

    compile_and_download("SLAVE");

    EXPECT_EQ(build_argv(), (std::vector<std::string>{"--build", cbp("SLAVE", "_iar").string()}));
}

struct FlashCase {
    const char* label;
    int exit_code; // -1: the tool kills itself
    bool tool_present;
    const char* message; // none when flashed; "%s" stands for the tool
};

class FlashOutcomeTest : public BuildFlashTest, public ::testing::WithParamInterface<FlashCase> {};

// The message of the kill case names the tool; the missing-tool case expects the ENOENT text
// literally.
const FlashCase kFlashCases[] = {
    {"Flashed", 0, true, nullptr},
    {"ToolFails", 3, true, "Download failed"},
    {"ToolKilled", -1, true, "Download failed\n%s ended by signal 9"},
    {"ToolMissing", 0, false, "Download failed\nCannot start %s: No such file or directory"},
};

TEST_P(FlashOutcomeTest, NonzeroOrMissingToolReportsDownloadAndWhy) {
    const FlashCase& c = GetParam();
    write_flash_tool(c.exit_code);
    if (!c.tool_present) fs::remove(flash_tool());
    if (c.message) {
        std::string text = c.message;
        // Only the first %s is replaced, which is the only one any case holds.
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, flash_tool().string());
        fe_.expect_message("Warning", text);
    }

    compile_and_download("MASTER");

    // A missing tool cannot record arguments, so they are checked only when it ran.
    if (c.tool_present) {
        EXPECT_EQ(flash_argv(), flashes("MASTER", ".hex"));
    }
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashOutcomeTest, ::testing::ValuesIn(kFlashCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BuildFlashTest, TestFirmwareIsJudgedAgainstItsHeader) {
    const fs::path header = projectdir / "QM_Wave_Lore_output" / "basictests.h";
    dir_.put(header, "header");
    // Five seconds after config.c's second, so the default output at 0.1 s into kRef is fresh
    // against config.c but older than the header.
    stamp(header, kRef + 5, 0);
    fe_.expect_message("Warning", failed_text("TESTS"));

    // Fresh against config.c, older than the header.
    build_and_flash("TESTS", header);
    EXPECT_FALSE(flash_ran());

    // Restamped at kRef, the header shares the output's second, so the output counts as fresh and
    // TESTS.hex is flashed.
    stamp(header, kRef, 0);
    build_and_flash("TESTS", header);
    EXPECT_EQ(build_argv(), (std::vector<std::string>{"--build", cbp("TESTS", "").string()}));
    EXPECT_EQ(flash_argv(), flashes("TESTS", ".hex"));
}

// The IDE is started detached: its arguments appear once it has run.
std::vector<std::string> wait_for_lines(const testsupport::TempDir& dir, const char* file) {
    // Waits only for the file to exist; EditTest's script writes ide.tmp and then renames it, so
    // the file appears complete.
    testsupport::wait_until([&] { return dir.text_of(file).has_value(); });
    return lines(dir.text_of(file));
}

struct EditCase {
    const char* label;
    int control; // 0: no button, open_project_with_zavarizidu called directly
    const char* name;
    int compiler;
};

class EditTest : public BuildFlashTest, public ::testing::WithParamInterface<EditCase> {
  protected:
    void SetUp() override {
        BuildFlashTest::SetUp();
        // Records the editor's arguments in ide.tmp and moves the file to ide.argv, so a reader
        // never sees a half-written file.
        write_script(build_tool(), "printf '%s\\n' \"$@\" > '" + (dir_ / "ide.tmp").string() +
                                       "'\nmv '" + (dir_ / "ide.tmp").string() + "' '" +
                                       (dir_ / "ide.argv").string() + "'\n");
    }
};

// TESTS has no main-panel button, so its cases call the function directly.
const EditCase kEditCases[] = {
    {"EditMasterSdcc", MAINPNL_EDITMASTER, "MASTER", 0},
    {"EditMasterIar", MAINPNL_EDITMASTER, "MASTER", 1},
    {"EditSlaveSdcc", MAINPNL_EDITSLAVE, "SLAVE", 0},
    {"EditSlaveIar", MAINPNL_EDITSLAVE, "SLAVE", 1},
    {"TestsSdcc", 0, "TESTS", 0},
    {"TestsIar", 0, "TESTS", 1},
};

TEST_P(EditTest, OpensTheProjectFileOfTheCompiler) {
    const EditCase& c = GetParam();
    state_set_compiler(c.compiler);
    set_wlstate(WlState::Saved);

    if (c.control)
        fe_.click(MainPnlNum, c.control);
    else
        open_project_with_zavarizidu(c.name);

    // One argument, the project file, with _iar added for compiler 1.
    EXPECT_EQ(wait_for_lines(dir_, "ide.argv"),
              (std::vector<std::string>{cbp(c.name, c.compiler ? "_iar" : "").string()}));
}

INSTANTIATE_TEST_SUITE_P(Edit, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.label); });

// An IDE that ends with an error at once could open nothing: the user is told why. The wait
// for its end lasts until it ends, or is cut short while it runs on.
TEST_F(BuildFlashTest, IdeThatFailsAtOnceIsReported) {
    // While this file exists the RunsOnPastTheWait script keeps running; removing it after the
    // click lets that script end, and its late exit 1 raises no popup.
    const fs::path hold = dir_ / "hold";
    const struct {
        const char* name;
        std::string script;
        std::string launch_wait; // QMW_LAUNCH_WAIT_MS
        std::string message;     // empty: no popup
    } cases[] = {
        {"SaysWhy", "echo 'no editor for it'\nexit 1\n", testsupport::launch_wait_for_the_end(),
         "no editor for it"},
        {"SaysNothing", "exit 3\n", testsupport::launch_wait_for_the_end(),
         "DoDedu::Vavara could not open " + cbp("MASTER", "").string()},
        {"Opened", "exit 0\n", testsupport::launch_wait_for_the_end(), ""},
        {"RunsOnPastTheWait",
         "while [ -e '" + hold.string() + "' ]; do sleep 0.01; done\necho late\nexit 1\n", "100",
         ""},
    };
    set_wlstate(WlState::Saved);
    testsupport::ScopedEnv launch_wait("QMW_LAUNCH_WAIT_MS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_script(build_tool(), c.script);
        launch_wait.set(c.launch_wait);
        dir_.put("hold", "");
        if (!c.message.empty()) fe_.expect_message("Warning", c.message);
        // The popup count before the click, so each case adds either one popup or none.
        const std::size_t popups = fe_.popups().size();
        fe_.click(MainPnlNum, MAINPNL_EDITMASTER);
        fs::remove(hold);
        EXPECT_EQ(fe_.popups().size(), popups + (c.message.empty() ? 0 : 1));
        // Every case, including the one cut short at 100 ms, shows an ended "Opening MASTER" wait.
        ASSERT_FALSE(fe_.waits().empty());
        EXPECT_EQ(fe_.waits().back().text, "Opening MASTER");
        EXPECT_TRUE(fe_.waits().back().ended);
    }
}

// The bundled IDE stand-in opens the sub-project's folder with the desktop's opener, or says
// that it cannot.
TEST_F(BuildFlashTest, BundledIdeOpensTheFolderOrSaysItCannot) {
    // vovezurarova_path is the global the launch uses; pointing it at the bundled tools folder
    // runs the bundled script instead of the fixture's.
    vovezurarova_path = sys::program_dir() / "tools" / "VoVezuRarova" / "bin";
    dir_.put(cbp("SLAVE", ""), "<CodeBlocks_project_file/>\n");
    // The stand-in's end is waited for, however long it takes to start.
    testsupport::ScopedEnv path("PATH"), launch_wait("QMW_LAUNCH_WAIT_MS");
    launch_wait.set(testsupport::launch_wait_for_the_end());
    set_wlstate(WlState::Saved);

    // A PATH folder that does not exist leaves no opener to find, so the warning naming the
    // project file is raised.
    path.set((dir_ / "nothing").string());
    fe_.expect_message("Warning", "Neither Code::Blocks nor xdg-open is installed, so nothing "
                                  "can open the project.\nThe project is " +
                                      cbp("SLAVE", "").string());
    fe_.click(MainPnlNum, MAINPNL_EDITSLAVE);

    // /bin/mv is written out in full because PATH now holds only the desktop folder.
    write_script(dir_ / "desktop" / "xdg-open",
                 "printf '%s\\n' \"$@\" > '" + (dir_ / "open.tmp").string() + "'\n/bin/mv '" +
                     (dir_ / "open.tmp").string() + "' '" + (dir_ / "open.argv").string() + "'\n");
    path.set((dir_ / "desktop").string());
    const std::size_t popups = fe_.popups().size();
    fe_.click(MainPnlNum, MAINPNL_EDITSLAVE);
    EXPECT_EQ(fe_.popups().size(), popups);
    // The opener receives the sub-project folder, not the .cbp file.
    EXPECT_EQ(wait_for_lines(dir_, "open.argv"),
              (std::vector<std::string>{(projectdir / "SLAVE").string()}));
}

TEST_F(BuildFlashTest, MissingIdeIsReported) {
    fs::remove(build_tool());
    set_wlstate(WlState::Saved);
    // The failed start is reported with the ENOENT text from generic_category.
    fe_.expect_message("Warning", "Cannot start " + build_tool().string() + ": " +
                                      std::generic_category().message(ENOENT));

    fe_.click(MainPnlNum, MAINPNL_EDITSLAVE);
}

} // namespace
