// Start-up, run state, extended mode and Quit, driven through the headless front-end.
#include "platform/sys/program_dir.h"
#include "support/installed_tree.h"
#include "support/tool_fixture.h"
#include "ui/resource/QM_Wavelore_uir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ui::HeadlessFrontEnd;

// Tests reach the tool's globals, panels and the headless front-end fe_ through ToolFixture;
// quit_ends_loop is the helper that the Quit tests share.
class Shell : public testsupport::ToolFixture {
  protected:
    // Quit's answer decides whether the event loop ends; a second action marks that it
    // did not.
    bool quit_ends_loop() {
        // Only the second queued action sets this, so it stays false when the click on Quit alone
        // stops RunUserInterface before that action runs.
        bool still_running = false;
        // Queued actions run in order once the event loop starts, so the Quit callback and any
        // popup it raises decide the outcome.
        fe_.queue_user_action([&] { fe_.click(MainPnlNum, MAINPNL_QUIT); });
        fe_.queue_user_action([&] {
            still_running = true;
            // Ends the loop itself when Quit did not, so RunUserInterface returns in either case
            // and the test cannot hang.
            QuitUserInterface(0);
        });
        RunUserInterface();
        // True means the loop ended before the second action ran, that is, Quit ended it.
        return !still_running;
    }
};

TEST_F(Shell, EveryPanelLoadsWithAllItsControls) {
    // The handles follow the same order as the resource numbers listed below, so the two vectors
    // compare element by element.
    const int handles[] = {NewprojPnlNum, MainPnlNum,       RxstartPnlNum, WORPnlNum,
                           PhyPnlNum,     FramingPnlNum,    PincfgPnlNum,  BasicTestsPnlNum,
                           ExpertPnlNum,  SynctimingPnlNum, HwcfgPnlNum,   VcoCalPnlNum};
    std::vector<int> numbers;
    for (int h : handles) {
        const ui::PanelState* p = ui::find_panel(h);
        ASSERT_NE(p, nullptr);
        // Each runtime panel is matched to its resource definition by number, and the control
        // counts must agree; the constant name printed on failure tells which panel differs.
        const uir::Panel* def = ui::find_resource_panel(p->number);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(p->controls.size(), def->controls.size()) << def->constant;
        numbers.push_back(p->number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{NEWPROJPNL, MAINPNL, RXSTARTPNL, WORPNL, PHY, FRAMING,
                                         PINCFG, BASICTESTS, EXPERT, SYNCTIMING, HWCFG, VCOCAL}));
    // The menu bar has no panel state to compare, so only a positive handle is required.
    EXPECT_GT(MenuBarNum, 0);
}

TEST_F(Shell, StartsWithNoProjectOpen) {
    start();
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");
    EXPECT_EQ(panel_visible(MainPnlNum), 1);
    // With no project, every project-dependent action on the main panel is dimmed, while Quit
    // stays live.
    for (int c : {MAINPNL_CALCREGS, MAINPNL_EXPERT_2, MAINPNL_SAVEOUT, MAINPNL_VCOCAL,
                  MAINPNL_BASICTEST, MAINPNL_CDMASTER, MAINPNL_CDSLAVE, MAINPNL_EDITMASTER,
                  MAINPNL_EDITSLAVE, MAINPNL_PHY, MAINPNL_FRAMING, MAINPNL_PINCFG, MAINPNL_HWCFG,
                  MAINPNL_WORBUT, MAINPNL_SNYCTIMING, MAINPNL_ACK})
        EXPECT_EQ(dimmed(MainPnlNum, c), 1) << c;
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_QUIT), 0);
    // The current readouts start at zero; v begins at -1, so a GetCtrlVal that writes nothing
    // fails the check.
    for (int c : {MAINPNL_TXI, MAINPNL_TXIA, MAINPNL_RXI, MAINPNL_RXIA}) {
        double v = -1;
        GetCtrlVal(MainPnlNum, c, &v);
        EXPECT_EQ(v, 0.0) << c;
    }
    EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_NEW), 0);
    EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_OPEN), 0);
    // Close needs an open project; New and Open do not.
    EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_CLOSE), 1);
}

TEST_F(Shell, MissingToolsAreReportedAndStartUpGoesOn) {
    // No registry values, and a program folder without the bundled tools.
    dir_.put("machine.ini", "");
    // Points the program folder at a directory without the tools, so the lookup finds neither tool
    // and reports each one.
    sys::set_program_dir_for_tests(dir_ / "program");
    // Both messages are scripted before start(): start-up must show them in this order and still
    // reach the no-project screen.
    fe_.expect_message("Error", "DoDedu::Vavara was not found");
    fe_.expect_message("Error", "QMPROG was not found");
    start();
    // An empty path undoes the override, so later tests see the real program folder again.
    sys::set_program_dir_for_tests({});
    EXPECT_EQ(wlstate, WlState::NoProject);
    EXPECT_EQ(panel_visible(MainPnlNum), 1);
}

TEST_F(Shell, BundledToolsAreFoundWithoutRegistryValues) {
    // An empty machine.ini gives no registry values, so the paths can come only from the program
    // folder.
    dir_.put("machine.ini", "");
    const testsupport::InstalledTree installed(dir_ / "usr");
    for (const char* tool : {"VoVezuRarova/bin/vovezurarova", "QMPROG/bin/qmprog"})
        dir_.put(installed.tools / tool, "tool");
    struct Case {
        const char* label;
        std::filesystem::path program; // empty: the build tree the tests run in
        std::filesystem::path tools;
    };
    // An empty program path keeps the build tree, whose tools sit under program_dir()/tools; the
    // installed case uses the tree's bin and tools folders.
    const Case cases[] = {{"BuildTree", {}, sys::program_dir() / "tools"},
                          {"Installed", installed.bin, installed.tools}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sys::set_program_dir_for_tests(c.program);
        start();
        // The stored paths are the bin folders one level under each tool's own folder.
        EXPECT_EQ(vovezurarova_path, c.tools / "VoVezuRarova" / "bin");
        EXPECT_EQ(qmprog_path, c.tools / "QMPROG" / "bin");
    }
    // EXPECT failures do not leave the loop, so this reset runs after both cases.
    sys::set_program_dir_for_tests({});
}

TEST_F(Shell, RunStateTableDimsTheActions) {
    start();
    struct Row {
        int panel_num;
        int control;
        // One value per open-project state, read with r.dimmed[s]; 1 means dimmed.
        PerWlState<int> dimmed; // NoProject is checked below
    };
    const Row rows[] = {
        {MainPnlNum, MAINPNL_CALCREGS, {0, 1, 1}},
        {ExpertPnlNum, EXPERT_XPERTTABLE, {1, 0, 0}},
        {MainPnlNum, MAINPNL_EXPERT_2, {1, 0, 0}},
        {MainPnlNum, MAINPNL_SAVEOUT, {1, 0, 1}},
        {MainPnlNum, MAINPNL_VCOCAL, {1, 1, 0}},
        {MainPnlNum, MAINPNL_CDMASTER, {1, 1, 0}},
        {MainPnlNum, MAINPNL_EDITSLAVE, {1, 1, 0}},
        {BasicTestsPnlNum, BASICTESTS_SETCW, {1, 1, 0}},
        {BasicTestsPnlNum, BASICTESTS_SETRX1010_2, {1, 1, 0}},
        {MainPnlNum, MAINPNL_PHY, {0, 0, 0}},
    };
    // The states are visited forward and then back, so each one's dimming is checked after a move
    // from either neighbour.
    for (WlState s : {WlState::Modified, WlState::Calculated, WlState::Saved, WlState::Calculated,
                      WlState::Modified}) {
        set_wlstate(s);
        EXPECT_EQ(wlstate, s);
        for (const Row& r : rows)
            EXPECT_EQ(dimmed(r.panel_num, r.control), r.dimmed[s])
                << "state " << s << " control " << r.control;
        // While any project is open, Close is offered and New is not.
        EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_CLOSE), 0);
        EXPECT_EQ(menu_dimmed(MENUBAR_PROJECT_NEW), 1);
    }
    // NoProject leaves the expert table and the test buttons as they were.
    set_wlstate(WlState::Saved);
    DisplayPanel(PhyPnlNum);
    DisplayPanel(VcoCalPnlNum);
    set_wlstate(WlState::NoProject);
    // The expert table and the test buttons keep the enabling they had in Saved state.
    EXPECT_EQ(dimmed(ExpertPnlNum, EXPERT_XPERTTABLE), 0);
    EXPECT_EQ(dimmed(BasicTestsPnlNum, BASICTESTS_SETCW), 0);
    EXPECT_EQ(panel_visible(PhyPnlNum), 0);
    EXPECT_EQ(panel_visible(VcoCalPnlNum), 1);
    // The PHY row is never dimmed while a project is open, but NoProject dims it like the other
    // main-panel actions.
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_PHY), 1);
    EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");
}

TEST_F(Shell, LeavingNoProjectStateLeavesModeButtonsToHousekeeping) {
    start();
    // Goes from NoProject straight to Calculated: ACK is enabled, while the wake-on-radio and
    // sync-timing buttons stay dimmed for other code to set.
    set_wlstate(WlState::Calculated);
    // The switch does not leave the interface locked.
    EXPECT_EQ(gui_disabled, 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_ACK), 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_WORBUT), 1);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_SNYCTIMING), 1);
}

TEST_F(Shell, ExtendedModeAddsItsItemsOnce) {
    start();
    // The counts are taken before extended mode, so the growth below is measured from whatever the
    // resource holds.
    const int modulations = ring_count(PhyPnlNum, PHY_MODULATION);
    const int crcmodes = ring_count(FramingPnlNum, FRAMING_CRCMODE);
    set_internalversion();
    // Called twice on purpose: the rings gain their 5 and 2 items only once, so the second call
    // must add nothing.
    set_internalversion();
    EXPECT_EQ(is_internalversion(), 1);
    EXPECT_EQ(ring_count(PhyPnlNum, PHY_MODULATION), modulations + 5);
    EXPECT_EQ(ring_count(FramingPnlNum, FRAMING_CRCMODE), crcmodes + 2);

    std::vector<std::pair<std::string, int>> items;
    // Eleven entries in all, so the base ring holds six; values 0 and 2 each appear under two
    // labels.
    for (int i = 0; i < ring_count(PhyPnlNum, PHY_MODULATION); ++i) {
        std::string label;
        int value = -1;
        GetLabelFromIndex(PhyPnlNum, PHY_MODULATION, i, &label);
        GetValueFromIndex(PhyPnlNum, PHY_MODULATION, i, &value);
        items.emplace_back(label, value);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"PSK shaped", 5}, {"ASK (shaped)", 2}, {"ASK", 0},           {"MSK", 7},
        {"FSK", 8},        {"GFSK BT= 0.3", 9}, {"GFSK BT= 0.5", 10}, {"4-FSK", 11},
        {"ASK", 0},        {"ASK shaped", 2},   {"AFSK", 12}};
    EXPECT_EQ(items, expected);

    int visible = 0;
    // In extended mode the manual IF field is shown and editable (VAL_HOT).
    GetCtrlAttribute(PhyPnlNum, PHY_FIF, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    int mode = -1;
    GetCtrlAttribute(PhyPnlNum, PHY_FIF, ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(mode, VAL_HOT);
    int range = -1;
    // Extended mode turns range checking off for the carrier frequency and the bitrate.
    for (int c : {PHY_FREQ, PHY_BR}) {
        GetCtrlAttribute(PhyPnlNum, c, ATTR_CHECK_RANGE, &range);
        EXPECT_EQ(range, 0) << c;
    }
    // The reference only keeps the floor that the generated constants need.
    GetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_CHECK_RANGE, &range);
    EXPECT_EQ(range, 1);
    double min = 0, max = 0;
    GetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_MIN_VALUE, &min);
    GetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_MAX_VALUE, &max);
    // Its maximum becomes the largest double, so in practice only the minimum 4.4922 limits the
    // crystal frequency.
    EXPECT_EQ(min, 4.4922);
    EXPECT_EQ(max, std::numeric_limits<double>::max());
}

TEST_F(Shell, QuitWithoutModificationsEndsAtOnce) {
    start();
    // Saved and NoProject hold nothing unsaved, so Quit ends the loop without a question.
    for (WlState s : {WlState::Saved, WlState::NoProject}) {
        set_wlstate(s);
        EXPECT_TRUE(quit_ends_loop()) << "state " << s;
    }
    // Neither state showed any popup.
    EXPECT_TRUE(fe_.popups().empty());
}

TEST_F(Shell, QuitAsksWhenModified) {
    struct Case {
        WlState state;
        int answer;
        bool ends;
    };
    // Buttons are numbered 1 Cancel, 2 Exit without saving, 3 Save & exit; Enter maps to 3 and
    // Escape to 1, as the checks on the popup confirm.
    const Case cases[] = {
        {WlState::Modified, 1, false},
        {WlState::Modified, HeadlessFrontEnd::kEscape, false},
        {WlState::Modified, 2, true},
        {WlState::Modified, 3, true},
        {WlState::Modified, HeadlessFrontEnd::kEnter, true},
        {WlState::Calculated, 1, false},
        {WlState::Calculated, 2, true},
        {WlState::Calculated, 3, true},
    };
    start();
    // A project folder with its output subfolder lets the Save & exit answers write files, which
    // are checked after the loop.
    projectdir = dir_ / "project";
    std::filesystem::create_directories(projectdir / "QM_Wave_Lore_output");
    for (const Case& c : cases) {
        set_wlstate(c.state);
        // The popup is scripted before each Quit together with the answer that the front end gives
        // back.
        fe_.expect_generic("Modified Parameters", "Some parameters have been modified. Save now?",
                           c.answer);
        EXPECT_EQ(quit_ends_loop(), c.ends) << "state " << c.state << " answer " << c.answer;
    }
    // These files exist only because some case chose Save & exit, which writes the state file and
    // generates config.c.
    EXPECT_TRUE(std::filesystem::exists(projectdir / "qmwavelorestate.xml"));
    EXPECT_TRUE(std::filesystem::exists(projectdir / "QM_Wave_Lore_output" / "config.c"));
    // The last popup stands for all of them: Save & exit has the focus and takes Enter, and Cancel
    // takes Escape.
    const ui::PopupRecord& p = fe_.popups().back();
    EXPECT_EQ(p.buttons,
              (std::vector<std::string>{"Cancel", "Exit without saving", "Save & exit"}));
    EXPECT_EQ(p.focus_button, 3);
    EXPECT_EQ(p.enter_button, 3);
    EXPECT_EQ(p.escape_button, 1);
}

TEST_F(Shell, QuitStaysOpenWhenTheSaveFails) {
    start();
    set_wlstate(WlState::Calculated);
    // Clearing the project folder makes the save fail, so Save & exit must show the error and keep
    // the loop running.
    projectdir.clear();
    fe_.expect_generic("Modified Parameters", "Some parameters have been modified. Save now?", 3);
    fe_.expect_message("Error", "No project is open: the output was not written.");
    EXPECT_FALSE(quit_ends_loop());
    // A failed save leaves the run state as it was, so a later Quit still asks.
    EXPECT_EQ(wlstate, WlState::Calculated);
}

TEST_F(Shell, CloseButtonsHideTheirPanel) {
    start();
    // The physical-layer panel is shown in Saved state; its close button then hides it.
    set_wlstate(WlState::Saved);
    DisplayPanel(PhyPnlNum);
    fe_.click(PhyPnlNum, PHY_CLOSE);
    EXPECT_EQ(panel_visible(PhyPnlNum), 0);
}

TEST_F(Shell, WinMainShowsTheFirstScreenAndRunsUntilQuit) {
    // Resets the front end so that WinMain performs the whole start-up; the queued action checks
    // the first screen from inside the loop and then quits, so WinMain returns 0.
    ui::reset_user_interface();
    fe_.queue_user_action([&] {
        EXPECT_EQ(title(MainPnlNum), "QM-WaveLore v2.6c");
        EXPECT_EQ(wlstate, WlState::NoProject);
        fe_.click(MainPnlNum, MAINPNL_QUIT);
    });
    EXPECT_EQ(WinMain(), 0);
}

TEST_F(Shell, StartUpInstallsEveryPanelFunction) {
    // After start-up, every entry of panel_hooks must be filled.
    EXPECT_TRUE(panel_hooks_complete(panel_hooks));
}

TEST_F(Shell, StartUpRefusesAnEmptyPanelFunction) {
    const PanelHooks installed = panel_hooks;
    // For each named hook, a copy with only that entry cleared must fail the check and print one
    // line to stderr naming it.
    for_each_panel_hook(installed, [&installed](const char* name, const auto&) {
        PanelHooks h = installed;
        for_each_panel_hook(h, [name](const char* n, auto& entry) {
            if (std::string_view(n) == name) entry = nullptr;
        });
        testing::internal::CaptureStderr();
        EXPECT_FALSE(panel_hooks_complete(h)) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("QM-WaveLore: start-up stopped: the panel function ") + name +
                      " is not installed\n");
    });
}

TEST_F(Shell, StartUpRegistersEveryCallbackTheResourceNames) {
    testing::internal::CaptureStderr();
    // The real resource names only registered callbacks, so the check passes and prints nothing.
    EXPECT_TRUE(callbacks_complete(qm_wavelore_resource()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Controls and menu items without a callback, with a registered one, with one that nothing
// registers and with one registered only for the other kind.
TEST_F(Shell, StartUpRefusesACallbackThatNothingRegisters) {
    // Builds a button with the given id, constant and callback name; an empty name means no
    // callback.
    const auto button = [](int id, const char* constant, const char* callback) {
        uir::Control c;
        c.id = id;
        c.constant = constant;
        c.kind = uir::Kind::Button;
        c.callback = callback;
        return c;
    };
    uir::Panel panel;
    panel.number = 1;
    panel.constant = "TESTPNL";
    // Plain has no callback and Quit is registered for controls, so neither is reported; nothing
    // registers go_CB, and menu_newproject_CB is registered only for menu items.
    panel.controls = {button(1, "TESTPNL_PLAIN", ""), button(2, "TESTPNL_QUIT", "Quit"),
                      button(3, "TESTPNL_GO", "go_CB"),
                      button(4, "TESTPNL_NEW", "menu_newproject_CB")};
    // The menu items mirror the controls: Plain and New pass, nothing registers run_CB, and Quit
    // is registered only as a control callback.
    panel.menus = {{"Project",
                    {{1, "Plain", "", false},
                     {2, "New", "menu_newproject_CB", false},
                     {3, "Run", "run_CB", false},
                     {4, "Quit", "Quit", false}}}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(callbacks_complete({panel}));
    const std::string stopped = "QM-WaveLore: start-up stopped: the callback ";
    // The errors come in resource order, controls before menu items, and all four are printed
    // before the check returns false.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              stopped + "go_CB (TESTPNL, control TESTPNL_GO) is not registered\n" + stopped +
                  "menu_newproject_CB (TESTPNL, control TESTPNL_NEW) is not registered\n" +
                  stopped + "run_CB (TESTPNL, menu item Project > Run) is not registered\n" +
                  stopped + "Quit (TESTPNL, menu item Project > Quit) is not registered\n");
}

// Whatever a test of the tool changes, its fixture puts back as the program starts.
class StartedAndChanged : public testsupport::ToolFixture {
  public:
    // After a start and extended mode, changes globals the way a test would, so the check below
    // can see what the fixture's TearDown puts back.
    void TestBody() override {
        start();
        set_internalversion();
        testsupport::change_every_global();
        vcocal_state = 2;
        vcocal_records.push_back(vcocal_record{});
        vcocal_result.rangeborderpoly[0] = 8e8;
    }
    // Drives the fixture's lifecycle by hand, so the globals can be inspected after TearDown has
    // run.
    void run() {
        SetUp();
        TestBody();
        TearDown();
    }
};

TEST(FixtureReset, ToolFixtureLeavesEveryGlobalAtItsStart) {
    // A temporary object: SetUp, the changes and TearDown all run before the checks below.
    StartedAndChanged().run();
    testsupport::expect_globals_at_start();
    // The starting value of wlstate is Modified, not the NoProject that start() sets.
    EXPECT_EQ(wlstate, WlState::Modified);
    EXPECT_EQ(gui_disabled, 0);
    EXPECT_EQ(internalversion, 0);
    EXPECT_EQ(vcocal_state, 0);
    EXPECT_TRUE(vcocal_records.empty());
    EXPECT_EQ(vcocal_result.rangeborderpoly[0], 0.0);
}

// Each missing piece is named where it was looked for: in the installed data folder and,
// when that folder is missing, beside the program as in the build tree.
TEST_F(Shell, WinMainEndsAtOnceWithoutItsData) {
    namespace fs = std::filesystem;
    const testsupport::InstalledTree installed(dir_ / "usr");
    const fs::path bare = dir_ / "bare" / "bin";
    fs::create_directories(bare);
    // The data folder's place relative to bin; in the bare tree it does not exist, so each file is
    // named in both places.
    const fs::path bare_data = (bare / QMW_DATADIR_FROM_BIN).lexically_normal();
    const std::string table = "qm7310_regs.tab", templates = "template_firmware_7310";
    struct Case {
        const char* label;
        fs::path program;
        std::string says;
    };
    // With the folder missing, each file names the data-folder path and the path beside the
    // program; with the folder empty, only the data-folder path. The register table is reported
    // before the templates.
    const Case cases[] = {
        {"DataFolderMissing", bare,
         "Program data not found: " + (bare_data / table).string() + " or " +
             (bare / table).string() + "\nProgram data not found: " +
             (bare_data / templates).string() + " or " + (bare / templates).string() + "\n"},
        {"DataFolderEmpty", installed.bin,
         "Program data not found: " + (installed.data / table).string() +
             "\nProgram data not found: " + (installed.data / templates).string() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui::reset_user_interface();
        sys::set_program_dir_for_tests(c.program);
        ::testing::internal::CaptureStderr();
        // -1 means start-up stopped; all of the reporting goes to stderr, and no popup appears.
        EXPECT_EQ(WinMain(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says);
    }
    sys::set_program_dir_for_tests({});
    EXPECT_TRUE(fe_.popups().empty());
}

TEST(ShellStartUp, FailsWithoutFrontEnd) {
    ui::reset_user_interface();
    // With no front end set up, WinMain returns -1 at once.
    EXPECT_EQ(WinMain(), -1);
}

} // namespace
