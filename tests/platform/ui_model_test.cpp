// The panel model without a front-end: panels, values, attributes, rings, tables, text
// boxes, graphs and what the observers are told.
#include "ui_fixture.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <sstream>
#include <variant>

namespace uitest {
namespace {

using ModelTest = UiTest;

// A second load of the same resource gets a new handle and its own copy of every value. Setting
// 7.25 on the first panel leaves the second at the resource default of 5.0.
TEST_F(ModelTest, LoadPanelMakesIndependentInstancesWithTheResourceDefaults) {
    const int second = LoadPanel(0, "test.uir", kTestPanel);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, panel);

    ASSERT_EQ(SetCtrlVal(panel, NUM_DBL, 7.25), 0);
    double d = 0;
    GetCtrlVal(second, NUM_DBL, &d);
    EXPECT_EQ(d, 5.0);
    int ring = -1;
    GetCtrlIndex(second, RING, &ring);
    EXPECT_EQ(ring, 1); // the first item of the default value 2
    std::string s;
    GetCtrlVal(second, STRING, &s);
    EXPECT_EQ(s, "abc");
    unsigned u = 0;
    GetCtrlVal(second, NUM_UINT, &u);
    EXPECT_EQ(u, 0x55555555u);
    int visible = 1;
    GetPanelAttribute(second, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0); // loaded hidden
    GetCtrlAttribute(second, HIDDEN, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    int colour = 0;
    GetCtrlAttribute(second, MSG, ATTR_TEXT_COLOR, &colour);
    EXPECT_EQ(colour, VAL_RED);
}

// Panel id 7 is not in the resource, and a parent handle is refused. After reset_user_interface no
// resource is loaded, so even a known panel fails to load.
TEST_F(ModelTest, LoadPanelFailsNegativeForUnknownPanelsAndWithoutResource) {
    EXPECT_LT(LoadPanel(0, "test.uir", 7), 0);
    EXPECT_LT(LoadPanel(panel, "test.uir", kTestPanel), 0); // no child panels
    ui::reset_user_interface();
    EXPECT_LT(LoadPanel(0, "test.uir", kTestPanel), 0);
}

TEST_F(ModelTest, RestoredModelIsTheSavedOneWithItsHandles) {
    InsertTextBoxLine(panel, LOG, -1, "kept");
    // The snapshot holds every panel's values, text box lines, menu dims and visibility, and also
    // the count used for the next handle.
    const ui::ModelState saved = ui::save_model();
    const int hidden_panel = LoadPanel(0, "test.uir", kOtherPanel);

    SetCtrlVal(panel, NUM_DBL, 7.25);
    SetCtrlVal(panel, STRING, std::string("changed"));
    InsertTextBoxLine(panel, LOG, -1, "dropped");
    SetMenuBarAttribute(GetPanelMenuBar(panel), kMenuNew, ATTR_DIMMED, 1);
    HidePanel(panel);
    // Undoes every change made since save_model, including the hide and the extra line. It also
    // drops the panel loaded after the save.
    ui::restore_user_interface(saved);

    double d = 0;
    GetCtrlVal(panel, NUM_DBL, &d);
    EXPECT_EQ(d, 5.0);
    std::string s;
    GetCtrlVal(panel, STRING, &s);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(state(LOG).lines, std::vector<std::string>{"kept"});
    int dimmed = 1;
    GetMenuBarAttribute(GetPanelMenuBar(panel), kMenuNew, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
    int visible = 0;
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(ui::find_panel(hidden_panel), nullptr) << "loaded after the save";
    // The handle count is restored too, so loading the same panel again reuses the dropped panel's
    // handle.
    EXPECT_EQ(LoadPanel(0, "test.uir", kOtherPanel), hidden_panel) << "handles count on as saved";

    // Onto no panels at all, the saved panels come back whole, definitions included.
    ui::reset_user_interface();
    // Nothing is loaded after the reset, so the panels are rebuilt from the saved definitions
    // alone, ring items and constants included.
    ui::restore_user_interface(saved);
    std::string text;
    // On a text box, GetCtrlVal returns the lines as one text. The single saved line reads back as
    // "kept".
    EXPECT_EQ(GetCtrlVal(panel, LOG, &text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(state(RING).def.items.size(), 4u);
    EXPECT_EQ(state(STRING).def.constant, "TESTPNL_STRING");
}

// Every value of a control that the operations change, as text.
std::string values_of(const ui::ControlValues& c) {
    // hexfloat prints each double exactly, so two values that differ only in the last bit give
    // different texts.
    std::ostringstream out;
    out << std::hexfloat << static_cast<int>(c.type) << ' ' << c.number << " [" << c.text << "] "
        << c.selected;
    for (const uir::Item& item : c.items)
        out << " item[" << item.label << ' ' << item.value << ']';
    for (const std::string& line : c.lines)
        out << " line[" << line << ']';
    const ui::Rect& g = c.geometry;
    out << " [" << c.label << "] " << c.dimmed << c.visible << c.hot << ' ' << c.text_color
        << " range " << c.check_range << ' ' << c.min << ' ' << c.max << " at " << g.top << ' '
        << g.left << ' ' << g.width << ' ' << g.height << " timer " << c.enabled << ' '
        << c.interval << " scroll " << c.first_visible_line << ' ' << c.hscroll_bar << ' '
        << c.scroll_bar_size;
    // One "row" group per table row, with each cell's type, number, text, background colour and
    // hot flag.
    for (const auto& row : c.rows) {
        out << " row";
        for (const ui::Cell& cell : row)
            out << " [" << static_cast<int>(cell.type) << ' ' << cell.number << ' ' << cell.text
                << ' ' << cell.bg_color << ' ' << cell.hot << ']';
    }
    for (const int width : c.column_widths)
        out << " width " << width;
    for (const int item : c.hidden_menu_items)
        out << " hidden " << item;
    for (const ui::Plot& plot : c.plots) {
        out << " plot " << plot.handle;
        // Pairs are printed only up to the shorter of x and y.
        for (std::size_t i = 0; i < plot.x.size() && i < plot.y.size(); ++i)
            out << " (" << plot.x[i] << ' ' << plot.y[i] << ')';
        out << ' ' << plot.color << ' ' << plot.plot_style << ' ' << plot.point_style << ' '
            << plot.line_style << ' ' << plot.y_axis;
    }
    out << " next " << c.next_plot << " refresh " << c.auto_refresh;
    return out.str();
}

// The values of every loaded panel, control and menu item, one text each.
std::vector<std::string> model_values() {
    std::vector<std::string> values;
    // Walks the handles from 1 and stops at the first one that finds no panel. It therefore covers
    // the loaded panels only while their handles run on without a gap.
    for (int handle = 1; const ui::PanelState* p = ui::find_panel(handle); ++handle) {
        values.push_back(p->constant + " [" + p->title + "] " + std::to_string(p->visible) + ' ' +
                         std::to_string(p->active_control));
        for (const ui::ControlState& c : p->controls)
            values.push_back(c.def.constant + ' ' + values_of(c));
        // Menu item lines are added only when find_menu_bar finds the panel's bar.
        if (const ui::MenuBarState* bar = ui::find_menu_bar(p->menu_bar))
            for (const ui::MenuState& menu : bar->menus)
                for (const ui::MenuItemState& item : menu.items)
                    values.push_back(item.label + ' ' + std::to_string(item.dimmed));
    }
    return values;
}

// Sets every value that the operations change, of every control of every loaded panel, to
// one that differs from the resource default and from that of any other step.
void change_every_value(int step) {
    // EXPECT rather than ASSERT, so one refused setter is reported and every other value is still
    // changed.
    const auto ok = [](int status) { EXPECT_EQ(status, 0); };
    const std::string tag = std::to_string(step);
    for (int handle = 1; const ui::PanelState* p = ui::find_panel(handle); ++handle) {
        ok(SetPanelAttribute(handle, ATTR_TITLE, "title " + tag));
        // Odd steps hide and even steps show. Steps 1 and 2 therefore differ in every on/off
        // value, here and below.
        ok(step % 2 ? HidePanel(handle) : DisplayPanel(handle));
        // Assumes control ids run from 1. With more than two controls, step 1 activates id 2 and
        // step 2 activates id 3.
        ok(SetActiveCtrl(handle, 1 + step % static_cast<int>(p->controls.size())));
        if (p->menu_bar) ok(SetMenuBarAttribute(p->menu_bar, kMenuNew, ATTR_DIMMED, step % 2));
        for (const ui::ControlState& c : p->controls) {
            const int id = c.def.id;
            ok(SetCtrlAttribute(handle, id, ATTR_LABEL_TEXT, "label " + tag));
            ok(SetCtrlAttribute(handle, id, ATTR_DIMMED, step % 2));
            ok(SetCtrlAttribute(handle, id, ATTR_VISIBLE, 1 - step % 2));
            // Step 1 gives 0x10 and step 2 gives 0x20, neither of them the red MSG loads with.
            ok(SetCtrlAttribute(handle, id, ATTR_TEXT_COLOR, 0x10 * step));
            ok(SetCtrlAttribute(handle, id, ATTR_CTRL_MODE, step % 2 ? VAL_INDICATOR : VAL_HOT));
            ok(SetCtrlAttribute(handle, id, ATTR_TOP, 10 * step));
            ok(SetCtrlAttribute(handle, id, ATTR_LEFT, 20 * step));
            ok(SetCtrlAttribute(handle, id, ATTR_WIDTH, 100 + step));
            ok(SetCtrlAttribute(handle, id, ATTR_HEIGHT, 50 + step));
            // Every uir::Kind has a case, so each kind also has its own values changed. Button,
            // Picture and Decoration have only the common attributes above.
            switch (c.def.kind) {
            case uir::Kind::Numeric:
                ok(SetCtrlAttribute(handle, id, ATTR_MIN_VALUE, -step));
                ok(SetCtrlAttribute(handle, id, ATTR_MAX_VALUE, 100 + step));
                ok(SetCtrlAttribute(handle, id, ATTR_CHECK_RANGE, step % 2));
                // 2.0 + step lies between -step and 100 + step, so a checked range leaves it
                // unchanged.
                ok(SetCtrlVal(handle, id, 2.0 + step));
                break;
            case uir::Kind::Ring:
                // The item is inserted first, because a ring refuses to select a value it does not
                // list.
                ok(InsertListItem(handle, id, -1, "item " + tag, 10 + step));
                ok(SetCtrlVal(handle, id, 10 + step));
                break;
            case uir::Kind::CheckBox:
            case uir::Kind::Led:
                ok(SetCtrlVal(handle, id, 1 - step % 2));
                break;
            case uir::Kind::String:
            case uir::Kind::TextMsg:
                ok(SetCtrlVal(handle, id, "text " + tag));
                break;
            case uir::Kind::TextBox:
                // A text with a line break, followed by a scroll, a bar flag and a bar size, so
                // each text box field differs between steps.
                ok(InsertTextBoxLine(handle, id, -1, "line " + tag + "\nnext " + tag));
                ok(SetCtrlAttribute(handle, id, ATTR_FIRST_VISIBLE_LINE, step));
                ok(SetCtrlAttribute(handle, id, ATTR_HSCROLL_BAR_VISIBLE, step % 2));
                ok(SetCtrlAttribute(handle, id, ATTR_SCROLL_BAR_SIZE, 10 + step));
                break;
            case uir::Kind::Table:
                // Step 1 adds one row and step 2 adds two. Row 1 then gets an int, a double and a
                // text cell, plus a colour and a mode.
                ok(InsertTableRows(handle, id, -1, step));
                ok(SetTableCellVal(handle, id, MakePoint(1, 1), step));
                ok(SetTableCellVal(handle, id, MakePoint(2, 1), 0.5 + step));
                ok(SetTableCellVal(handle, id, MakePoint(3, 1), "cell " + tag));
                ok(SetTableCellAttribute(handle, id, MakePoint(1, 1), ATTR_TEXT_BGCOLOR, step));
                ok(SetTableCellAttribute(handle, id, MakePoint(2, 1), ATTR_CELL_MODE,
                                         step % 2 ? VAL_INDICATOR : VAL_HOT));
                ok(HideBuiltInCtrlMenuItem(handle, id, step));
                break;
            case uir::Kind::Graph: {
                ok(SetCtrlAttribute(handle, id, ATTR_REFRESH_GRAPH, step % 2));
                const double x[] = {1.0 * step, 2.0 * step};
                const double y[] = {-1.0 * step, 0.5};
                // Every step adds a new plot with its own data and colour. The returned handle
                // must be positive before its y axis is set.
                const int plot = PlotXY(handle, id, x, y, 2, VAL_CONNECTED_POINTS, VAL_SOLID_CIRCLE,
                                        VAL_DOT, 0x100 * step);
                EXPECT_GT(plot, 0);
                ok(SetPlotAttribute(handle, id, plot, ATTR_PLOT_YAXIS,
                                    step % 2 ? VAL_RIGHT_YAXIS : VAL_LEFT_YAXIS));
                break;
            }
            case uir::Kind::Timer:
                ok(SetCtrlAttribute(handle, id, ATTR_ENABLED, 1 - step % 2));
                // 0.25 for step 1 and 0.5 for step 2.
                ok(SetCtrlAttribute(handle, id, ATTR_INTERVAL, 0.25 * step));
                break;
            case uir::Kind::Button:
            case uir::Kind::Picture:
            case uir::Kind::Decoration:
                break;
            }
        }
    }
}

// Onto the panels that were saved, as the state-file loop restores them: every value of every
// control, whatever its kind, comes back.
TEST_F(ModelTest, RestoreOntoTheSavedPanelsPutsBackEveryValue) {
    // A second panel, which has no menu bar, makes the restore cover more than one panel and the
    // no-bar case.
    ASSERT_GT(LoadPanel(0, "test.uir", kOtherPanel), 0);
    // The step 1 values are saved and then overwritten by step 2 values that differ in every
    // field. Any field that the restore misses shows up as a line that differs.
    change_every_value(1);
    const std::vector<std::string> saved_values = model_values();
    const ui::ModelState saved = ui::save_model();
    change_every_value(2);
    ui::restore_user_interface(saved);
    const std::vector<std::string> restored = model_values();
    // The counts are compared first so the loop below never reads past either list.
    ASSERT_EQ(restored.size(), saved_values.size());
    for (std::size_t i = 0; i < restored.size(); ++i)
        EXPECT_EQ(restored[i], saved_values[i]);
}

// A value written in one type and read in another.
using Number = std::variant<int, unsigned int, unsigned char, signed char, double>;

// One conversion case. written chooses the SetCtrlVal overload, and read chooses both the
// GetCtrlVal overload and the expected result.
struct ValueCase {
    const char* what;
    int control;
    Number written;
    Number read; // the type and value expected back
};

class ValueTest : public UiTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, ReadsBackAsCppConverts) {
    const ValueCase& c = GetParam();
    // visit calls SetCtrlVal with whichever alternative written holds, so each C++ type goes
    // through its own overload.
    ASSERT_EQ(std::visit([&](auto v) { return SetCtrlVal(panel, c.control, v); }, c.written), 0);
    std::visit(
        [&](auto expected) {
            // got has the expected alternative's type, which selects the matching GetCtrlVal
            // overload. It starts value-initialised, so a read that writes nothing cannot pass.
            decltype(expected) got{};
            ASSERT_EQ(GetCtrlVal(panel, c.control, &got), 0);
            EXPECT_EQ(got, expected);
        },
        c.read);
}

// Examples: 7.9 read as int gives 7, and 0xFFFFFFFF read as int gives -1. 300 into unsigned char
// wraps to 44 (300 - 256), and 166 into signed char gives -90 (166 - 256). -90 read as unsigned
// char gives 166. 1e20 saturates at INT_MAX, and NaN gives 0.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ValueTest,
    ::testing::Values(ValueCase{"double exact", NUM_DBL, 0.1 + 0.2 + 3.0, 0.1 + 0.2 + 3.0},
                      ValueCase{"double read as int truncates", NUM_DBL, 7.9, 7},
                      ValueCase{"hex int holds an unsigned pattern", NUM_INT, 0xFFFFFFFFu,
                                0xFFFFFFFFu},
                      ValueCase{"the same pattern read as int", NUM_INT, 0xFFFFFFFFu, -1},
                      ValueCase{"int beyond the range, unchecked", NUM_INT, 1000, 1000},
                      ValueCase{"huge double into int saturates", NUM_INT, 1e20, INT_MAX},
                      ValueCase{"NaN into int is 0", NUM_INT, std::nan(""), 0},
                      ValueCase{"unsigned char exact", NUM_UCHAR, static_cast<unsigned char>(255),
                                static_cast<unsigned char>(255)},
                      ValueCase{"int into unsigned char wraps", NUM_UCHAR, 300, 44},
                      ValueCase{"signed char exact", NUM_SCHAR, static_cast<signed char>(-90),
                                static_cast<signed char>(-90)},
                      ValueCase{"166 into signed char is -90", NUM_SCHAR, 166, -90},
                      ValueCase{"signed char read as unsigned char", NUM_SCHAR, -90,
                                static_cast<unsigned char>(166)},
                      ValueCase{"unsigned int exact", NUM_UINT, 0xFFFFFFFFu, 0xFFFFFFFFu},
                      ValueCase{"unsigned int read as double", NUM_UINT, 0x55555555u, 1431655765.0},
                      ValueCase{"box holds 1 for any nonzero", BOX, 5, 1},
                      ValueCase{"box of a fraction", BOX, 0.5, 1},
                      ValueCase{"box of a negative", BOX, -1, 1}, ValueCase{"box of 0", BOX, 0, 0},
                      ValueCase{"LED holds 1 for any nonzero", LED, 255u, 1},
                      ValueCase{"ring selects by value", RING, 7, 7},
                      ValueCase{"ring of a double value", RING, 2.0, 2}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "double read as int
        // truncates" becomes "double_read_as_int_truncates".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(ModelTest, TextValuesReadBackExactlyAndDoNotMixWithNumbers) {
    // Each text control must round-trip an empty text, one character, and several lines with an
    // empty middle line and a trailing line break.
    for (int control : {STRING, MSG, LOG}) {
        for (const std::string text : {"", "x", "line one\n\nline three\n"}) {
            ASSERT_EQ(SetCtrlVal(panel, control, text), 0);
            std::string got = "unchanged";
            ASSERT_EQ(GetCtrlVal(panel, control, &got), 0);
            EXPECT_EQ(got, text) << control;
        }
    }
    int lines = 0;
    GetNumTextBoxLines(panel, LOG, &lines);
    // After the last text, LOG holds "line one", "", "line three" and "". The trailing break
    // counts as a final empty line, giving 4.
    EXPECT_EQ(lines, 4);

    int i = 0;
    std::string s;
    // Text controls refuse numbers both ways and numeric controls refuse text. A button has no
    // value. A bad control id and a bad panel handle report their own codes.
    EXPECT_EQ(GetCtrlVal(panel, STRING, &i), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel, STRING, 3), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetCtrlVal(panel, NUM_INT, &s), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel, NUM_INT, "3"), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetCtrlVal(panel, BUTTON, &i), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetCtrlVal(panel, 99, &i), UIE_BAD_CONTROL);
    EXPECT_EQ(GetCtrlVal(panel + 10, NUM_INT, &i), UIE_BAD_PANEL);
}

// One control at a time, or the whole panel at once.
TEST_F(ModelTest, DefaultCtrlAndDefaultPanelPutBackTheValuesOfTheLoadedPanel) {
    // The same changes are undone twice, first control by control and then with DefaultPanel, so
    // both paths must give the same result.
    for (const bool whole_panel : {false, true}) {
        SCOPED_TRACE(whole_panel ? "DefaultPanel" : "DefaultCtrl");
        ASSERT_EQ(SetCtrlVal(panel, NUM_DBL, 2.0), 0);
        ASSERT_EQ(SetCtrlVal(panel, RING, 7), 0);
        for (int control : {STRING, MSG, LOG})
            ASSERT_EQ(SetCtrlVal(panel, control, "changed\ntwice"), 0);
        // Text colour is an attribute rather than a value, so it must survive the reset as
        // VAL_BLUE.
        SetCtrlAttribute(panel, MSG, ATTR_TEXT_COLOR, VAL_BLUE);
        if (whole_panel) {
            EXPECT_EQ(DefaultPanel(panel), 0);
        } else {
            for (int control : {NUM_DBL, RING, STRING, MSG, LOG})
                EXPECT_EQ(DefaultCtrl(panel, control), 0) << control;
        }

        double d = 0;
        int index = -1;
        GetCtrlVal(panel, NUM_DBL, &d);
        GetCtrlIndex(panel, RING, &index);
        EXPECT_EQ(d, 5.0);
        EXPECT_EQ(index, 1); // the first item of the default value 2
        EXPECT_EQ(state(STRING).text, "abc");
        EXPECT_EQ(state(MSG).text, "hello");
        EXPECT_EQ(state(MSG).text_color, VAL_BLUE);
        // LOG's default is no lines at all, not one empty line.
        EXPECT_TRUE(state(LOG).lines.empty());
    }
    EXPECT_EQ(DefaultCtrl(panel, 99), UIE_BAD_CONTROL);
    EXPECT_EQ(DefaultPanel(panel + 10), UIE_BAD_PANEL);
}

struct RangeCase {
    bool check;
    double written;
    double expected;
};

class RangeTest : public UiTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, CheckedRangeCoercesAndUncheckedKeeps) {
    const RangeCase& c = GetParam();
    ASSERT_EQ(SetCtrlAttribute(panel, NUM_DBL, ATTR_CHECK_RANGE, c.check ? 1 : 0), 0);
    ASSERT_EQ(SetCtrlVal(panel, NUM_DBL, c.written), 0);
    double got = 0;
    GetCtrlVal(panel, NUM_DBL, &got);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Range1To10, RangeTest,
                         ::testing::Values(RangeCase{true, 0.5, 1.0}, RangeCase{true, 11.0, 10.0},
                                           RangeCase{true, 9.999, 9.999},
                                           RangeCase{false, 0.5, 0.5}, RangeCase{false, 1e9, 1e9}));

// A count held as the control holds a typed number: in its type without wrapping, and in its
// range while the control checks it; any other control leaves it.
TEST_F(ModelTest, HeldInRangeIsWhatATypedCountBecomes) {
    // held_in_range clamps a count into what the control could hold. NUM_DBL checks 1 to 10, so 0
    // becomes 1 and 300 becomes 10. NUM_UCHAR clamps 300 to 255 instead of wrapping it to 44.
    // NUM_INT, RING, BOX and the unknown id 99 pass the count through.
    const struct {
        int control;
        int v, held;
    } cases[] = {
        {NUM_DBL, 0, 1},       {NUM_DBL, 7, 7},    {NUM_DBL, 300, 10},    {NUM_INT, 300, 300},
        {NUM_UCHAR, 300, 255}, {NUM_UCHAR, -1, 0}, {NUM_SCHAR, 300, 127}, {RING, 5, 5},
        {BOX, 9, 9},           {99, 9, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::held_in_range(panel, c.control, c.v), c.held) << c.control << " " << c.v;
}

TEST_F(ModelTest, ChangedRangeAppliesToTheNextWrite) {
    // Raising the maximum to 20 lets 15.0 be held.
    SetCtrlAttribute(panel, NUM_DBL, ATTR_MAX_VALUE, 20);
    SetCtrlVal(panel, NUM_DBL, 15.0);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_MAX_VALUE, 12.5);
    double got = 0;
    GetCtrlVal(panel, NUM_DBL, &got);
    // Lowering the maximum later does not rewrite the value already held.
    EXPECT_EQ(got, 15.0);
    SetCtrlVal(panel, NUM_DBL, 15.0);
    GetCtrlVal(panel, NUM_DBL, &got);
    // The next write is clamped to the new maximum of 12.5.
    EXPECT_EQ(got, 12.5);
}

TEST_F(ModelTest, RingRefusesUnlistedValuesAndKeepsItsSelection) {
    ASSERT_EQ(SetCtrlVal(panel, RING, 7), 0);
    // The refused value leaves the earlier selection, index 3 with value 7, in place.
    EXPECT_EQ(SetCtrlVal(panel, RING, 5), UIE_NOT_IN_LIST);
    int index = -1;
    int value = -1;
    GetCtrlIndex(panel, RING, &index);
    GetCtrlVal(panel, RING, &value);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(value, 7);

    ASSERT_EQ(SetCtrlVal(panel, RING, 2), 0);
    GetCtrlIndex(panel, RING, &index);
    // Value 2 is listed twice, and selecting by value picks the first match.
    EXPECT_EQ(index, 1); // the first of the two items of value 2
    GetIndexFromValue(panel, RING, &index, 7);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(GetIndexFromValue(panel, RING, &index, 9), UIE_NOT_IN_LIST);
}

TEST_F(ModelTest, RingItemsInsertAndDeleteAroundTheSelection) {
    SetCtrlIndex(panel, RING, 2); // "C"
    // The selection follows its item. "C" moves from index 2 to 3 when an item goes in at index 0.
    ASSERT_EQ(InsertListItem(panel, RING, 0, "MSK", 7), 0);
    ASSERT_EQ(InsertListItem(panel, RING, -1, "AFSK", 12), 0);
    // After the two inserts the ring has 6 items, so index 9 is past the end and is refused.
    EXPECT_EQ(InsertListItem(panel, RING, 9, "far", 1), UIE_BAD_INDEX);
    int index = -1;
    int count = 0;
    GetCtrlIndex(panel, RING, &index);
    GetNumListItems(panel, RING, &count);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, 6);
    std::string label;
    int value = 0;
    GetLabelFromIndex(panel, RING, 0, &label);
    GetValueFromIndex(panel, RING, 5, &value);
    EXPECT_EQ(label, "MSK");
    EXPECT_EQ(value, 12);
    EXPECT_EQ(GetLabelFromIndex(panel, RING, 6, &label), UIE_BAD_INDEX);

    // A count of -1 deletes from index 0 to the end, which leaves the ring empty.
    ASSERT_EQ(DeleteListItem(panel, RING, 0, -1), 0);
    GetNumListItems(panel, RING, &count);
    EXPECT_EQ(count, 0);
    value = 42;
    // An empty ring has no value. The read fails and leaves the output at 42.
    EXPECT_EQ(GetCtrlVal(panel, RING, &value), UIE_EMPTY_RING);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(SetCtrlVal(panel, RING, 0), UIE_NOT_IN_LIST);

    InsertListItem(panel, RING, -1, "SDCC", 0);
    InsertListItem(panel, RING, -1, "IAR", 1);
    GetCtrlVal(panel, RING, &value);
    // The first item added to an empty ring becomes the selection.
    EXPECT_EQ(value, 0); // the first item of an empty ring is selected
    SetCtrlVal(panel, RING, 1);
    // Deleting the selected last item moves the selection back to index 0.
    DeleteListItem(panel, RING, 1, 1);
    GetCtrlIndex(panel, RING, &index);
    EXPECT_EQ(index, 0);
    // Only one item is left, so deleting two from index 0 is refused.
    EXPECT_EQ(DeleteListItem(panel, RING, 0, 2), UIE_BAD_INDEX);
}

TEST_F(ModelTest, AttributesReadBackAndBelongToTheirKinds) {
    SetCtrlAttribute(panel, BUTTON, ATTR_LABEL_TEXT, "Compile & Download MASTER");
    SetCtrlAttribute(panel, NUM_DBL, ATTR_TEXT_COLOR, VAL_RED);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_DIMMED, 1);
    SetCtrlAttribute(panel, SHOW, ATTR_CTRL_MODE, VAL_HOT);
    SetCtrlAttribute(panel, TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(panel, TIMER, ATTR_INTERVAL, 0.25);
    std::string label;
    int color = 0, dimmed = 0, mode = 0, enabled = 1;
    double interval = 0;
    GetCtrlAttribute(panel, BUTTON, ATTR_LABEL_TEXT, &label);
    GetCtrlAttribute(panel, NUM_DBL, ATTR_TEXT_COLOR, &color);
    GetCtrlAttribute(panel, NUM_DBL, ATTR_DIMMED, &dimmed);
    GetCtrlAttribute(panel, SHOW, ATTR_CTRL_MODE, &mode);
    GetCtrlAttribute(panel, TIMER, ATTR_ENABLED, &enabled);
    GetCtrlAttribute(panel, TIMER, ATTR_INTERVAL, &interval);
    EXPECT_EQ(label, "Compile & Download MASTER");
    // VAL_RED reads back as the number 0xFF0000.
    EXPECT_EQ(color, 0xFF0000);
    EXPECT_EQ(dimmed, 1);
    EXPECT_EQ(mode, VAL_HOT);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(interval, 0.25);
    double value = 0;
    GetCtrlVal(panel, NUM_DBL, &value);
    EXPECT_EQ(value, 5.0); // dimmed keeps the value

    // Each attribute belongs to its kinds. ATTR_ENABLED is a timer's, and ATTR_CHECK_RANGE is not.
    // ATTR_TOTAL_LINES can be read but not set. A value of the wrong type gives UIE_TYPE_MISMATCH,
    // and an unknown mode gives UIE_BAD_ARGUMENT.
    EXPECT_EQ(SetCtrlAttribute(panel, NUM_DBL, ATTR_ENABLED, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, TIMER, ATTR_CHECK_RANGE, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, LOG, ATTR_TOTAL_LINES, 3), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, BUTTON, ATTR_LABEL_TEXT, 3), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlAttribute(panel, BUTTON, ATTR_DIMMED, "1"), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlAttribute(panel, BUTTON, ATTR_CTRL_MODE, 7), UIE_BAD_ARGUMENT);
}

TEST_F(ModelTest, PanelTitleVisibilityFocusAndMenuItems) {
    SetPanelAttribute(panel, ATTR_TITLE, "QM-WaveLore v2.6c");
    std::string title;
    GetPanelAttribute(panel, ATTR_TITLE, &title);
    EXPECT_EQ(title, "QM-WaveLore v2.6c");
    int visible = 0;
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    // This panel starts visible, unlike a freshly loaded one.
    EXPECT_EQ(visible, 1);
    HidePanel(panel);
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(SetActiveCtrl(panel, STRING), 0);
    int active = 0;
    GetActiveCtrl(panel, &active);
    EXPECT_EQ(active, STRING);
    EXPECT_EQ(SetActiveCtrl(panel, 99), UIE_BAD_CONTROL);

    const int bar = GetPanelMenuBar(panel);
    EXPECT_GT(bar, 0);
    // kOtherPanel has no menu bar, so its bar handle is 0.
    EXPECT_EQ(GetPanelMenuBar(LoadPanel(0, "test.uir", kOtherPanel)), 0);
    int dimmed = 0;
    GetMenuBarAttribute(bar, kMenuClose, ATTR_DIMMED, &dimmed);
    // kMenuClose loads dimmed, and each item's dim flag is kept apart from the others.
    EXPECT_EQ(dimmed, 1);
    SetMenuBarAttribute(bar, kMenuClose, ATTR_DIMMED, 0);
    SetMenuBarAttribute(bar, kMenuNew, ATTR_DIMMED, 1);
    GetMenuBarAttribute(bar, kMenuClose, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
    GetMenuBarAttribute(bar, kMenuNew, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    // Item 9 is on no menu, so the call fails with UIE_BAD_MENU.
    EXPECT_EQ(SetMenuBarAttribute(bar, 9, ATTR_DIMMED, 1), UIE_BAD_MENU);
}

TEST_F(ModelTest, TextBoxLinesInsertReadAndScroll) {
    // The break splits "one\ntwo" into two lines. The appended and front-inserted lines then give
    // zero, one, two, three.
    ResetTextBox(panel, LOG, "one\ntwo");
    InsertTextBoxLine(panel, LOG, -1, "three");
    InsertTextBoxLine(panel, LOG, 0, "zero");
    // Only indexes 0 to 4, or -1 to append, are valid here, so 9 is refused.
    EXPECT_EQ(InsertTextBoxLine(panel, LOG, 9, "far"), UIE_BAD_INDEX);
    std::string line;
    GetTextBoxLine(panel, LOG, 3, &line);
    EXPECT_EQ(line, "three");
    EXPECT_EQ(GetTextBoxLine(panel, LOG, 4, &line), UIE_BAD_INDEX);
    int total = 0;
    GetCtrlAttribute(panel, LOG, ATTR_TOTAL_LINES, &total);
    EXPECT_EQ(total, 4);

    int first = 0;
    SetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, 10);
    GetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
    // 10 is clamped to 3, the last line's index.
    EXPECT_EQ(first, 3);
    ResetTextBox(panel, LOG, "");
    GetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
    // Emptying the box brings the first visible line back to 0.
    EXPECT_EQ(first, 0);
}

// One text box placement: its top and height, whether the horizontal bar shows and how wide it is,
// and the first line it scrolls to.
struct BoxGeometry {
    int top;
    int height;
    bool scroll_bar;
    int bar_size;
    int first;
};

class LineFromPositionTest : public UiTest, public ::testing::WithParamInterface<BoxGeometry> {};

// The panels find the clicked line as first + (y - top) * visible / h, h being the height
// less a shown horizontal scroll bar; every visible line must come back from its position.
TEST_P(LineFromPositionTest, EveryVisibleLineComesBackFromItsPosition) {
    // Forty lines, so every geometry has more lines than it shows.
    const BoxGeometry& g = GetParam();
    for (int i = 0; i < 40; ++i)
        InsertTextBoxLine(panel, LOG, -1, "R: " + std::to_string(i));
    SetCtrlAttribute(panel, LOG, ATTR_TOP, g.top);
    SetCtrlAttribute(panel, LOG, ATTR_HEIGHT, g.height);
    SetCtrlAttribute(panel, LOG, ATTR_HSCROLL_BAR_VISIBLE, g.scroll_bar ? 1 : 0);
    SetCtrlAttribute(panel, LOG, ATTR_SCROLL_BAR_SIZE, g.bar_size);
    SetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, g.first);
    int first = 0, visible = 0, top = 0, height = 0, bar = 0, size = 0;
    // The attributes are read back rather than taken from g, so that any clamping by the model is
    // tested too.
    GetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
    GetCtrlAttribute(panel, LOG, ATTR_VISIBLE_LINES, &visible);
    GetCtrlAttribute(panel, LOG, ATTR_TOP, &top);
    GetCtrlAttribute(panel, LOG, ATTR_HEIGHT, &height);
    GetCtrlAttribute(panel, LOG, ATTR_HSCROLL_BAR_VISIBLE, &bar);
    GetCtrlAttribute(panel, LOG, ATTR_SCROLL_BAR_SIZE, &size);
    // In the second case h is 101 - 17 = 84. A bar that is set but not shown takes nothing off the
    // height.
    const int h = height - (bar ? size : 0);
    // A box showing no lines would leave the loop empty and pass without checking anything.
    ASSERT_GT(visible, 0);
    for (int line = first; line < first + visible; ++line) {
        const int y = ui::text_box_line_y(state(LOG), line);
        ASSERT_GE(y, top);
        // Integer division maps a band of y values to each line, and the y from text_box_line_y
        // must fall inside its own line's band.
        EXPECT_EQ(first + (y - top) * visible / h, line) << "y " << y;
    }
    // The line just past the visible ones has no y and gives -1.
    EXPECT_EQ(ui::text_box_line_y(state(LOG), first + visible), -1);
}

INSTANTIATE_TEST_SUITE_P(Geometries, LineFromPositionTest,
                         ::testing::Values(BoxGeometry{200, 160, false, 16, 0},
                                           BoxGeometry{37, 101, true, 17, 5},
                                           BoxGeometry{0, 16, false, 16, 39},
                                           BoxGeometry{500, 333, true, 20, 12}));

TEST_F(ModelTest, TableCellsKeepTheirTypesColoursAndModes) {
    // Deleting from row 1 to the end leaves no rows, whatever the table held before.
    EXPECT_EQ(DeleteTableRows(panel, TABLE, 1, -1), 0); // an empty table
    InsertTableRows(panel, TABLE, -1, 2);
    // This row goes in at position 1, ahead of the two appended rows, giving 3 rows.
    InsertTableRows(panel, TABLE, 1, 1);
    int rows = 0;
    GetNumTableRows(panel, TABLE, &rows);
    EXPECT_EQ(rows, 3);

    // MakePoint takes the column before the row. Each cell keeps the type of the value written to
    // it: text in column 1, int in column 4, double in column 3.
    SetTableCellVal(panel, TABLE, MakePoint(1, 2), "PLLLOOP_(TX)");
    SetTableCellVal(panel, TABLE, MakePoint(4, 2), 300);
    SetTableCellVal(panel, TABLE, MakePoint(3, 2), 2.5);
    std::string text;
    int number = 0;
    double real = 0;
    GetTableCellVal(panel, TABLE, MakePoint(1, 2), &text);
    GetTableCellVal(panel, TABLE, MakePoint(4, 2), &number);
    GetTableCellVal(panel, TABLE, MakePoint(3, 2), &real);
    EXPECT_EQ(text, "PLLLOOP_(TX)");
    EXPECT_EQ(number, 300);
    EXPECT_EQ(real, 2.5);
    // A text cell does not read as a number.
    EXPECT_EQ(GetTableCellVal(panel, TABLE, MakePoint(1, 2), &number), UIE_TYPE_MISMATCH);
    GetTableCellVal(panel, TABLE, MakePoint(2, 3), &number);
    // Row 3, column 2 was never written, so it still reads 0.
    EXPECT_EQ(number, 0); // fresh
    // The table has 4 columns and, now, 3 rows, so column 5 and row 4 are refused.
    EXPECT_EQ(SetTableCellVal(panel, TABLE, MakePoint(5, 1), 1), UIE_BAD_INDEX);
    EXPECT_EQ(SetTableCellVal(panel, TABLE, MakePoint(1, 4), 1), UIE_BAD_INDEX);

    int colour = 0, mode = -1;
    GetTableCellAttribute(panel, TABLE, MakePoint(4, 1), ATTR_TEXT_BGCOLOR, &colour);
    EXPECT_EQ(colour, VAL_WHITE);
    SetTableCellAttribute(panel, TABLE, MakePoint(4, 1), ATTR_TEXT_BGCOLOR, VAL_YELLOW);
    GetTableCellAttribute(panel, TABLE, MakePoint(4, 1), ATTR_TEXT_BGCOLOR, &colour);
    EXPECT_EQ(colour, VAL_YELLOW);
    GetTableCellAttribute(panel, TABLE, MakePoint(3, 1), ATTR_CELL_MODE, &mode);
    // Fresh cells are white, column 3 loads as an indicator and column 4 loads as hot.
    EXPECT_EQ(mode, VAL_INDICATOR);
    GetTableCellAttribute(panel, TABLE, MakePoint(4, 1), ATTR_CELL_MODE, &mode);
    EXPECT_EQ(mode, VAL_HOT);

    // Row 1 was inserted before the two others, so row 2 is the first appended row.
    DeleteTableRows(panel, TABLE, 2, 1);
    // Deleting row 2 moves the old row 3 up. Its column 4 was never set, so the 300 is gone.
    GetTableCellVal(panel, TABLE, MakePoint(4, 2), &number);
    EXPECT_EQ(number, 0);
    // Only one row remains from row 2 onward, so deleting two is refused.
    EXPECT_EQ(DeleteTableRows(panel, TABLE, 2, 2), UIE_BAD_INDEX);
    DeleteTableRows(panel, TABLE, 1, -1);
    GetNumTableRows(panel, TABLE, &rows);
    EXPECT_EQ(rows, 0);
}

// Refilling reuses the rows that stay; none of their old values, colours or modes may remain.
TEST_F(ModelTest, TableContentsReplaceEveryRowWithFreshCells) {
    // Each cell is filled with "old", yellow and the opposite of its loaded mode, so any leftover
    // would fail the checks below.
    InsertTableRows(panel, TABLE, -1, 3);
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 4; ++column) {
            SetTableCellVal(panel, TABLE, MakePoint(column, row), "old");
            SetTableCellAttribute(panel, TABLE, MakePoint(column, row), ATTR_TEXT_BGCOLOR,
                                  VAL_YELLOW);
            SetTableCellAttribute(panel, TABLE, MakePoint(column, row), ATTR_CELL_MODE,
                                  column == 4 ? VAL_INDICATOR : VAL_HOT);
        }
    // cells are given row by row, columns per row. Their count divided by columns is the number of
    // rows.
    struct Fill {
        const char* what;
        int columns;
        std::vector<TableCellValue> cells;
    };
    // The fills give 2 rows (fewer than before), 4 rows, 1 row of one column, and no rows.
    const Fill fills[] = {
        {"fewer rows, two columns", 2, {"FREQ0", 16, 2.5, "PLLLOOP_(TX)"}},
        {"more rows, every column", 4, {"A", 1, 2, 3, "B", 4, 5, 6, "C", 7, 8, 9, "D", 10, 11, 12}},
        {"one column", 1, {300}},
        {"no rows", 4, {}},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.what);
        ASSERT_EQ(SetTableContents(panel, TABLE, f.columns, f.cells), 0);
        const int expected_rows = static_cast<int>(f.cells.size()) / f.columns;
        int rows = -1;
        GetNumTableRows(panel, TABLE, &rows);
        ASSERT_EQ(rows, expected_rows);
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= 4; ++column) {
                SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
                const Point at = MakePoint(column, row);
                // The cell index is (row - 1) * columns + column - 1. Row 2, column 1 of the first
                // fill is index 2, which is 2.5. Columns past f.columns are expected empty.
                const TableCellValue expected =
                    column <= f.columns
                        ? f.cells[static_cast<std::size_t>((row - 1) * f.columns + column - 1)]
                        : TableCellValue{std::string()};
                if (const auto* text = std::get_if<std::string>(&expected)) {
                    std::string v = "?";
                    EXPECT_EQ(GetTableCellVal(panel, TABLE, at, &v), 0);
                    EXPECT_EQ(v, *text);
                } else if (const auto* number = std::get_if<int>(&expected)) {
                    int v = -1;
                    EXPECT_EQ(GetTableCellVal(panel, TABLE, at, &v), 0);
                    EXPECT_EQ(v, *number);
                } else {
                    double v = -1;
                    EXPECT_EQ(GetTableCellVal(panel, TABLE, at, &v), 0);
                    EXPECT_EQ(v, std::get<double>(expected));
                }
                // An empty cell must also read as 0 when read as an int.
                if (column > f.columns) { // empty also as a number
                    int v = -1;
                    EXPECT_EQ(GetTableCellVal(panel, TABLE, at, &v), 0);
                    EXPECT_EQ(v, 0);
                }
                int colour = 0, mode = 0;
                GetTableCellAttribute(panel, TABLE, at, ATTR_TEXT_BGCOLOR, &colour);
                GetTableCellAttribute(panel, TABLE, at, ATTR_CELL_MODE, &mode);
                // Every cell must be back to white and to its loaded mode, whether it is a reused
                // row or a new one.
                EXPECT_EQ(colour, VAL_WHITE);
                EXPECT_EQ(mode, column == 4 ? VAL_HOT : VAL_INDICATOR);
            }
        }
    }
}

// Two rows and one "kept" cell stand as the marker that a failed call changed nothing.
TEST_F(ModelTest, TableContentsOfAWrongShapeChangeNothing) {
    InsertTableRows(panel, TABLE, -1, 2);
    SetTableCellVal(panel, TABLE, MakePoint(1, 2), "kept");
    const struct {
        int panel_handle, control, columns;
        std::vector<TableCellValue> cells;
        int status;
    } cases[] = {
        {panel, TABLE, 0, {}, UIE_BAD_ARGUMENT},
        {panel, TABLE, 5, {1, 2, 3, 4, 5}, UIE_BAD_ARGUMENT},
        {panel, TABLE, 3, {1, 2, 3, 4}, UIE_BAD_ARGUMENT},
        {panel, NUM_INT, 1, {1}, UIE_WRONG_KIND},
        {panel, 999, 1, {1}, UIE_BAD_CONTROL},
        {panel + 100, TABLE, 1, {1}, UIE_BAD_PANEL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetTableContents(c.panel_handle, c.control, c.columns, c.cells), c.status)
            << c.columns;
        int rows = 0;
        // Every failing call must leave both the row count and the marker cell as they were.
        GetNumTableRows(panel, TABLE, &rows);
        EXPECT_EQ(rows, 2);
        std::string v;
        GetTableCellVal(panel, TABLE, MakePoint(1, 2), &v);
        EXPECT_EQ(v, "kept");
    }
}

// A point given relative to the table, and the cell expected there.
struct PointCase {
    int dx; // from the table's left edge
    int dy; // from the table's top edge
    Point cell;
};

class CellFromPointTest : public UiTest, public ::testing::WithParamInterface<PointCase> {};

// Points are made from the table's own geometry, so the case list holds for wherever the table is
// placed.
TEST_P(CellFromPointTest, FindsTheCellUnderAPoint) {
    InsertTableRows(panel, TABLE, -1, 178);
    const ui::Rect& r = state(TABLE).geometry;
    const PointCase& c = GetParam();
    Point cell{-1, -1};
    ASSERT_EQ(GetTableCellFromPoint(panel, TABLE, MakePoint(r.left + c.dx, r.top + c.dy), &cell),
              0);
    EXPECT_EQ(cell.x, c.cell.x);
    EXPECT_EQ(cell.y, c.cell.y);
}

// From these cases, the column header takes dy 0 to 19, and row r takes dy 20 * r to 20 * r + 19.
// Each column is 100 wide. A point on the header or outside the cells gives {0, 0}.
INSTANTIATE_TEST_SUITE_P(Points, CellFromPointTest,
                         ::testing::Values(PointCase{5, 5, {0, 0}},    // column header
                                           PointCase{0, 20, {1, 1}},   // first cell's corner
                                           PointCase{99, 39, {1, 1}},  // its far corner
                                           PointCase{100, 40, {2, 2}}, // the next cell
                                           PointCase{399, 20 + 177 * 20, {4, 178}}, // last row
                                           PointCase{400, 25, {0, 0}}, // right of the columns
                                           PointCase{
                                               50, 20 + 178 * 20, {0, 0}}, // below the last row
                                           PointCase{-1, 25, {0, 0}}));    // left of the table

// The table is moved off its loaded place so that table_cell_centre must follow the geometry.
TEST_F(ModelTest, EveryTableCellCentreLiesInItsCell) {
    InsertTableRows(panel, TABLE, -1, 5);
    SetCtrlAttribute(panel, TABLE, ATTR_TOP, 33);
    SetCtrlAttribute(panel, TABLE, ATTR_LEFT, 17);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 4; ++column) {
            Point cell;
            // Each cell's centre must map back to that same cell.
            GetTableCellFromPoint(
                panel, TABLE, ui::table_cell_centre(state(TABLE), MakePoint(column, row)), &cell);
            EXPECT_EQ(cell.x, column);
            EXPECT_EQ(cell.y, row);
        }
    }
}

// Plots keep their data unchanged rather than as drawn points. Each call returns its own positive
// handle.
TEST_F(ModelTest, GraphPlotsAreKeptAsDataOnTheirScales) {
    const double x[] = {868.0, 869.5, 871.0};
    const double y[] = {3.0, 2.0, 1.0};
    const unsigned vtune[] = {900, 800, 4000000000u};
    const int range = PlotXY(panel, GRAPH, x, y, 3, VAL_THIN_LINE, VAL_NO_POINT, VAL_DOT, VAL_RED);
    const int samples =
        PlotY(panel, GRAPH, vtune, 3, VAL_SCATTER, VAL_SOLID_SQUARE, VAL_SOLID, VAL_CYAN);
    ASSERT_GT(range, 0);
    ASSERT_GT(samples, 0);
    EXPECT_NE(range, samples);
    ASSERT_EQ(SetPlotAttribute(panel, GRAPH, samples, ATTR_PLOT_YAXIS, VAL_RIGHT_YAXIS), 0);

    const auto& plots = state(GRAPH).plots;
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].line_style, VAL_DOT);
    EXPECT_EQ(plots[0].color, VAL_RED);
    // A new plot goes on the left y axis.
    EXPECT_EQ(plots[0].y_axis, VAL_LEFT_YAXIS);
    EXPECT_EQ(plots[0].x, std::vector<double>(x, x + 3));
    EXPECT_EQ(plots[1].y_axis, VAL_RIGHT_YAXIS);
    // PlotY gives the points x values 0, 1 and 2 by their index.
    EXPECT_EQ(plots[1].x, (std::vector<double>{0, 1, 2}));
    // The unsigned y data become doubles, so 4000000000 stays exact even though it is beyond int.
    EXPECT_EQ(plots[1].y, (std::vector<double>{900, 800, 4000000000.0}));

    EXPECT_EQ(DeleteGraphPlot(panel, GRAPH, range), 0);
    // A plot already deleted is an unknown handle the second time.
    EXPECT_EQ(DeleteGraphPlot(panel, GRAPH, range), UIE_BAD_PLOT);
    ASSERT_EQ(state(GRAPH).plots.size(), 1u);
    EXPECT_EQ(state(GRAPH).plots[0].handle, samples);
    PlotY(panel, GRAPH, y, 3, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_BLUE);
    // -1 deletes every plot.
    EXPECT_EQ(DeleteGraphPlot(panel, GRAPH, -1), 0);
    EXPECT_TRUE(state(GRAPH).plots.empty());
    // A null y array is refused, and PlotY on a table reports UIE_WRONG_KIND.
    EXPECT_EQ(PlotXY(panel, GRAPH, x, nullptr, 3, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, 0),
              UIE_BAD_PLOT);
    EXPECT_EQ(PlotY(panel, TABLE, y, 3, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, 0), UIE_WRONG_KIND);
}

// Keeps only the kind of each change, in the order the changes were told.
class Recorder : public ui::ModelObserver {
  public:
    void model_changed(const ui::ModelChange& c) override { changes.push_back(c.what); }
    std::vector<ui::Change> changes;
};

class ObserverTest : public UiTest {
  protected:
    // The observer is added after the base SetUp, so loading the test panel is not recorded.
    void SetUp() override {
        UiTest::SetUp();
        ui::add_model_observer(&recorder);
    }
    // The observer is removed before the base TearDown, so nothing it does reaches the recorder.
    void TearDown() override {
        ui::remove_model_observer(&recorder);
        UiTest::TearDown();
    }
    Recorder recorder;
};

// Each call below is told as exactly one change, in call order. DefaultCtrl on MSG is told as a
// value change, and on LOG as a change of lines.
TEST_F(ObserverTest, EveryChangeIsTold) {
    using ui::Change;
    const double y[] = {1, 2};
    const int bar = GetPanelMenuBar(panel);
    SetCtrlVal(panel, NUM_DBL, 2.0);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_LABEL_TEXT, "f");
    SetCtrlAttribute(panel, NUM_DBL, ATTR_DIMMED, 1);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_TEXT_COLOR, VAL_RED);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_CTRL_MODE, VAL_INDICATOR);
    SetCtrlAttribute(panel, NUM_DBL, ATTR_CHECK_RANGE, 0);
    InsertListItem(panel, RING, -1, "E", 9);
    InsertTableRows(panel, TABLE, -1, 1);
    SetTableCellAttribute(panel, TABLE, MakePoint(1, 1), ATTR_TEXT_BGCOLOR, VAL_GREEN);
    InsertTextBoxLine(panel, LOG, -1, "x");
    PlotY(panel, GRAPH, y, 2, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_RED);
    SetCtrlAttribute(panel, TIMER, ATTR_ENABLED, 0);
    SetPanelAttribute(panel, ATTR_TITLE, "t");
    HidePanel(panel);
    SetMenuBarAttribute(bar, kMenuNew, ATTR_DIMMED, 1);
    DefaultCtrl(panel, MSG);
    DefaultCtrl(panel, LOG);
    EXPECT_EQ(recorder.changes,
              (std::vector<Change>{Change::Value, Change::Label, Change::Dimmed, Change::Visible,
                                   Change::TextColor, Change::CtrlMode, Change::Range,
                                   Change::ListItems, Change::TableRows, Change::TableCell,
                                   Change::TextBoxLines, Change::GraphPlots, Change::Timer,
                                   Change::PanelTitle, Change::PanelHidden, Change::MenuItemDimmed,
                                   Change::Value, Change::TextBoxLines}));
}

// A restore is told as one Reset. Then each saved panel is told as loaded, and a visible one also
// as shown, so the hidden kOtherPanel gets only PanelLoaded.
TEST_F(ObserverTest, RestoreIsToldAsAResetAndEachPanelLoadedAndShown) {
    using ui::Change;
    LoadPanel(0, "test.uir", kOtherPanel); // hidden
    const ui::ModelState saved = ui::save_model();
    recorder.changes.clear();
    ui::restore_user_interface(saved);
    EXPECT_EQ(recorder.changes, (std::vector<Change>{Change::Reset, Change::PanelLoaded,
                                                     Change::PanelShown, Change::PanelLoaded}));
}

// A front-end redraws the whole table once, not once per row and cell.
TEST_F(ObserverTest, TableContentsAreToldAsOneChangeOfTheRows) {
    InsertTableRows(panel, TABLE, -1, 2);
    recorder.changes.clear();
    // 4 * 178 cells in 4 columns make 178 rows, replacing 2, yet only one TableRows change is
    // told.
    SetTableContents(panel, TABLE, 4, std::vector<TableCellValue>(4 * 178, 1));
    EXPECT_EQ(recorder.changes, std::vector<ui::Change>{ui::Change::TableRows});
}

TEST_F(ObserverTest, GraphWithRefreshOffIsRedrawnOnlyByRefreshGraph) {
    const double y[] = {1, 2};
    // With refresh off, turning it off, deleting plots and adding a plot are all told as nothing.
    SetCtrlAttribute(panel, GRAPH, ATTR_REFRESH_GRAPH, 0);
    DeleteGraphPlot(panel, GRAPH, -1);
    PlotY(panel, GRAPH, y, 2, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_RED);
    EXPECT_TRUE(recorder.changes.empty());
    SetCtrlAttribute(panel, GRAPH, ATTR_REFRESH_GRAPH, 1);
    RefreshGraph(panel, GRAPH);
    // Turning refresh on is told once, and RefreshGraph is told once more.
    EXPECT_EQ(recorder.changes.size(), 2u); // refresh on, then the redraw
}

} // namespace
} // namespace uitest
