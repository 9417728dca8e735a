// The popups as Qt dialogs, answered as a user would: a click, Enter or Escape; the folder
// dialog; the busy dialog around a wait for a program.
#include "gui_fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace guitest {
namespace {

// Returns the first visible push button whose label matches exactly, or nullptr. Hidden buttons
// are skipped, so a popup's unused button slots never match. Labels are compared as Qt stores
// them, with "&" doubled.
QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// The folder dialog's "Choose" button, as the user presses it.
void choose(QWidget* dialog) {
    // Presses the Open-role button of the dialog's first button box. This works because the folder
    // dialog is Qt's own, not the native one, as the test below checks.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
}

// Joins the text of every label in child order, without separators. The exact comparisons below
// therefore also require every other label to be empty.
QString shown_text(QWidget* dialog) {
    QString all;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        all += l->text();
    return all;
}

// how names the case in the test name, answer acts on the shown dialog, and expected is the button
// number the popup should return.
struct Answer {
    const char* how;
    std::function<void(QWidget*)> answer;
    int expected;
};

class GenericPopupTest : public GuiTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(GenericPopupTest, AnswersWithTheNumberOfTheButton) {
    QString title, text;
    // The handler runs while the popup's own loop is up; the captured values are checked only
    // after the blocking call returns.
    when_shown([&](QWidget* dialog) {
        title = dialog->windowTitle();
        text = shown_text(dialog);
        GetParam().answer(dialog);
    });
    // The buttons are numbered by position: Cancel is 1, Exit without saving is 2, Save & exit is
    // 3. Per the cases below, Enter gives 3 while Escape and the close box give 1.
    const int answer = GenericMessagePopup(
        "Modified Parameters", "Some parameters have been modified. Save now?", "Cancel",
        "Exit without saving", "Save & exit", nullptr, VAL_GENERIC_POPUP_NO_CTRL,
        VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1);
    EXPECT_EQ(answer, GetParam().expected);
    EXPECT_EQ(title, "Modified Parameters");
    EXPECT_EQ(text, "Some parameters have been modified. Save now?");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GenericPopupTest,
    ::testing::Values(Answer{"click", [](QWidget* d) { button(d, "Exit without saving")->click(); },
                             2},
                      Answer{"enter",
                             [](QWidget* d) {
                                 // Enter is the Enter button's, wherever the focus is.
                                 button(d, "Cancel")->setFocus();
                                 // Return goes to Cancel, which has the focus, yet the expected
                                 // answer is 3, not 1.
                                 QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                             },
                             3},
                      Answer{"escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 1},
                      Answer{"close box", [](QWidget* d) { d->close(); }, 1}),
    [](const auto& info) {
        // Parameter names must be identifiers, so the space in "close box" becomes an underscore.
        return std::string(info.param.how) == "close box" ? "close_box" : info.param.how;
    });

TEST_F(GuiTest, TheFocusStartsOnTheFocusButton) {
    QString focused;
    when_shown([&](QWidget* d) {
        if (auto* b = qobject_cast<QPushButton*>(d->focusWidget())) focused = b->text();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    GenericMessagePopup("Modified Parameters", "Save now?", "Cancel", "Close without saving",
                        "Save & Close", nullptr, 0, 3, 3, 1);
    // The popup doubles "&" so that Qt shows it literally instead of treating it as a mnemonic
    // marker.
    EXPECT_EQ(focused, "Save && Close");
}

TEST_F(GuiTest, APopupWithoutEscapeButtonIgnoresEscape) {
    when_shown([](QWidget* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        button(d, "Yes")->click();
    });
    // With 0 as the escape button, Escape leaves the dialog visible, and only the click on Yes
    // ends it, returning 1.
    EXPECT_EQ(GenericMessagePopup("Question", "Sure?", "Yes", "No", "", nullptr, 0, 1, 1, 0), 1);
}

TEST_F(GuiTest, AMessagePopupShowsTitleAndTextWithOneOkButton) {
    QString title, text;
    int buttons = 0;
    when_shown([&](QWidget* d) {
        title = d->windowTitle();
        text = shown_text(d);
        // Counts every push button in the dialog; MessagePopup returns 0 when answered with its
        // single OK.
        buttons = static_cast<int>(d->findChildren<QPushButton*>().size());
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(MessagePopup("Warning", "Download failed"), 0);
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text, "Download failed");
    EXPECT_EQ(buttons, 1);
}

// Clicks the panel's button and closes its window while the modal popup is up. seen() stays empty
// both during the popup and after it, so the events were dropped, not queued.
TEST_F(GuiTest, WhileAPopupIsUpTheCallbacksWait) {
    when_shown([this](QWidget* d) {
        QTest::mouseClick(widget<QPushButton>("TESTPNL_BUTTON"), Qt::LeftButton);
        window->close();
        QApplication::processEvents();
        EXPECT_TRUE(seen().empty());
        button(d, "OK")->click();
    });
    MessagePopup("Warning", "Download failed");
    EXPECT_TRUE(seen().empty()); // the panel was blocked: nothing was clicked
}

TEST_F(GuiTest, TimerTicksWaitForThePopupAndCoalesce) {
    SetCtrlAttribute(panel, TIMER, ATTR_ENABLED, 1);
    int ticks = 0;
    // Counts the Qt timer's own timeouts directly, independent of the panel's callback.
    QObject::connect(window->findChild<QTimer*>(), &QTimer::timeout, [&] { ++ticks; });
    when_shown([&](QWidget* d) {
        EXPECT_TRUE(wait_for_event([&] { return ticks >= 3; }));
        EXPECT_TRUE(seen().empty());
        QTest::keyClick(d, Qt::Key_Return);
    });
    MessagePopup("Warning", "Download failed");
    // The timer is disabled before the check so that no later tick can add to seen().
    SetCtrlAttribute(panel, TIMER, ATTR_ENABLED, 0);
    // Three or more ticks of the Qt timer while the popup was up: one tick for the callback.
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TIMER, EVENT_TIMER_TICK}}));
}

class FolderPopupTest : public GuiTest {
  protected:
    // A fresh folder for each test, used as the dialog's starting directory.
    QTemporaryDir dir;
};

TEST_F(FolderPopupTest, ChoosingAFolderGivesItsPath) {
    bool can_make = true;
    when_shown([&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
        QWidget* make = dialog->findChild<QWidget*>("newFolderButton");
        can_make = make && make->isVisible();
        choose(dialog);
    });
    std::string path;
    // The third argument shows Cancel and the fourth the new-folder button; a choice returns 1 and
    // writes the chosen path.
    EXPECT_EQ(DirSelectPopup(dir.path().toStdString(), "Select Project Directory", 1, 0, &path), 1);
    EXPECT_EQ(path, dir.path().toStdString());
    EXPECT_FALSE(can_make);
}

TEST_F(FolderPopupTest, CancelGivesZeroAndKeepsThePath) {
    bool can_make = false;
    when_shown([&](QWidget* d) {
        QWidget* make = d->findChild<QWidget*>("newFolderButton");
        can_make = make && make->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    std::string path = "unchanged";
    // Cancel returns 0 and leaves the caller's string untouched.
    EXPECT_EQ(DirSelectPopup(dir.path().toStdString(), "Choose directory", 1, 1, &path), 0);
    EXPECT_EQ(path, "unchanged");
    EXPECT_TRUE(can_make);
}

TEST_F(FolderPopupTest, WithoutCancelOnlyAChoiceEndsIt) {
    bool cancel_shown = true;
    when_shown([&](QWidget* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        // Neither Escape nor close() ends the dialog when it has no Cancel.
        EXPECT_TRUE(d->isVisible());
        cancel_shown =
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->isVisible();
        choose(d);
    });
    std::string path;
    EXPECT_EQ(DirSelectPopup(dir.path().toStdString(), "Choose directory", 0, 1, &path), 1);
    EXPECT_FALSE(cancel_shown);
}

TEST_F(GuiTest, AWaitShowsAModalBusyDialogUntilItEnds) {
    // The busy dialog is already the active modal widget when begin_wait returns, with no event
    // loop run in between.
    ui::begin_wait("Compiling MASTER");
    QWidget* busy = QApplication::activeModalWidget();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(shown_text(busy).contains("Compiling MASTER"));
    QTest::keyClick(busy, Qt::Key_Escape); // the user cannot close it
    EXPECT_EQ(QApplication::activeModalWidget(), busy);
    QTest::mouseClick(widget<QPushButton>("TESTPNL_BUTTON"), Qt::LeftButton);
    ui::end_wait();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The click made during the wait is not delivered, even after end_wait.
    EXPECT_TRUE(seen().empty());
}

} // namespace
} // namespace guitest
