// The headless front-end: user actions through the controls' rules, refusals of what a user
// could not do, and the popup script.
#include "ui_fixture.h"

#include <functional>

namespace uitest {
namespace {

class HeadlessTest : public UiTest {
  protected:
    ui::HeadlessFrontEnd user;
};

// commit_value runs the control's own rules before the commit event. 42.0 on NUM_DBL is held at
// 10.0, the top of its checked range. 5 is not a listed RING value, so that commit throws and
// records nothing. That is why seen() holds only three commits.
TEST_F(HeadlessTest, CommitGoesThroughTheControlsRulesThenCommits) {
    user.commit_value(panel, NUM_DBL, 42.0);
    double value = 0;
    GetCtrlVal(panel, NUM_DBL, &value);
    EXPECT_EQ(value, 10.0); // range checked
    // 7 is a listed value of RING, so this commit goes through and records one EVENT_COMMIT.
    user.commit_value(panel, RING, 7);
    EXPECT_THROW(user.commit_value(panel, RING, 5), ui::HeadlessError);
    // select_ring_index picks an item by its position rather than by its value, and it commits
    // like any other user change.
    user.select_ring_index(panel, RING, 2);
    int index = 0;
    GetCtrlIndex(panel, RING, &index);
    EXPECT_EQ(index, 2);
    // seen() lists the events in the order the callbacks ran. The refused RING commit has no entry
    // between the two RING commits.
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, NUM_DBL, EVENT_COMMIT},
                                         {panel, RING, EVENT_COMMIT},
                                         {panel, RING, EVENT_COMMIT}}));
}

// A function-local static lets typed_CB, a plain function that cannot capture, append to one list.
// The list outlives each test, so the test that uses it clears it first.
std::vector<std::string>& typed() {
    static std::vector<std::string> t;
    return t;
}

// Reads the control's text when the event arrives and records it as "event:text". The record
// therefore shows what the value was at each event, not only at the end.
int typed_CB(int panel, int control, int event, void*, int, int) {
    std::string s;
    GetCtrlVal(panel, control, &s);
    typed().push_back(std::to_string(event) + ":" + s);
    return 0;
}

TEST_F(HeadlessTest, TypingChangesTheValueKeystrokeByKeystrokeThenCommits) {
    // Puts typed_CB in place of the function registered as record_CB, so the events that reach
    // that name are recorded with their text.
    RegisterCallback("record_CB", typed_CB);
    typed().clear();
    // Each keystroke gives one event 2 holding the text so far, and the end of typing gives one
    // event 1. "Pro" yields 2:P, 2:Pr, 2:Pro and then 1:Pro.
    user.type_text(panel, STRING, "Pro");
    // Typing empty text still gives one change event, with the field emptied, followed by the
    // commit.
    user.type_text(panel, STRING, "");
    EXPECT_EQ(typed(), (std::vector<std::string>{"2:P", "2:Pr", "2:Pro", "1:Pro", "2:", "1:"}));
}

TEST_F(HeadlessTest, ClickTogglesABoxAndCommits) {
    // Each click flips the box between 0 and 1 and commits it, so two clicks bring it back to 0.
    user.click(panel, BOX);
    int on = 0;
    GetCtrlVal(panel, BOX, &on);
    EXPECT_EQ(on, 1);
    user.click(panel, BOX);
    GetCtrlVal(panel, BOX, &on);
    EXPECT_EQ(on, 0);
    // The centre is taken before the click so it can be compared with the click's data. The
    // left-click entry carries y as data1 and x as data2, and then a commit follows.
    const Point centre = ui::control_centre(state(BUTTON));
    // Clears the box clicks' events so that only the button's two events are compared.
    seen().clear();
    user.click(panel, BUTTON);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, BUTTON, EVENT_LEFT_CLICK, centre.y, centre.x},
                                         {panel, BUTTON, EVENT_COMMIT}}));
    // The headless user refuses a click on NUM_INT and throws.
    EXPECT_THROW(user.click(panel, NUM_INT), ui::HeadlessError);
}

TEST_F(HeadlessTest, IndicatorTakesDoubleClicksButNoTyping) {
    // SHOW is an indicator, so a typed value is refused. A double click is still accepted and
    // gives two events, of which only the second, the double click, is checked.
    EXPECT_THROW(user.commit_value(panel, SHOW, 1.0), ui::HeadlessError);
    user.double_click(panel, SHOW);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[1].event, EVENT_LEFT_DOUBLE_CLICK);
}

// One refused action. what names the generated test. prepare puts the panel into the refusing
// state. act is the call that must throw.
struct Refusal {
    const char* what;
    std::function<void(int panel)> prepare;
    std::function<void(ui::HeadlessFrontEnd&, int panel)> act;
};

// Runs every Refusal on a fresh HeadlessTest, so the state set by one case never reaches another.
class RefusalTest : public HeadlessTest, public ::testing::WithParamInterface<Refusal> {};

// prepare runs first, and its own calls must record nothing. seen() must stay empty, so the
// refusal has to come before any callback runs.
TEST_P(RefusalTest, ActionAUserCouldNotDoThrowsAndRunsNoCallback) {
    GetParam().prepare(panel);
    EXPECT_THROW(GetParam().act(user, panel), ui::HeadlessError);
    EXPECT_TRUE(seen().empty());
}

// The cases are a dimmed button, a dimmed control double-clicked, a hidden control, a hidden
// panel, a menu item, a disabled timer, an indicator table cell and a click during a wait. The
// last lambda names each test after its what field.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        Refusal{"DimmedButton", [](int p) { SetCtrlAttribute(p, BUTTON, ATTR_DIMMED, 1); },
                [](ui::HeadlessFrontEnd& u, int p) { u.click(p, BUTTON); }},
        Refusal{"DimmedDoubleClick", [](int p) { SetCtrlAttribute(p, MSG, ATTR_DIMMED, 1); },
                [](ui::HeadlessFrontEnd& u, int p) { u.double_click(p, MSG); }},
        Refusal{"HiddenControl", [](int) {},
                [](ui::HeadlessFrontEnd& u, int p) { u.click(p, HIDDEN); }},
        Refusal{"HiddenPanel", [](int p) { HidePanel(p); },
                [](ui::HeadlessFrontEnd& u, int p) { u.commit_value(p, NUM_INT, 1); }},
        Refusal{"DimmedMenuItem", [](int) {},
                [](ui::HeadlessFrontEnd& u, int p) {
                    // kMenuClose loads dimmed, as PanelTitleVisibilityFocusAndMenuItems reads, so
                    // no prepare step is needed. Row 1, column 3 in the IndicatorCell case is a
                    // cell that loads in indicator mode.
                    u.pick_menu_item(GetPanelMenuBar(p), kMenuClose);
                }},
        Refusal{"DisabledTimer", [](int p) { SetCtrlAttribute(p, TIMER, ATTR_ENABLED, 0); },
                [](ui::HeadlessFrontEnd& u, int p) { u.tick_timer(p, TIMER); }},
        Refusal{"IndicatorCell", [](int p) { InsertTableRows(p, TABLE, -1, 1); },
                [](ui::HeadlessFrontEnd& u, int p) { u.commit_table_cell(p, TABLE, 1, 3, 7); }},
        Refusal{"DuringAWait", [](int) { ui::begin_wait("Flashing"); },
                [](ui::HeadlessFrontEnd& u, int p) { u.click(p, BUTTON); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(HeadlessTest, TableCellClicksCarryTheirPositionAndCommitsTheirCell) {
    // The table starts with no rows, so rows 1 to 178 exist after this call.
    InsertTableRows(panel, TABLE, -1, 178);
    // A double click on a cell sends a left click first. The second event, the double click,
    // carries the point it hit as data1 = y and data2 = x.
    user.double_click_table_cell(panel, TABLE, 150, 2);
    ASSERT_EQ(seen().size(), 2u);
    const Seen& dbl = seen()[1];
    EXPECT_EQ(dbl.event, EVENT_LEFT_DOUBLE_CLICK);
    Point cell;
    // MakePoint takes x first, so data2 goes first. Mapping the point back must land on column 2,
    // row 150.
    GetTableCellFromPoint(panel, TABLE, MakePoint(dbl.data2, dbl.data1), &cell);
    EXPECT_EQ(cell.x, 2);
    EXPECT_EQ(cell.y, 150);

    seen().clear();
    // commit_table_cell takes the row before the column. Row 7, column 4 is read back at
    // MakePoint(4, 7), and the commit carries 7 and 4 as its data.
    user.commit_table_cell(panel, TABLE, 7, 4, 300);
    int value = 0;
    GetTableCellVal(panel, TABLE, MakePoint(4, 7), &value);
    EXPECT_EQ(value, 300);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TABLE, EVENT_COMMIT, 7, 4}}));
    // Row 179 is one past the 178 rows, so the double click is refused.
    EXPECT_THROW(user.double_click_table_cell(panel, TABLE, 179, 1), ui::HeadlessError);
}

TEST_F(HeadlessTest, TextBoxClickScrollsTheLineIntoViewAndHitsIt) {
    // Thirty lines are more than the box shows, so some clicks must scroll it first.
    for (int i = 0; i < 30; ++i)
        InsertTextBoxLine(panel, LOG, -1, "line " + std::to_string(i));
    // With the horizontal bar shown, the click position must be worked out from the height less
    // the bar.
    SetCtrlAttribute(panel, LOG, ATTR_HSCROLL_BAR_VISIBLE, 1);
    for (int line : {25, 3, 29}) {
        seen().clear();
        user.click_text_box_line(panel, LOG, line);
        ASSERT_EQ(seen().size(), 1u);
        int first = 0, visible = 0, top = 0, height = 0, bar = 0;
        GetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
        GetCtrlAttribute(panel, LOG, ATTR_VISIBLE_LINES, &visible);
        GetCtrlAttribute(panel, LOG, ATTR_TOP, &top);
        GetCtrlAttribute(panel, LOG, ATTR_HEIGHT, &height);
        GetCtrlAttribute(panel, LOG, ATTR_SCROLL_BAR_SIZE, &bar);
        // This is the program's own line-from-click formula, applied to the scroll state after the
        // click. It must give back the line that was asked for.
        EXPECT_EQ(first + (seen()[0].data1 - top) * visible / (height - bar), line);
    }
}

TEST_F(HeadlessTest, ClickBelowTheLastLineHitsNoLine) {
    InsertTextBoxLine(panel, LOG, -1, "R: 1 2");
    user.click_text_box_line(panel, LOG, 3);
    int first = 0, visible = 0, top = 0, height = 0;
    GetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
    GetCtrlAttribute(panel, LOG, ATTR_VISIBLE_LINES, &visible);
    GetCtrlAttribute(panel, LOG, ATTR_TOP, &top);
    GetCtrlAttribute(panel, LOG, ATTR_HEIGHT, &height);
    std::string line;
    // The formula uses the whole height here, since no scroll bar is set shown. The line it finds
    // does not exist, so the read fails with UIE_BAD_INDEX.
    EXPECT_EQ(GetTextBoxLine(panel, LOG, first + (seen()[0].data1 - top) * visible / height, &line),
              UIE_BAD_INDEX);
    EXPECT_THROW(user.click_text_box_line(panel, LOG, 40), ui::HeadlessError);
}

TEST_F(HeadlessTest, PopupsAreAnsweredFromTheScriptAndRecorded) {
    // Script entries are set up before the popups run and are answered in this order.
    user.expect_message("Error", "Directory already exists!");
    user.expect_generic("Modified Parameters", "Some parameters have been modified. Save now?",
                        ui::HeadlessFrontEnd::kEscape);
    user.expect_generic("Modified Parameters", "Some parameters have been modified. Save now?",
                        ui::HeadlessFrontEnd::kEnter);
    user.expect_dir_select("Choose directory", "/home/engineer/projects");
    user.expect_dir_select_cancel("Select Project Directory");

    EXPECT_EQ(MessagePopup("Error", "Directory already exists!"), 0);
    for (int expected : {1, 3})
        EXPECT_EQ(GenericMessagePopup("Modified Parameters",
                                      "Some parameters have been modified. Save now?", "Cancel",
                                      "Exit without saving", "Save & exit", nullptr,
                                      VAL_GENERIC_POPUP_NO_CTRL, VAL_GENERIC_POPUP_BTN3,
                                      VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1),
                  expected);
    std::string path = "untouched";
    EXPECT_EQ(DirSelectPopup("/home/engineer", "Choose directory", 1, 1, &path), 1);
    EXPECT_EQ(path, "/home/engineer/projects");
    path = "untouched";
    // A cancelled directory selection returns 0 and leaves the path untouched.
    EXPECT_EQ(DirSelectPopup("", "Select Project Directory", 1, 0, &path), 0);
    EXPECT_EQ(path, "untouched");
    // Passes only because all five script entries were used.
    user.check_script_done();

    // popups() keeps each shown popup in order, with its buttons, focus, answer, start folder and
    // whether making a directory was allowed.
    const auto& shown = user.popups();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].buttons,
              (std::vector<std::string>{"Cancel", "Exit without saving", "Save & exit"}));
    EXPECT_EQ(shown[1].focus_button, 3);
    EXPECT_EQ(shown[1].answer, 1);
    EXPECT_EQ(shown[3].start_folder, "/home/engineer");
    EXPECT_TRUE(shown[3].allow_make_dir);
    // The fourth DirSelectPopup argument sets allow_make_dir: 1 for the first call and 0 for the
    // second.
    EXPECT_FALSE(shown[4].allow_make_dir);
}

TEST_F(HeadlessTest, PopupTheScriptDoesNotExpectFails) {
    // With an empty script, any popup throws.
    EXPECT_THROW(MessagePopup("Warning", "Download failed"), ui::HeadlessError);
    user.expect_message("Warning", "Download failed");
    // A popup whose text differs from the next script entry throws as well.
    EXPECT_THROW(MessagePopup("Warning", "Compilation has failed."), ui::HeadlessError);
    user.expect_message("Warning", "Download failed");
    // Script entries are still left, so the final check throws.
    EXPECT_THROW(user.check_script_done(), ui::HeadlessError);
    // Both popups that ran are recorded even though each of them threw.
    EXPECT_EQ(user.popups().size(), 2u);
}

TEST_F(HeadlessTest, ScriptAnswerThatIsNoButtonFails) {
    // The script answers button 3, but the popup's third label is "" and gives no button, so the
    // answer is refused.
    user.expect_generic("t", "m", 3);
    EXPECT_THROW(GenericMessagePopup("t", "m", "Yes", "No", "", nullptr, 0, 1, 1, 2),
                 ui::HeadlessError);
}

TEST_F(HeadlessTest, MenuPickRunsTheMenuCallback) {
    const int bar = GetPanelMenuBar(panel);
    user.pick_menu_item(bar, kMenuNew);
    // The menu callback's call is recorded with the item where a control would go and the bar
    // handle in the first data field.
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, kMenuNew, 0, bar, 0}}));
}

TEST_F(HeadlessTest, UserCannotActWhileAPopupIsUp) {
    // The lambda runs while the popup is up. A click is refused there, but a timer tick is
    // accepted, so seen() ends with the tick alone.
    user.expect_message("Warning", "Download failed", [&] {
        EXPECT_THROW(user.click(panel, BUTTON), ui::HeadlessError);
        user.tick_timer(panel, TIMER); // a timer still ticks, and waits
    });
    MessagePopup("Warning", "Download failed");
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TIMER, EVENT_TIMER_TICK}}));
}

} // namespace
} // namespace uitest
