// SIGTERM, SIGINT and SIGHUP end the tool as its Exit does, whatever is up: the signal's
// handler only wakes the event loop; a popup, dialog or menu goes unanswered, a wait for a
// child ends the child, the callback that opened it goes no further, and the end runs after it.
#include "vcocal_window_fixture.h"

#include "output/fileio.h"
#include "support/proc_state.h"
#include "ui/control.h"
#include "ui/resource/QM_Wavelore.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace guitest {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signals as a program starts with them, whatever the test runner ignores (nohup), and
// back as they were afterwards.
class DefaultEndingSignals {
  public:
    DefaultEndingSignals() {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &dfl, &saved_[i]);
    }
    ~DefaultEndingSignals() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &saved_[i], nullptr);
    }
    DefaultEndingSignals(const DefaultEndingSignals&) = delete;
    DefaultEndingSignals& operator=(const DefaultEndingSignals&) = delete;

  private:
    struct sigaction saved_[std::size(kEndingSignals)];
};

// Raises sig once a popup, dialog or menu is up. What the signal leaves up is hidden once the
// time for the event has passed, which ends its loop, so that the test fails instead of
// hanging.
void raise_when_up(int sig) {
    QTimer::singleShot(0, [sig] {
        QPointer<QWidget> up = QApplication::activePopupWidget();
        if (!up) up = QApplication::activeModalWidget();
        ASSERT_NE(up, nullptr);
        std::raise(sig);
        if (wait_for_event([&] { return !up || !up->isVisible(); })) return;
        ADD_FAILURE() << "the signal left " << up->metaObject()->className() << " up";
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((qobject_cast<QDialog*>(w) || qobject_cast<QMenu*>(w)) && w->isVisible()) w->hide();
    });
}

class TerminationTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        front_end->end_on_signals([this] {
            ++ends;
            QuitUserInterface(0);
        });
    }
    // The tool ends once: a case of a test begins as a fresh start.
    void fresh_start() {
        ui::reset_dispatcher();
        ends = 0;
    }

    DefaultEndingSignals defaults_; // made before SetUp, put back after TearDown
    int ends = 0;
};

TEST_F(TerminationTest, EachSignalEndsTheEventLoopThroughTheEnd) {
    for (const int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        fresh_start();
        ASSERT_EQ(std::raise(sig), 0);
        EXPECT_EQ(ends, 0) << "run inside the handler";
        EXPECT_EQ(run_until_quit(), 0);
        EXPECT_EQ(ends, 1);
    }
}

class IgnoredSignalTest : public GuiTest {
  protected:
    DefaultEndingSignals defaults_;
};

// As under nohup: a signal that the tool was started ignoring stays ignored.
TEST_F(IgnoredSignalTest, StaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, nullptr), 0);
    int ends = 0;
    front_end->end_on_signals([&] { ++ends; });
    ASSERT_EQ(std::raise(SIGHUP), 0);
    QApplication::processEvents();
    EXPECT_EQ(ends, 0);
    front_end.reset();
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "put back as it was";
}

// What the button's callback opens, and whether it went on after it.
std::function<void()> opened_by_callback;
bool went_on = false;

int opens_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    opened_by_callback();
    went_on = true;
    return 0;
}

TEST_F(TerminationTest, WhatIsUpGoesUnansweredAndItsCallbackNoFurther) {
    RegisterCallback("record_CB", opens_CB); // the button's callback, among others
    const struct {
        const char* what;
        std::function<void()> open; // in the callback
    } cases[] = {
        {"message",
         [] {
             raise_when_up(SIGTERM);
             MessagePopup("Warning", "Download failed");
         }},
        {"question",
         [] {
             raise_when_up(SIGTERM);
             GenericMessagePopup(
                 "Modified Parameters", "Some parameters have been modified. Save now?", "Cancel",
                 "Exit without saving", "Save & exit", nullptr, VAL_GENERIC_POPUP_NO_CTRL,
                 VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1);
         }},
        {"folder dialog without a cancel",
         [] {
             raise_when_up(SIGTERM);
             std::string path;
             DirSelectPopup("", "Select Project Directory", 0, 0, &path);
         }},
        // A menu with an event loop of its own, over the dialog's.
        {"folder dialog's context menu",
         [] {
             QTimer::singleShot(0, [] {
                 auto* view = QApplication::activeModalWidget()->findChild<QListView*>("listView");
                 ASSERT_NE(view, nullptr);
                 const QPoint at = view->viewport()->rect().center();
                 QContextMenuEvent menu(QContextMenuEvent::Mouse, at,
                                        view->viewport()->mapToGlobal(at));
                 raise_when_up(SIGTERM);
                 QApplication::sendEvent(view->viewport(), &menu);
             });
             std::string path;
             DirSelectPopup("", "Select Project Directory", 1, 1, &path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        went_on = false;
        opened_by_callback = c.open;
        QTimer::singleShot(0, [this] {
            QTest::mouseClick(widget<QPushButton>("TESTPNL_BUTTON"), Qt::LeftButton);
        });
        EXPECT_EQ(run_until_quit(), 0);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(went_on);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// The stand-in debugger: leaves its pid in ctl/pid and runs until it is ended.
const char* const staying_qmprog = R"(#!/bin/sh
case "$1" in --flashprog=*) exit 0;; esac
ctl="$(dirname "$0")/../../ctl"
mkdir -p "$ctl"
echo $$ > "$ctl/pid.tmp"
mv "$ctl/pid.tmp" "$ctl/pid"
while :; do sleep 0.05; done
)";

// The tool's own panels with the Exit of main, as the program has them.
class ToolTerminationTest : public VcoCalWindowTest {
  protected:
    void SetUp() override {
        VcoCalWindowTest::SetUp();
        front_end_->end_on_signals(quit_tool);
        saved_vovezurarova_path_ = vovezurarova_path;
        vovezurarova_path = dir_ / "vv/bin";
        projectdir = dir_ / "project";
        std::filesystem::create_directories(projectdir / "MASTER");
        dir_.put("project/QM_Wave_Lore_output/config.c", "config");
    }
    void TearDown() override {
        vovezurarova_path = saved_vovezurarova_path_;
        projectdir.clear();
        VcoCalWindowTest::TearDown();
    }
    // What a commit of the control does while the event loop runs, first arming what comes
    // while its callback runs; the loop's code.
    int commit_in_the_loop(
        int panel, int control, std::function<void()> first = [] {}) {
        QTimer::singleShot(0, [=] {
            first();
            ui::post_ctrl_event(panel, control, EVENT_COMMIT);
        });
        return run_until_quit();
    }
    pid_t pid_in(const char* rel) const { return std::stoi(dir_.text_of(rel).value_or("0")); }

    DefaultEndingSignals defaults_;
    std::filesystem::path saved_vovezurarova_path_;
};

// The signal comes from outside in the middle of a run, with nothing up or under the question
// of Exit: the run ends as with Exit, with the debugger and the run's two files, and nothing is
// saved.
TEST_F(ToolTerminationTest, TerminationSignalEndsTheRunAsExitDoes) {
    put_qmprog(staying_qmprog);
    DisplayPanel(VcoCalPnlNum);
    const struct {
        int sig;
        bool asked; // the settings are modified: Exit asks whether to save them
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.asked ? ", asked" : ""));
        ui::reset_dispatcher();
        std::filesystem::remove(dir_ / "ctl/pid");
        ASSERT_EQ(vcocal_launch(), 0);
        ASSERT_TRUE(
            wait_for_event([&] { return dir_.text_of("ctl/pid").value_or("").ends_with('\n'); }));
        const pid_t debugger = pid_in("ctl/pid");
        ASSERT_FALSE(std::filesystem::is_empty(tmp()));

        int code = -1;
        if (c.asked) {
            set_wlstate(WlState::Modified);
            code = commit_in_the_loop(MainPnlNum, MAINPNL_QUIT, [&] { raise_when_up(c.sig); });
        } else {
            ASSERT_EQ(::kill(::getpid(), c.sig), 0);
            code = run_until_quit();
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(vcocal_state, 0);
        EXPECT_TRUE(std::filesystem::is_empty(tmp())) << "the run's files are left";
        EXPECT_TRUE(testsupport::wait_until([&] { return testsupport::ended(debugger); }))
            << "the debugger runs on";
        EXPECT_FALSE(sys::file_exists(projectdir / STATE_FILE_NAME)) << "saved unasked";
    }
}

// The build tool sends the signal itself once the tool waits for it, and leaves its pid and
// that of its own child; it would run beyond every wait of the test, and then say so.
std::string signalling_build_tool(const std::string& prelude) {
    return "#!/bin/sh\nctl=\"$(dirname \"$0\")/../../ctl\"\nmkdir -p \"$ctl\"\n" + prelude +
           "sleep " + std::to_string(testsupport::beyond_every_wait.count()) +
           " &\necho $! > \"$ctl/grandchild\"\necho $$ > \"$ctl/child\"\n"
           "kill -TERM $PPID\nwait\necho > \"$ctl/outlived\"\n";
}

// During a build the tool waits for the build tool: the signal ends the build's processes,
// also when they ignore SIGTERM, and the tool; nothing is flashed.
TEST_F(ToolTerminationTest, ABuildThatTheToolWaitsForEndsWithIt) {
    put_qmprog("#!/bin/sh\necho flashed > \"$(dirname \"$0\")/../../flashed\"\n");
    for (const char* prelude : {"", "trap '' TERM\n"}) {
        SCOPED_TRACE(*prelude ? "ignoring SIGTERM" : "ending on SIGTERM");
        ui::reset_dispatcher();
        std::filesystem::remove_all(dir_ / "ctl");
        dir_.put("vv/bin/vovezurarova", signalling_build_tool(prelude));
        std::filesystem::permissions(dir_ / "vv/bin/vovezurarova",
                                     std::filesystem::perms::owner_all);

        EXPECT_EQ(commit_in_the_loop(MainPnlNum, MAINPNL_CDMASTER), 0);
        for (const char* who : {"ctl/child", "ctl/grandchild"}) {
            const pid_t pid = pid_in(who);
            ASSERT_GT(pid, 0) << who;
            EXPECT_TRUE(testsupport::wait_until([&] { return testsupport::ended(pid); }))
                << who << " runs on";
        }
        EXPECT_FALSE(sys::file_exists(dir_ / "ctl/outlived")) << "the build ran to its end";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(sys::file_exists(dir_ / "flashed"));
    }
}

// The IDE, started detached, sends the signal itself while the tool waits for an early end
// of it, leaves its pid and runs on.
TEST_F(ToolTerminationTest, AnIdeStartedDetachedRunsOn) {
    testsupport::ScopedEnv launch_wait{"QMW_LAUNCH_WAIT_MS"};
    launch_wait.set(testsupport::launch_wait_for_the_end());
    dir_.put("vv/bin/vovezurarova", "#!/bin/sh\nctl=\"$(dirname \"$0\")/../../ctl\"\n"
                                    "mkdir -p \"$ctl\"\necho $$ > \"$ctl/ide\"\n"
                                    "kill -TERM $PPID\nexec sleep " +
                                        std::to_string(testsupport::beyond_every_wait.count()) +
                                        "\n");
    std::filesystem::permissions(dir_ / "vv/bin/vovezurarova", std::filesystem::perms::owner_all);

    EXPECT_EQ(commit_in_the_loop(MainPnlNum, MAINPNL_EDITMASTER), 0);
    const pid_t ide = pid_in("ctl/ide");
    ASSERT_GT(ide, 0);
    EXPECT_FALSE(testsupport::ended(ide));
    EXPECT_TRUE(std::filesystem::is_empty(tmp())) << "the IDE's log is left";
    ::kill(ide, SIGKILL);
    EXPECT_TRUE(testsupport::wait_until([&] { return testsupport::ended(ide); }));
}

} // namespace
} // namespace guitest
