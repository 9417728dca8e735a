// SIGTERM, SIGINT and SIGHUP end the tool as its Exit does: the signal's handler only wakes
// the event loop, which runs the end; a wait for a child or a popup that is up ends first.
#include "vcocal_window_fixture.h"

#include "ui/control.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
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

class TerminationTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        front_end->end_on_signals([this] {
            ++ends;
            QuitUserInterface(0);
        });
    }
    DefaultEndingSignals defaults_; // made before SetUp, put back after TearDown
    int ends = 0;
};

TEST_F(TerminationTest, EachSignalEndsTheEventLoopThroughTheEnd) {
    for (const int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        ends = 0;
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

// What the end does while they are up: ends_while_up, -1 until they are.
TEST_F(TerminationTest, SignalWaitsForTheEndOfAWaitOrAPopup) {
    const struct {
        const char* what;
        void (*open_and_close)(const int& ends, int& ends_while_up);
    } cases[] = {
        {"wait",
         [](const int& ends, int& ends_while_up) {
             ui::front_end()->begin_wait("Building");
             std::raise(SIGTERM);
             ui::front_end()->wait_tick();
             QApplication::processEvents();
             ends_while_up = ends;
             ui::front_end()->end_wait();
         }},
        {"popup",
         [](const int& ends, int& ends_while_up) {
             when_shown([&](QWidget* dialog) {
                 std::raise(SIGTERM);
                 QApplication::processEvents();
                 ends_while_up = ends;
                 QTest::keyClick(dialog, Qt::Key_Escape);
             });
             MessagePopup("Warning", "Download failed");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ends = 0;
        int ends_while_up = -1;
        c.open_and_close(ends, ends_while_up);
        EXPECT_EQ(ends_while_up, 0);
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(run_until_quit(), 0);
        EXPECT_EQ(ends, 1);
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

class VcoCalTerminationTest : public VcoCalWindowTest {
  protected:
    DefaultEndingSignals defaults_;
};

// The signal comes from outside in the middle of a run: the run ends as with Exit, with the
// debugger and the run's two files.
TEST_F(VcoCalTerminationTest, TerminationSignalEndsTheRunAsExitDoes) {
    put_qmprog(staying_qmprog);
    front_end_->end_on_signals(quit_tool);
    DisplayPanel(VcoCalPnlNum);
    for (const int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        std::filesystem::remove(dir_ / "ctl/pid");
        ASSERT_EQ(vcocal_launch(), 0);
        ASSERT_TRUE(
            wait_for_event([&] { return dir_.text_of("ctl/pid").value_or("").ends_with('\n'); }));
        const pid_t debugger = std::stoi(*dir_.text_of("ctl/pid"));
        ASSERT_FALSE(std::filesystem::is_empty(tmp()));

        ASSERT_EQ(::kill(::getpid(), sig), 0);
        EXPECT_EQ(run_until_quit(), 0);
        EXPECT_EQ(vcocal_state, 0);
        EXPECT_TRUE(std::filesystem::is_empty(tmp())) << "the run's files are left";
        EXPECT_TRUE(::kill(debugger, 0) == -1 && errno == ESRCH) << "the debugger runs on";
    }
}

} // namespace
} // namespace guitest
