// Project creation, Open, Close, Calculate and Save, driven through the headless front-end
// with real folders in a temporary folder.
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/sys/registry.h"
#include "support/installed_tree.h"
#include "support/tool_fixture.h"
#include "ui/gui_newprojectpnl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using ui::HeadlessFrontEnd;

// Text of the question Close asks while the project is not Saved.
const char kModified[] = "Some parameters have been modified. Save now?";
// machine.ini sections for one compiler each; joined, both are found.
const char kSdccOnly[] = "[Software\\SDCC]\n@=installed\n";
const char kIarOnly[] = "[Software\\IAR Systems\\IAR Embedded Workbench for 8051\\8.0]\n@=x\n";

// Only the regular files directly in dir are listed. The error_code overload makes a missing
// folder give an empty set instead of throwing.
std::set<std::string> file_names(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
}

// Saves the global settings that project reads and writes overwrite, and hides any sdcc on PATH.
// It points HOME at a temporary folder, so the New panel's default base folder is known. It then
// counts init_xpert_table calls, which tells whether a Close recalculated.
class NewProject : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // After a fatal failure in the base SetUp, the rest of this setup is skipped.
        if (HasFatalFailure()) return;
        saved_state_ = state;
        saved_vcocalib_ = vcocalib_stored;
        // Whatever machine.ini held before is kept in tools_ini_, so set_compilers adds the
        // compiler sections to it instead of replacing it.
        tools_ini_ = dir_.text_of("machine.ini").value_or("");
        // No sdcc on PATH: the registry alone says which compilers there are.
        path_.set((dir_ / "nobin").string());
        home_.set((dir_ / "home").string());
        fs::create_directories(dir_ / "home");
        fs::create_directories(base_);
        set_compilers(kSdccOnly);
        register_gui_newprojectpnl_callbacks();
        xpert_tables_ = 0;
        // The hook is a captureless lambda, so it counts through the static member xpert_tables_.
        panel_hooks.init_xpert_table = [] { ++xpert_tables_; };
        start();
    }
    void TearDown() override {
        sys::set_program_dir_for_tests({});
        projectdir.clear();
        // A project read here must not become the next test's settings.
        state = saved_state_;
        vcocalib_stored = saved_vcocalib_;
        ToolFixture::TearDown();
    }

    void set_compilers(const std::string& keys) { dir_.put("machine.ini", tools_ini_ + keys); }

    // New Project, the base folder and the name typed in, Create.
    fs::path create(const std::string& name, const fs::path& base) {
        // Returns base/name whether or not Create succeeded. Callers check wlstate and the folder
        // themselves.
        fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
        fe_.commit_value(NewprojPnlNum, NEWPROJPNL_BASEDIR, base.string());
        fe_.type_text(NewprojPnlNum, NEWPROJPNL_PROJTITLE, name);
        fe_.click(NewprojPnlNum, NEWPROJPNL_CREATE);
        return base / name;
    }
    fs::path create(const std::string& name) { return create(name, base_); }

    void close_answering(int answer) {
        // The answer is queued before Close is picked. It is a button number as checked at the end
        // of CloseAsksUnlessSaved: 1 Cancel, 2 Close without saving, 3 Save & Close.
        fe_.expect_generic("Modified Parameters", kModified, answer);
        fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    }

    static std::string ctrl_text(int control) {
        std::string s;
        GetCtrlVal(NewprojPnlNum, control, &s);
        return s;
    }
    static std::vector<std::string> compiler_items() {
        std::vector<std::string> labels;
        for (int i = 0; i < ring_count(NewprojPnlNum, NEWPROJPNL_COMPILER); ++i) {
            std::string label;
            GetLabelFromIndex(NewprojPnlNum, NEWPROJPNL_COMPILER, i, &label);
            labels.push_back(label);
        }
        return labels;
    }

    static inline int xpert_tables_ = 0;
    StateRecord saved_state_{};
    vcocalib saved_vcocalib_{};
    std::string tools_ini_;
    // dir_ belongs to the base fixture and is built before this member, so base_ can be derived
    // from it.
    fs::path base_ = dir_ / "projects";
    ScopedEnv path_{"PATH"};
    ScopedEnv home_{"HOME"};
};

TEST_F(NewProject, PanelStartsFromTheLastBaseFolderOrHome) {
    struct Case {
        const char* last; // nullptr: no LastBasedir
        fs::path base;
    };
    // With nothing remembered, the base folder is HOME. The second row stores /srv/radio first,
    // which need not exist, and the panel starts there.
    const Case cases[] = {{nullptr, dir_ / "home"}, {"/srv/radio", "/srv/radio"}};
    for (const Case& c : cases) {
        if (c.last) {
            ASSERT_TRUE(save_user_basedir(c.last));
        }
        fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
        EXPECT_EQ(panel_visible(NewprojPnlNum), 1);
        EXPECT_EQ(ctrl_text(NEWPROJPNL_BASEDIR), c.base.string());
        EXPECT_EQ(ctrl_text(NEWPROJPNL_PROJTITLE), "NewProject");
        EXPECT_EQ(ctrl_text(NEWPROJPNL_PROJDIR), (c.base / "NewProject").string());
        EXPECT_EQ(dimmed(NewprojPnlNum, NEWPROJPNL_CREATE), 0);
        int active = -1;
        GetActiveCtrl(NewprojPnlNum, &active);
        EXPECT_EQ(active, NEWPROJPNL_PROJTITLE);
        fe_.click(NewprojPnlNum, NEWPROJPNL_CANCEL);
        EXPECT_EQ(panel_visible(NewprojPnlNum), 0);
    }
}

TEST_F(NewProject, CreateNeedsBaseFolderAndName) {
    struct Case {
        std::string base, name, projdir;
        int dimmed;
    };
    // The project folder is shown as base plus "/" plus name, with no second slash after a base
    // that already ends in one. An empty base gives "/Radio" and an empty name gives "/data/";
    // both dim Create. A name of "/etc" gives "/data//etc", whereas fs::path's operator/ would
    // keep only "/etc".
    const Case cases[] = {
        {"", "Radio", "/Radio", 1},           {"/data", "", "/data/", 1},
        {"/data", "Radio", "/data/Radio", 0}, {"/data/", "Radio", "/data/Radio", 0},
        {"/data", "/etc", "/data//etc", 0}, // a name never replaces the base folder
    };
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
    for (const Case& c : cases) {
        fe_.type_text(NewprojPnlNum, NEWPROJPNL_BASEDIR, c.base);
        fe_.type_text(NewprojPnlNum, NEWPROJPNL_PROJTITLE, c.name);
        EXPECT_EQ(ctrl_text(NEWPROJPNL_PROJDIR), c.projdir);
        EXPECT_EQ(dimmed(NewprojPnlNum, NEWPROJPNL_CREATE), c.dimmed) << c.base << " " << c.name;
    }
    // Each keystroke counts at once, before the commit.
    for (const char* name : {"", "R"}) {
        SetCtrlVal(NewprojPnlNum, NEWPROJPNL_PROJTITLE, name);
        ui::post_ctrl_event(NewprojPnlNum, NEWPROJPNL_PROJTITLE, EVENT_VAL_CHANGED);
        EXPECT_EQ(ctrl_text(NEWPROJPNL_PROJDIR), std::string("/data/") + name);
        EXPECT_EQ(dimmed(NewprojPnlNum, NEWPROJPNL_CREATE), *name ? 0 : 1);
    }
}

TEST_F(NewProject, BrowseSetsTheBaseFolder) {
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
    // Cancelling the folder choice leaves the base folder at HOME.
    fe_.expect_dir_select_cancel("Choose directory");
    fe_.click(NewprojPnlNum, NEWPROJPNL_BROWSE);
    EXPECT_EQ(ctrl_text(NEWPROJPNL_BASEDIR), (dir_ / "home").string());

    fe_.expect_dir_select("Choose directory", base_.string());
    fe_.click(NewprojPnlNum, NEWPROJPNL_BROWSE);
    EXPECT_EQ(ctrl_text(NEWPROJPNL_BASEDIR), base_.string());
    EXPECT_EQ(ctrl_text(NEWPROJPNL_PROJDIR), (base_ / "NewProject").string());
    // The popup record shows that the second browse started from the base folder of that moment,
    // HOME, and allowed both cancelling and making a folder.
    const ui::PopupRecord& p = fe_.popups().back();
    EXPECT_EQ(p.start_folder, (dir_ / "home").string());
    EXPECT_TRUE(p.allow_cancel);
    EXPECT_TRUE(p.allow_make_dir);
}

TEST_F(NewProject, CompilerRingOffersTheCompilersFound) {
    struct Case {
        std::string keys;
        std::vector<std::string> items;
        int shown;
        int pick; // ring value chosen by the user, -1: none
        int compiler;
    };
    const Case cases[] = {
        {kSdccOnly, {"SDCC"}, 0, -1, 0},
        {kIarOnly, {"IAR"}, 1, -1, 1},
        {std::string(kSdccOnly) + kIarOnly, {"SDCC", "IAR"}, 1, 1, 1},
        {std::string(kSdccOnly) + kIarOnly, {"SDCC", "IAR"}, 1, 0, 0},
        {"", {}, 0, -1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        set_compilers(c.keys);
        // The opposite compiler is stored first, so the value read after Create proves that the
        // creation chose it. The names P0 to P4 give each row a fresh folder.
        state_set_compiler(1 - c.compiler);
        fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
        EXPECT_EQ(compiler_items(), c.items);
        EXPECT_EQ(visible(NewprojPnlNum, NEWPROJPNL_COMPILER), c.shown);
        EXPECT_EQ(dimmed(NewprojPnlNum, NEWPROJPNL_COMPILER), 1 - c.shown);
        if (c.pick >= 0) fe_.commit_value(NewprojPnlNum, NEWPROJPNL_COMPILER, c.pick);
        fe_.commit_value(NewprojPnlNum, NEWPROJPNL_BASEDIR, base_.string());
        fe_.type_text(NewprojPnlNum, NEWPROJPNL_PROJTITLE, "P" + std::to_string(n++));
        fe_.click(NewprojPnlNum, NEWPROJPNL_CREATE);
        EXPECT_EQ(state_get_compiler(), c.compiler);
        // Puts the tool back to no project before the next row opens New again.
        set_wlstate(WlState::NoProject);
    }
}

TEST_F(NewProject, CreationBuildsTheProjectAndTheFirstSaveAddsMasterAndSlave) {
    const fs::path templates = sys::program_dir() / "template_firmware_7310";
    const fs::path prj = create("Radio");

    // Creation ends Calculated, not Saved. Save is enabled, building MASTER is still dimmed, and
    // the base folder is remembered in the user hive.
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(projectdir, prj);
    EXPECT_EQ(title(MainPnlNum), prj.string());
    EXPECT_EQ(panel_visible(NewprojPnlNum), 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_SAVEOUT), 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_CDMASTER), 1);
    EXPECT_EQ(sys::registry_read(sys::Hive::CurrentUser, "Software\\QMWavelore", "LastBasedir"),
              base_.string());
    for (const char* sub : {"TESTS", "VCOCAL", "COMMON"}) {
        // The template folder must not be empty; otherwise two empty sets would compare equal and
        // prove nothing.
        EXPECT_FALSE(file_names(templates / sub).empty()) << sub;
        EXPECT_EQ(file_names(prj / sub), file_names(templates / sub)) << sub;
    }
    std::set<std::string> output(std::begin(CODE_SNIPPETS_FILES), std::end(CODE_SNIPPETS_FILES));
    output.insert("basictests.h");
    // The output folder holds every CODE_SNIPPETS_FILES entry plus basictests.h and nothing else.
    EXPECT_EQ(file_names(prj / CODE_SNIPPETS_DIR), output);
    EXPECT_TRUE(fs::is_regular_file(prj / STATE_FILE_NAME));
    EXPECT_FALSE(fs::exists(prj / "MASTER"));
    EXPECT_FALSE(fs::exists(prj / "SLAVE"));

    // saveout returns 0 on success. The first save adds MASTER and SLAVE, copied from the
    // templates, and enables the build buttons.
    EXPECT_EQ(saveout(1), 0);
    EXPECT_EQ(wlstate, WlState::Saved);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_CDMASTER), 0);
    for (const char* sub : {"MASTER", "SLAVE"})
        EXPECT_EQ(file_names(prj / sub), file_names(templates / sub)) << sub;

    // The user's firmware survives every later Save.
    dir_.put(fs::relative(prj / "MASTER" / "main.c", dir_.path()), "edited");
    fs::remove(prj / "SLAVE" / "SLAVE.cbp");
    set_wlstate(WlState::Calculated);
    EXPECT_EQ(saveout(1), 0);
    EXPECT_EQ(dir_.text_of(fs::relative(prj / "MASTER" / "main.c", dir_.path())), "edited");
    EXPECT_FALSE(fs::exists(prj / "SLAVE" / "SLAVE.cbp"));
}

TEST_F(NewProject, CreationIntoAnExistingNameChangesNothing) {
    // Both a taken folder and a taken plain file block creation. The panel stays open, nothing
    // inside is touched, and Cancel closes the panel for the next pass.
    for (bool folder : {true, false}) {
        const fs::path taken = base_ / (folder ? "Dir" : "File");
        if (folder)
            dir_.put(fs::relative(taken / "keep.txt", dir_.path()), "mine");
        else
            dir_.put(fs::relative(taken, dir_.path()), "mine");
        fe_.expect_message("Error", "Directory already exists!");
        create(taken.filename().string());
        EXPECT_EQ(wlstate, WlState::NoProject);
        EXPECT_EQ(panel_visible(NewprojPnlNum), 1);
        if (folder)
            EXPECT_EQ(file_names(taken), std::set<std::string>{"keep.txt"});
        else
            EXPECT_EQ(dir_.text_of(fs::relative(taken, dir_.path())), "mine");
        fe_.click(NewprojPnlNum, NEWPROJPNL_CANCEL);
    }
}

TEST_F(NewProject, CreationInAMissingBaseFolderFails) {
    const fs::path prj = dir_ / "missing" / "Radio";
    // The message carries the system text for ENOENT. Nothing is created and the title keeps its
    // default.
    fe_.expect_message("Error", "Could not create directory!\nCannot create folder " +
                                    prj.string() + ": " + std::generic_category().message(ENOENT));
    create("Radio", dir_ / "missing");
    EXPECT_FALSE(fs::exists(prj));
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");
}

// A program folder of the test's own, with a copy of the real templates.
fs::path copy_program_folder(const fs::path& real, const fs::path& prog) {
    // Only the register table and the template tree are copied. The returned template folder's
    // parent is what set_program_dir_for_tests takes.
    fs::create_directories(prog);
    fs::copy_file(real / "qm7310_regs.tab", prog / "qm7310_regs.tab");
    fs::copy(real / "template_firmware_7310", prog / "template_firmware_7310",
             fs::copy_options::recursive);
    return prog / "template_firmware_7310";
}

TEST_F(NewProject, IncompleteTemplatesStopTheCreationAndLeaveNothingBehind) {
    const fs::path real = sys::program_dir();
    const std::string enoent = std::generic_category().message(ENOENT);
    struct Case {
        fs::path missing; // inside the template folder
        std::string why;  // with the template folder and the project folder filled in
    };
    // Each row deletes one piece of a fresh copy. Only the third row's text holds {P}, because
    // only a file copy names its target.
    const Case cases[] = {
        {"TESTS", "Cannot read folder {T}/TESTS: " + enoent},
        {"VCOCAL", "Cannot read folder {T}/VCOCAL: " + enoent},
        {fs::path(CODE_SNIPPETS_DIR) / "basictests.h",
         "Cannot copy {T}/QM_Wave_Lore_output/basictests.h to "
         "{P}/QM_Wave_Lore_output/basictests.h: " +
             enoent},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.string());
        // n gives each row its own program folder, so earlier deletions cannot affect later rows.
        const fs::path templates = copy_program_folder(real, dir_ / ("prog" + std::to_string(n++)));
        fs::remove_all(templates / c.missing);
        sys::set_program_dir_for_tests(templates.parent_path());

        const fs::path prj = base_ / "Radio";
        std::string why = c.why;
        why.replace(why.find("{T}"), 3, templates.string());
        if (const auto at = why.find("{P}"); at != std::string::npos)
            why.replace(at, 3, prj.string());
        fe_.expect_message("Error", "Could not copy files!\n" + why);
        create("Radio");
        EXPECT_EQ(wlstate, WlState::NoProject);
        EXPECT_EQ(panel_visible(NewprojPnlNum), 1);
        // After each failure the project folder is gone, the base folder remains and no base
        // folder is remembered. The final creation of the same name then succeeds.
        EXPECT_FALSE(fs::exists(prj));
        EXPECT_TRUE(fs::is_directory(base_));
        EXPECT_FALSE(
            sys::registry_read(sys::Hive::CurrentUser, "Software\\QMWavelore", "LastBasedir"));
        fe_.click(NewprojPnlNum, NEWPROJPNL_CANCEL);
    }
    // With whole templates the same name works at once.
    sys::set_program_dir_for_tests({});
    const fs::path prj = create("Radio");
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(file_names(prj / "TESTS"), file_names(real / "template_firmware_7310" / "TESTS"));
}

// The reader and the save tell their failures themselves; the new project is made all the
// same and stays unsaved, with Save offered.
TEST_F(NewProject, CreationTellsAFailedReadOrFirstSaveAndGoesOn) {
    const fs::path prj = base_ / "Radio";
    // Static, so the captureless hook below can use it. It is assigned before the cases array,
    // whose message text is built from it.
    static fs::path in_the_way; // made a folder by calcregs, just before the first save
    in_the_way = prj / CODE_SNIPPETS_DIR / "config.c";
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string text;
    } cases[] = {
        {"UnreadableTemplateStateFile",
         [&] {
             const fs::path templates = copy_program_folder(sys::program_dir(), dir_ / "prog");
             dir_.put(fs::relative(templates / STATE_FILE_NAME, dir_.path()), "<broken");
             sys::set_program_dir_for_tests(templates.parent_path());
         },
         "Could not read configuration file"},
        {"FirstSaveFails",
         [] { panel_hooks.init_xpert_table = [] { fs::create_directories(in_the_way / "x"); }; },
         "The following files could not be written:\nCannot write " + in_the_way.string() + ": " +
             std::generic_category().message(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        fe_.expect_message("Error", c.text);
        create("Radio");
        EXPECT_EQ(wlstate, WlState::Calculated);
        EXPECT_EQ(title(MainPnlNum), prj.string());
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_SAVEOUT), 0);
        EXPECT_TRUE(fs::is_regular_file(prj / STATE_FILE_NAME));
        // The program folder and the state are reset and the project is removed, so the next row
        // can create "Radio" again.
        sys::set_program_dir_for_tests({});
        set_wlstate(WlState::NoProject);
        fs::remove_all(prj);
    }
}

// Sets or clears the append-only flag of a folder: entries can be made in it, but none
// removed, whoever asks. False when the file system or the user may not.
bool set_append_only(const fs::path& dir, bool on) {
    // The folder is opened read-only only to reach its inode flags; the descriptor is closed on
    // every path after a successful open.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only FS_APPEND_FL is changed, and every other flag read back is kept.
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// In an append-only base folder the project folder can be made but not removed again.
TEST_F(NewProject, AHalfMadeProjectThatCannotBeRemovedIsReported) {
    const fs::path templates = copy_program_folder(sys::program_dir(), dir_ / "prog");
    // Without TESTS the copy fails after the project folder exists. The append-only base then
    // refuses its removal, so the message lists both the ENOENT and the EPERM failure.
    fs::remove_all(templates / "TESTS");
    sys::set_program_dir_for_tests(templates.parent_path());
    ASSERT_TRUE(set_append_only(base_, true))
        << "cannot make " << base_ << " append-only: " << std::strerror(errno);
    // The destructor clears the flag even when a check fails, so the temporary folder can be
    // deleted afterwards.
    struct Restore {
        fs::path dir;
        ~Restore() { set_append_only(dir, false); }
    } restore{base_};

    const fs::path prj = base_ / "Radio";
    fe_.expect_message("Error", "Could not copy files!\nCannot read folder " +
                                    (templates / "TESTS").string() + ": " +
                                    std::generic_category().message(ENOENT) + "\nCannot remove " +
                                    prj.string() + ": " + std::generic_category().message(EPERM));
    create("Radio");
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_EQ(panel_visible(NewprojPnlNum), 1);
    EXPECT_TRUE(fs::is_directory(prj));
}

TEST_F(NewProject, AnInstalledProgramTakesTheTemplatesFromItsDataFolder) {
    const testsupport::InstalledTree installed(dir_ / "usr");
    const fs::path templates = copy_program_folder(sys::program_dir(), installed.data);
    // A file that exists only in the data folder's copy proves that the templates came from there
    // and not from beside bin.
    dir_.put(templates / "TESTS" / "installed.c", "");
    sys::set_program_dir_for_tests(installed.bin);
    const fs::path prj = create("Radio");
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(file_names(prj / "TESTS"), file_names(templates / "TESTS"));
    EXPECT_TRUE(fs::exists(prj / "TESTS" / "installed.c"));
}

// A folder in place of the user hive makes its write fail, whoever runs the test.
TEST_F(NewProject, ABaseFolderThatCannotBeRememberedIsSaidOnStderrOnly) {
    // A folder where the user hive file belongs makes remembering fail. Creation still succeeds,
    // with only the stderr line and no popup.
    fs::create_directory(dir_ / "user.ini");
    testing::internal::CaptureStderr();
    const fs::path prj = create("Radio");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The base folder was not remembered: Cannot read " + (dir_ / "user.ini").string() +
                  "\n");
    EXPECT_TRUE(fe_.popups().empty());
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(title(MainPnlNum), prj.string());
}

TEST_F(NewProject, FailedSaveNamesTheFilesAndKeepsTheProjectOpen) {
    const fs::path prj = create("Radio");
    // A folder in place of a file makes its write fail.
    const fs::path config = prj / CODE_SNIPPETS_DIR / "config.c";
    const fs::path state_file = prj / STATE_FILE_NAME;
    // Each file is replaced by a folder holding x. Both writes fail with EISDIR, and the message
    // lists config.c before the state file.
    for (const fs::path& p : {config, state_file}) {
        fs::remove(p);
        dir_.put(fs::relative(p / "x", dir_.path()), "");
    }
    const std::string eisdir = std::generic_category().message(EISDIR);
    const std::string text = "The following files could not be written:\nCannot write " +
                             config.string() + ": " + eisdir + "\nCannot write " +
                             state_file.string() + ": " + eisdir;
    fe_.expect_message("Error", text);
    // saveout returns 1 on failure. The other output files, such as configslave.h, are still
    // written, and the project stays Calculated.
    EXPECT_EQ(saveout(1), 1);
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_TRUE(fs::is_regular_file(prj / CODE_SNIPPETS_DIR / "configslave.h"));

    // The Save button tells the same.
    fe_.expect_message("Error", text);
    fe_.click(MainPnlNum, MAINPNL_SAVEOUT);
    EXPECT_EQ(wlstate, WlState::Calculated);

    // Save & Close runs into the same failure and does not close, so the project stays open under
    // its own title.
    fe_.expect_generic("Modified Parameters", kModified, 3);
    fe_.expect_message("Error", text);
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(title(MainPnlNum), prj.string());
}

TEST_F(NewProject, AFailedCopyOfASubProjectIsReportedAndRetriedWholeByTheNextSave) {
    const fs::path real = sys::program_dir();
    const fs::path templates = copy_program_folder(real, dir_ / "prog");
    const fs::path prj = create("Radio");
    // The templates are changed after creation, so only the first save, which adds the
    // sub-projects, meets the missing MASTER. SLAVE is still copied.
    fs::remove_all(templates / "MASTER");
    sys::set_program_dir_for_tests(templates.parent_path());

    fe_.expect_message("Error", "The following files could not be written:\nCannot read folder " +
                                    (templates / "MASTER").string() + ": " +
                                    std::generic_category().message(ENOENT));
    EXPECT_EQ(saveout(1), 1);
    EXPECT_EQ(wlstate, WlState::Calculated);
    EXPECT_EQ(file_names(prj / "SLAVE"), file_names(real / "template_firmware_7310" / "SLAVE"));
    EXPECT_FALSE(fs::exists(prj / "MASTER"));

    sys::set_program_dir_for_tests({});
    // With the real templates the next save copies MASTER whole and the project becomes Saved.
    EXPECT_EQ(saveout(1), 0);
    EXPECT_EQ(wlstate, WlState::Saved);
    EXPECT_EQ(file_names(prj / "MASTER"), file_names(real / "template_firmware_7310" / "MASTER"));
}

TEST_F(NewProject, SaveWithoutAProjectWritesNothing) {
    set_wlstate(WlState::Calculated);
    fe_.expect_message("Error", "No project is open: the output was not written.");
    EXPECT_EQ(saveout(1), 1);
    EXPECT_EQ(wlstate, WlState::Calculated);
    // Nothing appears under the relative names in the working folder either.
    EXPECT_FALSE(fs::exists(STATE_FILE_NAME));
    EXPECT_FALSE(fs::exists("MASTER"));
}

TEST_F(NewProject, CloseAsksUnlessSaved) {
    const fs::path prj = create("Radio");
    // A Saved project closes without a prompt and the title returns to its default.
    set_wlstate(WlState::Saved);
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_TRUE(fe_.popups().empty());
    EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");

    struct Case {
        WlState state;
        int answer;
        WlState after;
        bool saved;
        int calculations;
    };
    // Cancel and Escape keep the project open. Answer 2 closes without saving. Answer 3 and Enter
    // save, and they recalculate only when the state was Modified, which shows as one extra
    // init_xpert_table call.
    const Case cases[] = {
        {WlState::Calculated, 1, WlState::Calculated, false, 0},
        {WlState::Calculated, HeadlessFrontEnd::kEscape, WlState::Calculated, false, 0},
        {WlState::Calculated, 2, WlState::NoProject, false, 0},
        {WlState::Modified, 2, WlState::NoProject, false, 0},
        {WlState::Calculated, 3, WlState::NoProject, true, 0},
        {WlState::Modified, 3, WlState::NoProject, true, 1},
        {WlState::Modified, HeadlessFrontEnd::kEnter, WlState::NoProject, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " answer " << c.answer);
        // MASTER and SLAVE are removed in each row, so a MASTER folder afterwards shows that this
        // Close saved.
        fs::remove_all(prj / "MASTER");
        fs::remove_all(prj / "SLAVE");
        set_wlstate(c.state);
        const int before = xpert_tables_;
        close_answering(c.answer);
        EXPECT_EQ(wlstate, c.after);
        EXPECT_EQ(fs::exists(prj / "MASTER"), c.saved);
        EXPECT_EQ(xpert_tables_ - before, c.calculations);
    }
    const ui::PopupRecord& p = fe_.popups().back();
    EXPECT_EQ(p.buttons,
              (std::vector<std::string>{"Cancel", "Close without saving", "Save & Close"}));
    EXPECT_EQ(p.focus_button, 3);
    EXPECT_EQ(p.enter_button, 3);
    EXPECT_EQ(p.escape_button, 1);
}

TEST_F(NewProject, OpenRestoresASavedProject) {
    const fs::path prj = create("Radio");
    // Compiler 1 is saved with the project and 0 is stored after closing, so reading 1 after Open
    // proves that it came from the project file.
    state_set_compiler(1);
    ASSERT_EQ(saveout(1), 0);
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    state_set_compiler(0);
    projectdir.clear();

    // The New panel is open when Open is picked; the checks show that Open hides it.
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_NEW);
    fe_.expect_dir_select("Select Project Directory", prj.string());
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
    const ui::PopupRecord& p = fe_.popups().back();
    // The folder dialog starts at the remembered base folder and does not allow making a folder.
    EXPECT_EQ(p.start_folder, base_.string());
    EXPECT_TRUE(p.allow_cancel);
    EXPECT_FALSE(p.allow_make_dir);
    EXPECT_EQ(wlstate, WlState::Saved);
    EXPECT_EQ(projectdir, prj);
    EXPECT_EQ(title(MainPnlNum), prj.string());
    EXPECT_EQ(state_get_compiler(), 1);
    EXPECT_EQ(panel_visible(NewprojPnlNum), 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_CDMASTER), 0);
    EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_OPEN), 1);
}

// The generated files of the open project.
std::vector<std::string> generated_files(const fs::path& prj) {
    std::vector<std::string> texts;
    for (const char* name : CODE_SNIPPETS_FILES)
        texts.push_back(sys::read_text_file(prj / CODE_SNIPPETS_DIR / name).value_or("<none>"));
    return texts;
}

// The open project prj, just saved, closed and opened again: Calculate and Save write the same
// files.
void expect_saved_project_reopens_the_same(ui::HeadlessFrontEnd& fe, const fs::path& prj) {
    const std::vector<std::string> generated = generated_files(prj);
    const std::string state_file = sys::read_text_file(prj / STATE_FILE_NAME).value_or("");
    // The project was just saved, so Close asks nothing. After Open it must read Saved, and a
    // fresh Calculate and Save must write byte-identical output and state files.
    fe.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    fe.expect_dir_select("Select Project Directory", prj.string());
    fe.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
    ASSERT_EQ(wlstate, WlState::Saved);
    calcregs();
    ASSERT_EQ(saveout(1), 0);
    EXPECT_EQ(generated_files(prj), generated);
    EXPECT_EQ(sys::read_text_file(prj / STATE_FILE_NAME).value_or(""), state_file);
}

// The template keeps the crystal prestart of 50 ticks of 32768 Hz as 0.001526 s, which is
// 50.004 ticks: a new project generates 50, and keeps them through the first edit of a
// synchronous time.
TEST_F(NewProject, NewProjectGeneratesTheTemplatesPrestartOfFiftyTicks) {
    const fs::path prj = create("Radio");
    const std::string xoscstartup = "qmradio_sync_xoscstartup = 50;";
    // Index 0 is the first CODE_SNIPPETS_FILES entry, which holds the synchronous constants.
    EXPECT_NE(generated_files(prj)[0].find(xoscstartup), std::string::npos);

    DisplayPanel(SynctimingPnlNum);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PUDELAY, 2.0);
    // After a timing edit the prestart must be exactly 50 ticks, 50 / 32768.0 s, and still
    // generate 50.
    EXPECT_EQ(get_radio_xtal_prestart(), 50 / 32768.0);
    calcregs();
    ASSERT_EQ(saveout(1), 0);
    EXPECT_NE(generated_files(prj)[0].find(xoscstartup), std::string::npos);
}

// Times typed on the synchronous timing panel, rounded to whole ticks of each clock, which
// the state file's six decimals of a second do not all hold exactly: the project saved and
// opened again generates the same firmware and saves the same state file.
TEST_F(NewProject, ReopenedProjectGeneratesTheSameFirmwareAsBeforeTheSave) {
    const fs::path prj = create("Radio");
    const struct {
        int control;
        double typed; // panel unit
    } times[] = {
        {SYNCTIMING_IACQTO, 100.00002},   {SYNCTIMING_REACQPAUSE, 0.1},
        {SYNCTIMING_PUDELAY, 2.00003},    {SYNCTIMING_RXMARGIN, 0.3},
        {SYNCTIMING_RXMARGINRESYNC, 1.3}, {SYNCTIMING_RXTALPRESTART, 1.5},
    };
    // All three clock frequencies use the same project, which is saved and reopened in each pass.
    for (const double f : {32768.0, 1000.0, 1e6}) {
        SCOPED_TRACE(std::to_string(f) + " Hz");
        DisplayPanel(SynctimingPnlNum);
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, f);
        fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGIN);
        for (const auto& t : times)
            fe_.commit_value(SynctimingPnlNum, t.control, t.typed);
        calcregs();
        ASSERT_EQ(saveout(1), 0);
        expect_saved_project_reopens_the_same(fe_, prj);
    }
}

// A template state file that cannot be read: the new project generates what its panels show,
// the periods of the main, timing and wake-on-radio panels, whatever project was open before,
// and what it saves opens into the same files again.
TEST_F(NewProject, WithoutItsTemplateStateFileANewProjectGeneratesWhatItsPanelsShow) {
    const fs::path templates = copy_program_folder(sys::program_dir(), dir_ / "prog");
    // Breaks the template state file in a program copy and creates name, expecting the read error.
    // check_script_done confirms that the queued message was used. Then it saves and restores the
    // real program folder.
    const auto without_template = [&](const std::string& name) {
        dir_.put(fs::relative(templates / STATE_FILE_NAME, dir_.path()), "<broken");
        sys::set_program_dir_for_tests(templates.parent_path());
        fe_.expect_message("Error", "Could not read configuration file");
        const fs::path prj = create(name);
        EXPECT_NO_THROW(fe_.check_script_done());
        ASSERT_EQ(saveout(1), 0);
        sys::set_program_dir_for_tests({});
    };
    // Returns the text between " name = " and the next ';'. from skips the leading space, the name
    // and " = ", which is 4 characters beyond name; for example " qmradio_wor_period = 64;" gives
    // "64".
    const auto constant = [](const std::string& file, const std::string& name) {
        const std::size_t at = file.find(" " + name + " = ");
        if (at == std::string::npos) return std::string("<none>");
        const std::size_t from = at + name.size() + 4;
        return file.substr(from, file.find(';', from) - from);
    };

    without_template("First");
    const std::vector<std::string> first = generated_files(base_ / "First");
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    // Another project, saved with other periods, open before.
    create("Other");
    state_set_packetper(0.25);
    state_set_worper(100);
    housekeeping_gui();
    calcregs();
    ASSERT_EQ(saveout(1), 0);
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_CLOSE);
    without_template("Radio");
    const fs::path prj = base_ / "Radio";
    const std::vector<std::string> generated = generated_files(prj);
    EXPECT_EQ(generated, first);

    double main_period = 0;
    int wor_period = 0;
    GetCtrlVal(MainPnlNum, MAINPNL_PACKETGAP, &main_period);
    GetCtrlVal(WORPnlNum, WORPNL_WORPER, &wor_period);
    EXPECT_EQ(main_period, get_sync_packetperiod());
    EXPECT_EQ(main_period, state_get_packetper());
    EXPECT_EQ(wor_period, state_get_worper());
    // The sync period constant is the panel's period times the low-power oscillator frequency,
    // truncated to long. The wor constant is the WOR period times 640 divided by 1000 in integer
    // arithmetic, so 100 would give 64.
    EXPECT_EQ(constant(generated[0], "qmradio_sync_period"),
              std::to_string(static_cast<long>(main_period * get_lpxoscfrequency())));
    EXPECT_EQ(constant(generated[0], "qmradio_wor_period"),
              std::to_string(wor_period * 640 / 1000));
    EXPECT_NE(constant(generated[0], "qmradio_wor_period"), "0");

    expect_saved_project_reopens_the_same(fe_, prj);
}

TEST_F(NewProject, OpenCancelledOrUnreadableLeavesNoProjectOpen) {
    fe_.expect_dir_select_cancel("Select Project Directory");
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
    // No project was created in this test, so no base folder is remembered and the dialog starts
    // from an empty folder.
    EXPECT_EQ(fe_.popups().back().start_folder, "");
    EXPECT_EQ(wlstate, WlState::NoProject);

    // An empty folder has no state file. Open reports the read error and leaves no project open,
    // with Close dimmed.
    fs::create_directories(dir_ / "empty");
    fe_.expect_dir_select("Select Project Directory", (dir_ / "empty").string());
    fe_.expect_message("Error", "Could not read configuration file");
    fe_.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");
    EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_CLOSE), 1);
}

} // namespace
