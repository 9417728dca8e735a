// The windows mirror the panel model: the resource's defaults at load, and every change of
// the model after it.
#include "gui_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include <functional>
#include <string>
#include <vector>

namespace guitest {
namespace {

// Looks through all descendants for an object named after the control's constant; null if there is
// none.
template <class W> W* find(QMainWindow* w, const char* constant) {
    return w->findChild<W*>(constant);
}

// The first label whose whole text matches; control labels are looked up by their text.
QLabel* label_with_text(QMainWindow* w, const QString& text) {
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

// Only actions under the menu bar are searched, by exact text.
QAction* menu_action(QMainWindow* w, const QString& text) {
    for (QAction* a : w->menuBar()->findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

// Each expectation holds one resource default as the freshly displayed fixture panel shows it.
TEST_F(GuiTest, ShowsTheResourceDefaults) {
    EXPECT_EQ(window->windowTitle(), "Test panel");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_FREQ")->text(), "868.300");
    EXPECT_NE(label_with_text(window, "Frequency"), nullptr);
    EXPECT_NE(label_with_text(window, "MHz"), nullptr);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_CRCINIT")->text(), "FFFFFFFF");
    EXPECT_EQ(widget<QComboBox>("TESTPNL_MODE")->currentText(), "ASK");
    EXPECT_EQ(widget<QComboBox>("TESTPNL_MODE")->count(), 4);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_NAME")->text(), "abc");
    EXPECT_TRUE(widget<QLineEdit>("TESTPNL_SHOW")->isReadOnly());
    EXPECT_FALSE(widget<QLineEdit>("TESTPNL_FREQ")->isReadOnly());
    // The doubled ampersand is how a Qt check box shows a literal "&" instead of a shortcut mark.
    EXPECT_EQ(widget<QCheckBox>("TESTPNL_BOX")->text(), "Save && check");
    EXPECT_FALSE(widget<QCheckBox>("TESTPNL_BOX")->isChecked());
    EXPECT_EQ(widget<QLabel>("TESTPNL_MSG")->text(), "Warning!");
    // A label draws with the WindowText role, whereas a line edit's text colour shows in the Text
    // role.
    EXPECT_EQ(widget<QLabel>("TESTPNL_MSG")->palette().color(QPalette::WindowText), Qt::red);
    EXPECT_TRUE(widget<QPlainTextEdit>("TESTPNL_LOG")->isReadOnly());
    EXPECT_EQ(widget<QTableWidget>("TESTPNL_TABLE")->columnCount(), 3);
    // The panel's timer exists from load but is inactive until it is enabled.
    EXPECT_FALSE(window->findChild<QTimer*>()->isActive());
    ASSERT_NE(menu_action(window, "Close Project"), nullptr);
    EXPECT_FALSE(menu_action(window, "Close Project")->isEnabled());
    EXPECT_TRUE(menu_action(window, "New Project")->isEnabled());
    // One of the three groups is titled "Switches"; the group case below hides it with its
    // controls.
    EXPECT_EQ(window->findChildren<QGroupBox*>().size(), 3);
}

// One model change and the widget state it must produce; both take the panel handle, so the same
// entry runs on any panel.
struct Mirror {
    const char* what;
    std::function<void(int panel)> change;
    std::function<void(int panel, QMainWindow* w)> check;
    // Entries that leave the panel hidden are kept out of FirstShowTest, which displays the panel
    // after the change.
    bool shown_after = true; // false: the check needs the panel as the change leaves it
};

class MirrorTest : public GuiTest, public ::testing::WithParamInterface<Mirror> {};

// Runs on the fixture's displayed panel, so the widgets exist before the change and must follow
// it.
TEST_P(MirrorTest, FollowsTheModel) {
    GetParam().change(panel);
    GetParam().check(panel, window);
}

// The widgets of a panel are made when it is first shown: they show what the model holds
// then, whatever changed while the panel was loaded and hidden.
class FirstShowTest : public MirrorTest {};

// A second copy of the panel is changed while hidden, and its window is fetched only after
// DisplayPanel.
TEST_P(FirstShowTest, ShowsWhatChangedBeforeThePanelWasFirstShown) {
    const int hidden = LoadPanel(0, "test.uir", kTestPanel);
    ASSERT_GT(hidden, 0);
    GetParam().change(hidden);
    DisplayPanel(hidden);
    GetParam().check(hidden, front_end->window(hidden));
}

// Entries shared by both suites; e.g. 433.9249 in the three-decimal frequency field shows as
// "433.925".
const Mirror mirrors[] = {
    {"numeric value", [](int p) { SetCtrlVal(p, FREQ, 433.9249); },
     [](int, QMainWindow* w) { EXPECT_EQ(find<QLineEdit>(w, "TESTPNL_FREQ")->text(), "433.925"); }},
    {"hexadecimal value", [](int p) { SetCtrlVal(p, CRCINIT, 0x1021u); },
     [](int, QMainWindow* w) { EXPECT_EQ(find<QLineEdit>(w, "TESTPNL_CRCINIT")->text(), "1021"); }},
    {"ring selection", [](int p) { SetCtrlVal(p, MODE, 11); },
     [](int, QMainWindow* w) {
         // A ring is set by value, not by index: 11 is the value of the "4-FSK" item.
         EXPECT_EQ(find<QComboBox>(w, "TESTPNL_MODE")->currentText(), "4-FSK");
     }},
    {"ring items",
     [](int p) {
         // MSK at index 0 shifts the four items by one, and index 4 is then the last of five, so
         // four remain; "ASK shaped" moves from 2 to 3, and the selection stays on "ASK" although
         // its index changed.
         InsertListItem(p, MODE, 0, "MSK", 7);
         DeleteListItem(p, MODE, 4, 1);
     },
     [](int, QMainWindow* w) {
         QComboBox* ring = find<QComboBox>(w, "TESTPNL_MODE");
         EXPECT_EQ(ring->count(), 4);
         EXPECT_EQ(ring->itemText(0), "MSK");
         EXPECT_EQ(ring->itemText(3), "ASK shaped");
         EXPECT_EQ(ring->currentText(), "ASK");
     }},
    {"string", [](int p) { SetCtrlVal(p, NAME, "Project 2"); },
     [](int, QMainWindow* w) {
         EXPECT_EQ(find<QLineEdit>(w, "TESTPNL_NAME")->text(), "Project 2");
     }},
    {"check box and LED",
     [](int p) {
         SetCtrlVal(p, BOX, 1);
         SetCtrlVal(p, LED, 1);
     },
     [](int, QMainWindow* w) {
         EXPECT_TRUE(find<QAbstractButton>(w, "TESTPNL_BOX")->isChecked());
         EXPECT_TRUE(find<QAbstractButton>(w, "TESTPNL_LED")->isChecked());
     }},
    {"text message", [](int p) { SetCtrlVal(p, MSG, "Preamble is too short!"); },
     [](int, QMainWindow* w) {
         EXPECT_EQ(find<QLabel>(w, "TESTPNL_MSG")->text(), "Preamble is too short!");
     }},
    {"labels",
     [](int p) {
         // The single "&" in the model's text is shown as "&&" on the button; the FREQ label is a
         // separate QLabel, found by its new text.
         SetCtrlAttribute(p, BUTTON, ATTR_LABEL_TEXT, "Save & Write Output");
         SetCtrlAttribute(p, FREQ, ATTR_LABEL_TEXT, "Carrier");
     },
     [](int, QMainWindow* w) {
         EXPECT_EQ(find<QPushButton>(w, "TESTPNL_BUTTON")->text(), "Save && Write Output");
         EXPECT_NE(label_with_text(w, "Carrier"), nullptr);
     }},
    {"dimmed",
     [](int p) {
         // Dimming a control dims its labels too, both "Frequency" and the unit "MHz".
         SetCtrlAttribute(p, FREQ, ATTR_DIMMED, 1);
         SetCtrlAttribute(p, BUTTON, ATTR_DIMMED, 1);
     },
     [](int, QMainWindow* w) {
         EXPECT_FALSE(find<QLineEdit>(w, "TESTPNL_FREQ")->isEnabled());
         EXPECT_FALSE(label_with_text(w, "Frequency")->isEnabled());
         EXPECT_FALSE(label_with_text(w, "MHz")->isEnabled());
         EXPECT_FALSE(find<QPushButton>(w, "TESTPNL_BUTTON")->isEnabled());
     }},
    {"hidden",
     [](int p) {
         // Hiding FREQ hides its label with it.
         SetCtrlAttribute(p, FREQ, ATTR_VISIBLE, 0);
         SetCtrlAttribute(p, BOX, ATTR_VISIBLE, 0);
     },
     [](int, QMainWindow* w) {
         EXPECT_FALSE(find<QLineEdit>(w, "TESTPNL_FREQ")->isVisible());
         EXPECT_FALSE(label_with_text(w, "Frequency")->isVisible());
         EXPECT_FALSE(find<QCheckBox>(w, "TESTPNL_BOX")->isVisible());
     }},
    {"a group without visible controls",
     [](int p) {
         // Once all four controls of the "Switches" group are hidden, its box is hidden, while the
         // other groups stay visible.
         for (int c : {BOX, LED, BUTTON, MSG})
             SetCtrlAttribute(p, c, ATTR_VISIBLE, 0);
     },
     [](int, QMainWindow* w) {
         for (QGroupBox* box : w->findChildren<QGroupBox*>())
             EXPECT_EQ(box->isVisible(), box->title() != "Switches") << box->title().toStdString();
     }},
    {"text colour", [](int p) { SetCtrlAttribute(p, FREQ, ATTR_TEXT_COLOR, 0xFF0000); },
     [](int, QMainWindow* w) {
         // 0xFF0000 read as RGB is Qt::red in the line edit's Text role.
         EXPECT_EQ(find<QLineEdit>(w, "TESTPNL_FREQ")->palette().color(QPalette::Text), Qt::red);
     }},
    {"indicator mode",
     [](int p) {
         // The control mode set at run time overrides the resource: FREQ becomes read-only and
         // SHOW editable.
         SetCtrlAttribute(p, FREQ, ATTR_CTRL_MODE, VAL_INDICATOR);
         SetCtrlAttribute(p, SHOW, ATTR_CTRL_MODE, VAL_HOT);
     },
     [](int, QMainWindow* w) {
         EXPECT_TRUE(find<QLineEdit>(w, "TESTPNL_FREQ")->isReadOnly());
         EXPECT_FALSE(find<QLineEdit>(w, "TESTPNL_SHOW")->isReadOnly());
     }},
    {"table rows, cells and colours",
     [](int p) {
         // InsertTableRows with -1 appends; MakePoint(3, 2) is item(1, 2), where 0x55 shows as
         // decimal "85" and only that cell turns yellow, while the cell of column 2 keeps white;
         // only column 3 is editable.
         InsertTableRows(p, TABLE, -1, 2);
         SetTableCellVal(p, TABLE, MakePoint(1, 1), "FREQ0");
         SetTableCellVal(p, TABLE, MakePoint(3, 2), 0x55);
         SetTableCellVal(p, TABLE, MakePoint(2, 2), 2.5);
         SetTableCellAttribute(p, TABLE, MakePoint(3, 2), ATTR_TEXT_BGCOLOR, 0xFFFF00);
     },
     [](int, QMainWindow* w) {
         QTableWidget* t = find<QTableWidget>(w, "TESTPNL_TABLE");
         ASSERT_EQ(t->rowCount(), 2);
         EXPECT_EQ(t->item(0, 0)->text(), "FREQ0");
         EXPECT_EQ(t->item(1, 2)->text(), "85");
         EXPECT_EQ(t->item(1, 1)->text(), "2.5");
         EXPECT_EQ(t->item(1, 2)->background().color(), QColor(Qt::yellow));
         EXPECT_EQ(t->item(1, 1)->background().color(), QColor(Qt::white));
         EXPECT_TRUE(t->item(1, 2)->flags() & Qt::ItemIsEditable);
         EXPECT_FALSE(t->item(1, 1)->flags() & Qt::ItemIsEditable);
     }},
    {"table contents replacing longer rows",
     [](int p) {
         // Six values at three per row give two rows, so the three-row table shrinks to two, and
         // the yellow set on cell (3, 1) is cleared.
         InsertTableRows(p, TABLE, -1, 3);
         SetTableCellVal(p, TABLE, MakePoint(3, 3), 7);
         SetTableCellAttribute(p, TABLE, MakePoint(3, 1), ATTR_TEXT_BGCOLOR, 0xFFFF00);
         SetTableContents(p, TABLE, 3, {"FREQ0", "0x010", 16, "FREQ1", "0x011", 17});
     },
     [](int, QMainWindow* w) {
         QTableWidget* t = find<QTableWidget>(w, "TESTPNL_TABLE");
         ASSERT_EQ(t->rowCount(), 2);
         EXPECT_EQ(t->item(0, 0)->text(), "FREQ0");
         EXPECT_EQ(t->item(1, 1)->text(), "0x011");
         EXPECT_EQ(t->item(1, 2)->text(), "17");
         EXPECT_EQ(t->item(0, 2)->background().color(), QColor(Qt::white));
     }},
    {"table rows deleted",
     [](int p) {
         InsertTableRows(p, TABLE, -1, 3);
         // From row 1 with -1 deletes every row to the end.
         DeleteTableRows(p, TABLE, 1, -1);
     },
     [](int, QMainWindow* w) { EXPECT_EQ(find<QTableWidget>(w, "TESTPNL_TABLE")->rowCount(), 0); }},
    {"text box lines",
     [](int p) {
         ResetTextBox(p, LOG, "first\nsecond");
         InsertTextBoxLine(p, LOG, -1, "R: 1A2B 3");
         // -1 appends after the last line, 0 inserts before the first.
         InsertTextBoxLine(p, LOG, 0, "top");
     },
     [](int, QMainWindow* w) {
         EXPECT_EQ(find<QPlainTextEdit>(w, "TESTPNL_LOG")->toPlainText(),
                   "top\nfirst\nsecond\nR: 1A2B 3");
     }},
    {"text box scrolled",
     [](int p) {
         std::string text;
         for (int i = 0; i < 40; ++i)
             text += "line " + std::to_string(i) + "\n";
         ResetTextBox(p, LOG, text.c_str());
         // Each of the 40 lines ends in a newline.
         SetCtrlAttribute(p, LOG, ATTR_FIRST_VISIBLE_LINE, 20);
     },
     [](int p, QMainWindow* w) {
         // Lets the widget lay out the new text before the scroll bar is read.
         QApplication::processEvents();
         EXPECT_EQ(find<QPlainTextEdit>(w, "TESTPNL_LOG")->verticalScrollBar()->value(), 20);
         int first = 0;
         GetCtrlAttribute(p, LOG, ATTR_FIRST_VISIBLE_LINE, &first);
         EXPECT_EQ(first, 20);
     }},
    {"graph plots",
     [](int p) {
         const double x[] = {868.0, 869.0}, y[] = {3.0, 4.0};
         // PlotXY returns the plot's handle, used to move the second plot to the right axis;
         // series follow plot order, and VAL_DOT with VAL_RED gives a red dotted pen.
         PlotXY(p, GRAPH, x, y, 2, VAL_THIN_LINE, VAL_NO_POINT, VAL_DOT, VAL_RED);
         const int right =
             PlotXY(p, GRAPH, x, y, 2, VAL_SCATTER, VAL_SOLID_CIRCLE, VAL_SOLID, VAL_CYAN);
         SetPlotAttribute(p, GRAPH, right, ATTR_PLOT_YAXIS, VAL_RIGHT_YAXIS);
     },
     [](int, QMainWindow* w) {
         QChart* chart = find<QChartView>(w, "TESTPNL_GRAPH")->chart();
         ASSERT_EQ(chart->series().size(), 2);
         auto* line = static_cast<QXYSeries*>(chart->series()[0]);
         EXPECT_EQ(line->pen().style(), Qt::DotLine);
         EXPECT_EQ(line->pen().color(), Qt::red);
         EXPECT_EQ(chart->series()[1]->attachedAxes().back()->alignment(), Qt::AlignRight);
         EXPECT_EQ(chart->series()[0]->attachedAxes().back()->alignment(), Qt::AlignLeft);
     }},
    {"graph plots deleted",
     [](int p) {
         const double y[] = {1.0, 2.0};
         PlotY(p, GRAPH, y, 2, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_BLUE);
         // -1 deletes every plot of the graph.
         DeleteGraphPlot(p, GRAPH, -1);
     },
     [](int, QMainWindow* w) {
         EXPECT_TRUE(find<QChartView>(w, "TESTPNL_GRAPH")->chart()->series().isEmpty());
     }},
    {"timer",
     [](int p) {
         // The interval is in seconds: 0.25 gives a Qt interval of 250 ms.
         SetCtrlAttribute(p, TIMER, ATTR_INTERVAL, 0.25);
         SetCtrlAttribute(p, TIMER, ATTR_ENABLED, 1);
     },
     [](int, QMainWindow* w) {
         QTimer* timer = w->findChild<QTimer*>();
         EXPECT_TRUE(timer->isActive());
         EXPECT_EQ(timer->interval(), 250);
     }},
    {"panel title", [](int p) { SetPanelAttribute(p, ATTR_TITLE, "QM-WaveLore v2.6c"); },
     [](int, QMainWindow* w) { EXPECT_EQ(w->windowTitle(), "QM-WaveLore v2.6c"); }},
    {"panel hidden", [](int p) { HidePanel(p); },
     [](int, QMainWindow* w) { EXPECT_FALSE(w->isVisible()); }, false},
    {"active control", [](int p) { SetActiveCtrl(p, NAME); },
     [](int, QMainWindow* w) {
         // SetActiveCtrl moves the window's focus widget to the control.
         ASSERT_NE(w->focusWidget(), nullptr);
         EXPECT_EQ(w->focusWidget()->objectName(), "TESTPNL_NAME");
     }},
    {"menu items",
     [](int p) {
         // Reverses both menu defaults checked at load.
         SetMenuBarAttribute(GetPanelMenuBar(p), kMenuClose, ATTR_DIMMED, 0);
         SetMenuBarAttribute(GetPanelMenuBar(p), kMenuNew, ATTR_DIMMED, 1);
     },
     [](int, QMainWindow* w) {
         EXPECT_TRUE(menu_action(w, "Close Project")->isEnabled());
         EXPECT_FALSE(menu_action(w, "New Project")->isEnabled());
     }},
};

// Parameter names take only letters, digits and underscores: "check box and LED" becomes
// "check_box_and_LED".
std::string mirror_name(const ::testing::TestParamInfo<Mirror>& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The filtered copy is made when the instantiation below reads it.
std::vector<Mirror> shown_after_the_change() {
    std::vector<Mirror> shown;
    for (const Mirror& m : mirrors)
        if (m.shown_after) shown.push_back(m);
    return shown;
}

// Both suites share the prefix "Changes"; their suite names tell them apart.
INSTANTIATE_TEST_SUITE_P(Changes, MirrorTest, ::testing::ValuesIn(mirrors), mirror_name);
INSTANTIATE_TEST_SUITE_P(Changes, FirstShowTest, ::testing::ValuesIn(shown_after_the_change()),
                         mirror_name);

// The other panel gets its own window, hidden until displayed, and no menu bar widget.
TEST_F(GuiTest, PanelsLoadedLaterGetTheirOwnHiddenWindow) {
    const int other = LoadPanel(0, "test.uir", kOtherPanel);
    QMainWindow* w = front_end->window(other);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, window);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->menuWidget(), nullptr);
    DisplayPanel(other);
    EXPECT_TRUE(w->isVisible());
}

// After a reset the front end has no window for the old panel handle.
TEST_F(GuiTest, ResetDropsTheWindows) {
    ui::reset_user_interface();
    EXPECT_EQ(front_end->window(panel), nullptr);
}

} // namespace
} // namespace guitest
