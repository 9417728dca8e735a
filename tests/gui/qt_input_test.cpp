// What the user does in the windows becomes the model's events, with the model's values.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

namespace guitest {
namespace {

// Gives the tests field-level input that goes through real focus and key events, so the front end
// sees what a user would send.
class InputTest : public GuiTest {
  protected:
    // Another field takes the focus, as when the user clicks elsewhere.
    void leave(QWidget* w) {
        // Focusing the field first makes the move to the name field a real focus-out; called with
        // the name field itself, the second call would not move the focus.
        w->setFocus();
        widget<QLineEdit>("TESTPNL_NAME")->setFocus();
    }

    // Replaces the whole text: the selection is deleted with one key, which counts as an edit of
    // its own, then each character is typed; nothing is committed here, so callers press Return or
    // move the focus.
    void type(const char* constant, const QString& text) {
        QLineEdit* edit = widget<QLineEdit>(constant);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

// Typing alone commits nothing; Return commits once with the parsed value, and the field is then
// rewritten in the control's three-decimal format, so "433.92" shows as "433.920".
TEST_F(InputTest, EnterCommitsTheTypedNumber) {
    type("TESTPNL_FREQ", "433.92");
    EXPECT_TRUE(seen_events(EVENT_COMMIT).empty());
    QTest::keyClick(widget<QLineEdit>("TESTPNL_FREQ"), Qt::Key_Return);
    ASSERT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].control, FREQ);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].value, 433.92);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_FREQ")->text(), "433.920");
}

// The keypad Enter commits as Return does, and each press commits even when the value is changed:
// 5000 comes back as "1000.000" and 300 in the byte field as "255", while hex typed in lower case
// reads as 0x1D0F and shows in upper case.
TEST_F(InputTest, TypedNumbersFollowTheControlsRules) {
    type("TESTPNL_FREQ", "5000");
    QTest::keyClick(widget<QLineEdit>("TESTPNL_FREQ"), Qt::Key_Enter);
    type("TESTPNL_BYTE", "300");
    QTest::keyClick(widget<QLineEdit>("TESTPNL_BYTE"), Qt::Key_Return);
    type("TESTPNL_CRCINIT", "1d0f");
    QTest::keyClick(widget<QLineEdit>("TESTPNL_CRCINIT"), Qt::Key_Return);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_FREQ")->text(), "1000.000"); // range checked
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_BYTE")->text(), "255");
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_CRCINIT")->text(), "1D0F");
    unsigned int crc = 0;
    GetCtrlVal(panel, CRCINIT, &crc);
    EXPECT_EQ(crc, 0x1D0Fu);
    EXPECT_EQ(seen_events(EVENT_COMMIT).size(), 3u);
}

// The field shows 868.30004 rounded to "868.300", so the exact value survives only if an untouched
// field is not parsed back when it loses the focus.
TEST_F(InputTest, LeavingAChangedFieldCommitsAndAnUntouchedOneKeepsTheExactValue) {
    SetCtrlVal(panel, FREQ, 868.30004);
    leave(widget<QLineEdit>("TESTPNL_FREQ"));
    EXPECT_TRUE(seen_events(EVENT_COMMIT).empty());
    double f = 0;
    GetCtrlVal(panel, FREQ, &f);
    EXPECT_EQ(f, 868.30004);

    // After a real edit, moving the focus to another field commits once with the typed value.
    type("TESTPNL_FREQ", "868.5");
    widget<QLineEdit>("TESTPNL_NAME")->setFocus();
    ASSERT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].value, 868.5);
}

TEST_F(InputTest, TextThatIsNoNumberGoesBackWithoutACommit) {
    // Each rejected text puts back the unchanged model value, the resource default shown as
    // "868.300"; the comma form fails because typed numbers are read in the C locale, and empty
    // text is not taken as zero.
    for (const char* text : {"12,5", "abc", ""}) {
        type("TESTPNL_FREQ", text);
        QTest::keyClick(widget<QLineEdit>("TESTPNL_FREQ"), Qt::Key_Return);
        EXPECT_EQ(widget<QLineEdit>("TESTPNL_FREQ")->text(), "868.300") << text;
    }
    EXPECT_TRUE(seen_events(EVENT_COMMIT).empty());
}

TEST_F(InputTest, ADecimalCommaDesktopStillTypesAndShowsAPoint) {
    // With a German default locale, input still takes a decimal point and output shows no comma or
    // group separator: 1234.5 shows as "1234.5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    type("TESTPNL_FREQ", "12.5");
    QTest::keyClick(widget<QLineEdit>("TESTPNL_FREQ"), Qt::Key_Return);
    SetCtrlVal(panel, SHOW, 1234.5);
    // The locale is restored before any ASSERT can end the test, so a failure cannot leave the
    // German locale in place for later tests.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].value, 12.5);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_FREQ")->text(), "12.500");
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_SHOW")->text(), "1234.5");
}

// SHOW is read-only, so the typed key does not change it, Return commits nothing, and its
// one-decimal text stays "0.0".
TEST_F(InputTest, AnIndicatorTakesNoTyping) {
    type("TESTPNL_SHOW", "5");
    QTest::keyClick(widget<QLineEdit>("TESTPNL_SHOW"), Qt::Key_Return);
    EXPECT_EQ(widget<QLineEdit>("TESTPNL_SHOW")->text(), "0.0");
    EXPECT_TRUE(seen_events(EVENT_COMMIT).empty());
}

TEST_F(InputTest, ChoosingARingItemCommitsItsValue) {
    QComboBox* ring = widget<QComboBox>("TESTPNL_MODE");
    ring->setFocus();
    // Down selects the item after "ASK"; its value and its index are both 2, and the commit value
    // and the model's index are checked separately.
    QTest::keyClick(ring, Qt::Key_Down); // "ASK shaped"
    ASSERT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].value, 2);
    int index = -1;
    GetCtrlIndex(panel, MODE, &index);
    EXPECT_EQ(index, 2);
}

TEST_F(InputTest, ClickingABoxOrAnLedTogglesItAndCommits) {
    for (const char* constant : {"TESTPNL_BOX", "TESTPNL_LED"}) {
        // Cleared for each control, so the event count of the LED starts at zero.
        seen().clear();
        QAbstractButton* b = widget<QAbstractButton>(constant);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        ASSERT_EQ(seen().size(), 2u) << constant;
        EXPECT_EQ(seen()[0].event, EVENT_LEFT_CLICK);
        // The left click comes first, then the commit with the new state 1.
        EXPECT_EQ(seen()[1].event, EVENT_COMMIT);
        EXPECT_EQ(seen()[1].value, 1);
        EXPECT_TRUE(b->isChecked());
    }
}

// A box in indicator mode still reports the left click but makes no commit and stays unchecked.
TEST_F(InputTest, AnIndicatorBoxTakesTheClickButDoesNotToggle) {
    SetCtrlAttribute(panel, BOX, ATTR_CTRL_MODE, VAL_INDICATOR);
    QCheckBox* box = widget<QCheckBox>("TESTPNL_BOX");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].event, EVENT_LEFT_CLICK);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(InputTest, AButtonClickIsALeftClickAtItsVirtualPositionThenACommit) {
    QPushButton* b = widget<QPushButton>("TESTPNL_BUTTON");
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    ASSERT_EQ(seen().size(), 2u);
    // The expected point is the centre of the model's rectangle, in the model's coordinates and
    // not the widget's; the tolerance of 1 allows for halving odd sizes.
    const ui::Rect& g = state(BUTTON).geometry;
    EXPECT_EQ(seen()[0].event, EVENT_LEFT_CLICK);
    EXPECT_NEAR(seen()[0].data1, g.top + g.height / 2, 1); // y
    EXPECT_NEAR(seen()[0].data2, g.left + g.width / 2, 1); // x
    EXPECT_EQ(seen()[1].event, EVENT_COMMIT);
}

// A dimmed control gets no event at all, not even the left click.
TEST_F(InputTest, ADimmedButtonTakesNoClick) {
    SetCtrlAttribute(panel, BUTTON, ATTR_DIMMED, 1);
    QTest::mouseClick(widget<QPushButton>("TESTPNL_BUTTON"), Qt::LeftButton);
    EXPECT_TRUE(seen().empty());
}

// A string control writes the model at each edit, four times for three keys after the delete, but
// commits only on Return.
TEST_F(InputTest, AStringChangesAtEveryKeystrokeAndCommitsOnEnter) {
    type("TESTPNL_NAME", "Pro");
    std::string name;
    GetCtrlVal(panel, NAME, &name);
    EXPECT_EQ(name, "Pro");
    EXPECT_EQ(seen_events(EVENT_VAL_CHANGED).size(), 4u); // the old text deleted, three keys
    EXPECT_TRUE(seen_events(EVENT_COMMIT).empty());
    QTest::keyClick(widget<QLineEdit>("TESTPNL_NAME"), Qt::Key_Return);
    EXPECT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
}

// Model cells are MakePoint(column, row) counted from 1, Qt items (row, column) counted from 0:
// MakePoint(3, 2) is item(1, 2), and the commit gives the row 2 in data1 and the column 3 in
// data2.
TEST_F(InputTest, AnEditedTableCellCommitsWithItsRowAndColumn) {
    InsertTableRows(panel, TABLE, -1, 3);
    SetTableCellVal(panel, TABLE, MakePoint(3, 2), 0x55);
    QTableWidget* t = widget<QTableWidget>("TESTPNL_TABLE");
    t->item(1, 2)->setText("300"); // as the cell editor leaves it
    ASSERT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].data1, 2);
    EXPECT_EQ(seen_events(EVENT_COMMIT)[0].data2, 3);
    int v = 0;
    GetTableCellVal(panel, TABLE, MakePoint(3, 2), &v);
    EXPECT_EQ(v, 300);

    // A cell text that is no number is replaced by the cell's last value, and no second commit is
    // sent.
    t->item(1, 2)->setText("x"); // no number: the cell keeps its value
    EXPECT_EQ(t->item(1, 2)->text(), "300");
    EXPECT_EQ(seen_events(EVENT_COMMIT).size(), 1u);
}

// item(3, 1) is row 4, column 2 in the model; the reported y and x are handed back through
// MakePoint(x, y), so the model's own cell rule must find that cell again.
TEST_F(InputTest, ATableClickReportsThePointOfTheModelsCell) {
    InsertTableRows(panel, TABLE, -1, 5);
    QTableWidget* t = widget<QTableWidget>("TESTPNL_TABLE");
    const QRect cell = t->visualItemRect(t->item(3, 1));
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    const std::vector<Seen> doubles = seen_events(EVENT_LEFT_DOUBLE_CLICK);
    ASSERT_EQ(doubles.size(), 1u);
    Point hit;
    GetTableCellFromPoint(panel, TABLE, MakePoint(doubles[0].data2, doubles[0].data1), &hit);
    EXPECT_EQ(hit.x, 2);
    EXPECT_EQ(hit.y, 4);
}

// The line that the model's rule finds under the reported point.
int line_at(const ui::ControlState& box, int y) {
    const int h = box.geometry.height;
    return box.first_visible_line + (y - box.geometry.top) * text_box_visible_lines(box) / h;
}

// Each case moves the cursor to a line, scrolls it into view, then clicks 20 pixels right of the
// cursor in the middle of that line; the model's rule must find the same line in the reported y.
TEST_F(InputTest, ATextBoxClickReportsTheModelsLineUnderTheMouse) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text.append(i ? "\n" : "").append("line ").append(std::to_string(i));
    ResetTextBox(panel, LOG, text);
    QPlainTextEdit* log = widget<QPlainTextEdit>("TESTPNL_LOG");
    struct Case {
        int line; // clicked, -1 below the last one
        int expected;
    };
    // Lines beyond the model's visible lines move its first visible line.
    for (const Case c : {Case{2, 2}, Case{25, 25}, Case{0, 0}}) {
        SCOPED_TRACE(c.line);
        seen().clear();
        QTextCursor cursor(log->document()->findBlockByNumber(c.line));
        log->setTextCursor(cursor);
        log->ensureCursorVisible();
        QTest::mouseClick(log->viewport(), Qt::LeftButton, {},
                          log->cursorRect(cursor).center() + QPoint(20, 0));
        ASSERT_EQ(seen().size(), 1u);
        EXPECT_EQ(line_at(state(LOG), seen()[0].data1), c.expected);
    }
    // With two lines (0 and 1), a click near the bottom of the viewport falls below the text, and
    // the rule gives 2, one past the last line.
    ResetTextBox(panel, LOG, "one\ntwo");
    seen().clear();
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {},
                      QPoint(20, log->viewport()->height() - 4));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(line_at(state(LOG), seen()[0].data1), 2); // the blank part below the last line
}

TEST_F(InputTest, TheUsersScrollingMovesTheModelsFirstVisibleLine) {
    std::string text = "0";
    for (int i = 1; i < 60; ++i)
        text.append("\n").append(std::to_string(i));
    ResetTextBox(panel, LOG, text);
    widget<QPlainTextEdit>("TESTPNL_LOG")->verticalScrollBar()->setValue(30);
    EXPECT_EQ(state(LOG).first_visible_line, 30);
    SetCtrlAttribute(panel, LOG, ATTR_FIRST_VISIBLE_LINE, 12);
    EXPECT_EQ(widget<QPlainTextEdit>("TESTPNL_LOG")->verticalScrollBar()->value(), 12);
}

TEST_F(InputTest, TheTabKeyGoesRowByRowThroughTheGroupsThenToThePanelsButtons) {
    widget<QLineEdit>("TESTPNL_FREQ")->setFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 9; ++i) {
        // Each press goes to whichever widget has the focus, so the list records the chain from
        // FREQ; the last stop is the panel's close button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    // Indicators are passed by.
    EXPECT_EQ(order,
              (std::vector<std::string>{"TESTPNL_CRCINIT", "TESTPNL_BYTE", "TESTPNL_MODE",
                                        "TESTPNL_NAME", "TESTPNL_BOX", "TESTPNL_LED",
                                        "TESTPNL_BUTTON", "TESTPNL_TABLE", "TESTPNL_CLOSE"}));
}

// Closing the window is refused: it stays visible and the designated close control gets exactly
// one commit.
TEST_F(InputTest, TheCloseBoxCommitsTheDesignatedControl) {
    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0], (Seen{panel, CLOSE, EVENT_COMMIT}));

    // A panel without a named control closes through its control with the close callback.
    const int other = LoadPanel(0, "test.uir", kOtherPanel);
    // The other panel is shown first, so the close can be seen to hide it.
    DisplayPanel(other);
    front_end->window(other)->close();
    QApplication::processEvents();
    EXPECT_FALSE(front_end->window(other)->isVisible());
}

// A dimmed close control blocks the close as well: no event, and the window stays visible.
TEST_F(InputTest, TheCloseBoxOfADimmedCloseControlDoesNothing) {
    SetCtrlAttribute(panel, CLOSE, ATTR_DIMMED, 1);
    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(seen().empty());
    EXPECT_TRUE(window->isVisible());
}

// The action is triggered directly, without a mouse, and is found by its text among the window's
// actions.
TEST_F(InputTest, AMenuPickRunsTheMenuCallback) {
    QAction* item = nullptr;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == "New Project") item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0], (Seen{panel, kMenuNew, 0, GetPanelMenuBar(panel), 0}));
}

// A timer ticks whether its panel is shown, hidden or was never shown.
TEST_F(InputTest, AnEnabledTimerTicks) {
    // The callback turns its timer off at the first tick, so a repeating timer cannot add a second
    // record before the size check; the unary plus turns the lambda into a plain function pointer.
    RegisterCallback(
        "record_CB", +[](int p, int c, int event, void*, int, int) {
            seen().push_back({p, c, event});
            if (event == EVENT_TIMER_TICK) SetCtrlAttribute(p, c, ATTR_ENABLED, 0);
            return 0;
        });
    const int never_shown = LoadPanel(0, "test.uir", kTestPanel);
    const int hidden = LoadPanel(0, "test.uir", kTestPanel);
    DisplayPanel(hidden);
    HidePanel(hidden);
    // Three panels: the displayed fixture panel, one shown and then hidden, and one never
    // displayed; each must tick once.
    for (int p : {panel, hidden, never_shown}) {
        SCOPED_TRACE(p);
        seen().clear();
        SetCtrlAttribute(p, TIMER, ATTR_ENABLED, 1);
        EXPECT_TRUE(wait_for_event([] { return !seen().empty(); }));
        ASSERT_EQ(seen().size(), 1u);
        EXPECT_EQ(seen()[0], (Seen{p, TIMER, EVENT_TIMER_TICK}));
    }
}

} // namespace
} // namespace guitest
