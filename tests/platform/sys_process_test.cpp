/*
 * Runs real child processes through sys::run_and_wait, sys::ChildProcess and sys::launch_detached,
 * mostly as /bin/sh -c scripts, and checks exit codes, signals, logging, hooks and reaping. Each
 * command writes stdout and stderr to a per-test temporary log that SetUp creates and TearDown
 * deletes. Scripts that begin with echo $$ let child_pid read the child's pid back from that log.
 * WaitHooks run before once, during repeatedly while waiting (false stops the wait) and after
 * once; a failed start runs none of them. reaped, gone and testsupport::ended tell a zombie, a
 * reaped child and any ended process apart.
 */
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/temp_file.h"
#include "support/event_wait.h"
#include "support/proc_state.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ended;
using testsupport::wait_until;

// True only once the pid is no longer a child of this process: waitpid fails with ECHILD. A zombie
// that could still be collected makes this false.
bool reaped(pid_t pid) {
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Signal 0 sends nothing and only checks that the pid exists; ESRCH means nothing is left, while a
// zombie still makes this false.
bool gone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh file per test, so scripts that poll the log or print their pid to it never see
        // output of another test.
        auto p = sys::create_temp_file("sys_process_log");
        ASSERT_TRUE(p);
        log_ = *p;
    }
    void TearDown() override { EXPECT_TRUE(sys::delete_file(log_)) << log_; }

    // sh -c takes the whole script as one argument; mode decides whether the log is emptied before
    // the child writes to it.
    sys::Command sh(std::string script, sys::LogMode mode = sys::LogMode::truncate) const {
        return {"/bin/sh", {"-c", std::move(script)}, log_, mode};
    }
    // A missing or unreadable log reads as empty text instead of failing.
    std::string log_text() const { return sys::read_text_file(log_).value_or(""); }

    // The pid that a child script wrote as its first line ("echo $$").
    pid_t child_pid() const {
        std::string text;
        // Polls until a whole line is in the log, so a partly written number is never parsed; on
        // timeout it returns 0, which callers reject with ASSERT_GT.
        const bool written = wait_until([&] {
            text = log_text();
            return text.find('\n') != std::string::npos;
        });
        // stoi stops at the newline, so "1234\nmore" gives 1234.
        return written ? std::stoi(text) : 0;
    }

    std::filesystem::path log_;
};

// A shell ended by a signal reports 128 plus the signal number, e.g. SIGKILL 9 gives 137, with
// signalled set.
struct ExitCase {
    const char* script;
    int exit_code;
    bool signalled;
};

TEST_F(ProcessTest, RunAndWaitReturnsExitCodeOrSignal) {
    const ExitCase cases[] = {
        {"exit 0", 0, false},
        {"exit 3", 3, false},
        {"kill -KILL $$", 128 + SIGKILL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const sys::RunResult r = sys::run_and_wait(sh(c.script));
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.signalled, c.signalled);
        EXPECT_EQ(r.ok(), c.exit_code == 0);
        // A signalled end carries an error text; a normal exit of any code carries none.
        EXPECT_EQ(r.error.empty(), !c.signalled);
    }
}

// Two ways a start can fail, a missing program and a log that cannot be opened; the error text
// must name the failing path.
TEST_F(ProcessTest, FailedStartIsNonzeroAndSkipsHooks) {
    const struct {
        sys::Command cmd;
        std::string named;
    } cases[] = {
        {{"/nonexistent/tool", {}, log_}, "/nonexistent/tool"},
        {{"/bin/true", {}, "/nonexistent/build.log"}, "/nonexistent/build.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        int hook_calls = 0;
        // Every hook counts its calls, so the test can show that none of them ran.
        const sys::WaitHooks hooks{.before = [&](const sys::Command&) { ++hook_calls; },
                                   .during =
                                       [&] {
                                           ++hook_calls;
                                           return true;
                                       },
                                   .after = [&] { ++hook_calls; }};
        const sys::RunResult r = sys::run_and_wait(c.cmd, hooks);
        EXPECT_FALSE(r.started);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        EXPECT_EQ(hook_calls, 0);
    }
}

TEST_F(ProcessTest, HooksRunOnceAroundTheWait) {
    std::vector<std::string> events;
    const sys::WaitHooks hooks{
        .before =
            [&](const sys::Command& cmd) { events.push_back("before " + cmd.program.string()); },
        .during = {},
        .after = [&] { events.push_back("after " + log_text()); }};
    // The after hook reads the log, so "done\n" there shows it runs only once the child has ended;
    // an empty during hook is simply skipped.
    sys::run_and_wait(sh("echo done"), hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"before /bin/sh", "after done\n"}));
}

TEST_F(ProcessTest, DuringHookRunsWhileTheChildRuns) {
    std::vector<std::string> events;
    // The child ends once the hook has written to its log.
    const sys::WaitHooks hooks{.before = [&](const sys::Command&) { events.push_back("before"); },
                               .during =
                                   [&] {
                                       // Only the first during call writes the log; later calls
                                       // just keep the wait going, so "during" is recorded once.
                                       if (events.back() == "during") return true;
                                       events.push_back("during");
                                       EXPECT_TRUE(sys::write_text_file(log_, "go\n"));
                                       return true;
                                   },
                               .after = [&] { events.push_back("after"); }};
    // The script loops until the log is non-empty, so it can end only after the during hook has
    // written to it; exit 4 shows the code comes through.
    const sys::RunResult r = sys::run_and_wait(
        sh("while [ ! -s '" + log_.string() + "' ]; do sleep 0.01; done; exit 4"), hooks);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "during", "after"}));
}

TEST_F(ProcessTest, ArgumentsReachTheChildUnchanged) {
    // Quotes, shell expansions, separators, a newline, an empty string and a glob: printf must
    // receive each one verbatim, so none may pass through a shell.
    const std::vector<std::string> args = {
        "two words",
        "\"double\" and 'single'",
        "$(touch /tmp/sys_process_pwned)",
        "`id`",
        "a; exit 7",
        "line one\nline two",
        "",
        "*",
        "\\ back\\slash",
    };
    // printf reuses [%s] for every remaining argument, so each comes out bracketed and the empty
    // one as [].
    sys::Command cmd{"/usr/bin/printf", {"[%s]"}, log_};
    cmd.args.insert(cmd.args.end(), args.begin(), args.end());
    std::string expected;
    for (const auto& a : args)
        expected += "[" + a + "]";

    const sys::RunResult r = sys::run_and_wait(cmd);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(log_text(), expected);
}

TEST_F(ProcessTest, OutputAndErrorGoToTheLog) {
    const struct {
        sys::LogMode mode;
        const char* expected;
    } cases[] = {
        {sys::LogMode::append, "old\nout\nerr\n"},
        {sys::LogMode::truncate, "out\nerr\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // old\n is written first; append keeps it, truncate drops it, and stderr lands after
        // stdout in the same log.
        ASSERT_TRUE(sys::write_text_file(log_, "old\n"));
        EXPECT_TRUE(sys::run_and_wait(sh("echo out; echo err >&2", c.mode)).ok());
        EXPECT_EQ(log_text(), c.expected);
    }
}

TEST_F(ProcessTest, ChildInheritsNoStrayDescriptor) {
    const int fd = ::open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    // Descriptors 0 to 2 are already open, so a new one is at least 3.
    ASSERT_GE(fd, 3);
    // /proc/self/fd inside the shell lists its own descriptors; the script succeeds only if this
    // number is absent there.
    const std::string script = "[ ! -e /proc/self/fd/" + std::to_string(fd) + " ]";
    const sys::RunResult r = sys::run_and_wait(sh(script));
    ::close(fd);
    EXPECT_TRUE(r.ok()) << "descriptor " << fd << " leaked into the child";
}

TEST_F(ProcessTest, PolledChildReportsItsExitCode) {
    sys::ChildProcess child;
    // Before any start there is no child, so poll reports none.
    EXPECT_EQ(child.poll(), sys::ChildProcess::State::none);
    ASSERT_TRUE(child.start(sh("exit 3")));
    // Once poll has seen the end, later polls keep reporting exited and result keeps the exit
    // code.
    EXPECT_TRUE(wait_until([&] { return child.poll() == sys::ChildProcess::State::exited; }));
    EXPECT_EQ(child.poll(), sys::ChildProcess::State::exited);
    EXPECT_EQ(child.result().exit_code, 3);
    EXPECT_FALSE(child.result().signalled);
}

TEST_F(ProcessTest, TerminateEndsAndReapsTheChild) {
    const struct {
        const char* script;
        int signal;
    } cases[] = {
        {"echo $$; exec sleep 30", SIGTERM},
        {"trap '' TERM; echo $$; exec sleep 30", SIGKILL}, // SIGTERM stays ignored after exec
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        sys::ChildProcess child;
        ASSERT_TRUE(child.start(sh(c.script)));
        // The pid line comes after the trap, so in the second row SIGTERM is already ignored when
        // terminate is called.
        const pid_t pid = child_pid();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(child.poll(), sys::ChildProcess::State::running);
        // start refuses while a child runs and keeps the first child, whose end is checked below.
        EXPECT_FALSE(child.start(sh("exit 0"))) << "a second child while one runs";

        // terminate returns only after the child is reaped: the next poll is exited at once, and
        // the signal shows whether SIGTERM sufficed or SIGKILL followed.
        child.terminate();
        EXPECT_EQ(child.poll(), sys::ChildProcess::State::exited);
        EXPECT_TRUE(child.result().signalled);
        EXPECT_EQ(child.result().exit_code, 128 + c.signal);
        EXPECT_TRUE(reaped(pid));
    }
}

TEST_F(ProcessTest, DestructorReapsARunningChild) {
    pid_t pid = 0;
    {
        sys::ChildProcess child;
        ASSERT_TRUE(child.start(sh("echo $$; exec sleep 30")));
        pid = child_pid();
        ASSERT_GT(pid, 0);
    }
    // Leaving the scope destroyed child while sleep still ran; reaped shows the destructor also
    // collected it.
    EXPECT_TRUE(reaped(pid));
}

// A tool killed with SIGKILL takes its polled child along, and the child it waits for
// (hold_child stands for the tool). The child would sleep beyond every wait of the test.
TEST_F(ProcessTest, ChildEndsWhenItsParentIsKilled) {
    const std::string beyond_the_wait = std::to_string(testsupport::beyond_every_wait.count());
    // Without --wait the holder polls its child, with it the holder waits for it; the child writes
    // its pid to its own file because the shared log's first line is the holder's pid.
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--wait"}}) {
        SCOPED_TRACE(mode.empty() ? "polled" : "waited for");
        const auto child_log = sys::create_temp_file("sys_process_child");
        ASSERT_TRUE(child_log);
        std::vector<std::string> args = mode;
        // In sh -c the word after the script becomes $0 and the next one $1, so $1 is the child's
        // pid file.
        args.insert(args.end(), {"/bin/sh", "-c", "echo $$ > \"$1\"; exec sleep " + beyond_the_wait,
                                 "sh", child_log->string()});
        sys::ChildProcess holder;
        ASSERT_TRUE(holder.start({QMW_HOLD_CHILD, args, log_}));
        const pid_t holder_pid = child_pid();
        ASSERT_GT(holder_pid, 0);
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = sys::read_text_file(*child_log).value_or("");
            return text.find('\n') != std::string::npos;
        }));
        EXPECT_TRUE(sys::delete_file(*child_log));
        const pid_t pid = std::stoi(text);

        ::kill(holder_pid, SIGKILL);
        EXPECT_TRUE(wait_until([&] { return holder.poll() == sys::ChildProcess::State::exited; }));
        // SIGKILL cannot be caught, so nothing in the holder runs after it, yet its child must
        // still end.
        EXPECT_EQ(holder.result().exit_code, 128 + SIGKILL);
        // Whoever adopted it may not reap it: a zombie has ended too.
        EXPECT_TRUE(wait_until([&] { return ended(pid); })) << "child " << pid << " runs on";
    }
}

// A wait that its hook stops ends the child and what the child started, each in its process
// group: SIGTERM, then SIGKILL for what ignores it.
TEST_F(ProcessTest, RunAndWaitStoppedByItsHookEndsTheChildsGroup) {
    const struct {
        const char* name;
        const char* script;
        int signal;
    } cases[] = {
        {"EndsOnSigterm", "", SIGTERM},
        {"IgnoresSigterm", "trap '' TERM; ", SIGKILL}, // and so does its child
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Its pid, then its child's; the child would sleep beyond every wait of the test.
        const std::string script = std::string(c.script) + "echo $$; sleep " +
                                   std::to_string(testsupport::beyond_every_wait.count()) +
                                   " & echo $!; wait";
        std::string text;
        const sys::WaitHooks hooks{.before = {},
                                   .during =
                                       [&] {
                                           text = log_text();
                                           // Returns false, which stops the wait, once both pid
                                           // lines are in the log: the shell's from echo $$ and
                                           // the background sleep's from echo $!.
                                           return std::count(text.begin(), text.end(), '\n') < 2;
                                       },
                                   .after = {}};
        const sys::RunResult r = sys::run_and_wait(sh(script), hooks);
        // Stopping the wait ends the shell by SIGTERM, or by SIGKILL when it ignores SIGTERM.
        EXPECT_TRUE(r.signalled);
        EXPECT_EQ(r.exit_code, 128 + c.signal);
        const std::size_t nl = text.find('\n');
        ASSERT_NE(nl, std::string::npos);
        const pid_t pid = std::stoi(text);
        const pid_t grandchild = std::stoi(text.substr(nl + 1));
        EXPECT_TRUE(reaped(pid));
        // ended rather than reaped, since the sleep is not this process's child and whoever
        // adopted it may leave it a zombie.
        EXPECT_TRUE(wait_until([&] { return ended(grandchild); }))
            << "the child's child " << grandchild << " runs on";
    }
}

TEST_F(ProcessTest, FailedStartKeepsNoChild) {
    sys::ChildProcess child;
    // The error names the program that failed to start, and no child is kept, so poll is none
    // again.
    const sys::Status s = child.start({"/nonexistent/qmprog", {}, log_});
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("/nonexistent/qmprog"), std::string::npos) << s.error;
    EXPECT_EQ(child.poll(), sys::ChildProcess::State::none);
}

TEST_F(ProcessTest, DetachedChildIsNotLeftAZombie) {
    // A zero grace returns at once; gone shows the short-lived child was then reaped without the
    // test ever waiting for it.
    ASSERT_TRUE(sys::launch_detached(sh("echo $$"), std::chrono::milliseconds(0)).result.started);
    const pid_t pid = child_pid();
    ASSERT_GT(pid, 0);
    // A zombie still answers kill(pid, 0); only a reaped child is gone.
    EXPECT_TRUE(wait_until([&] { return gone(pid); }));

    // A program that does not exist reports started false.
    EXPECT_FALSE(
        sys::launch_detached({"/nonexistent/vovezurarova", {}, log_}, std::chrono::milliseconds(0))
            .result.started);
}

// The wait for an early end tells a child that ends, and how, from one that runs on past it;
// it ends with the child.
TEST_F(ProcessTest, DetachedLaunchWaitsBrieflyForAnEarlyEnd) {
    using std::chrono::milliseconds;
    // running means the child was still up when launch_detached returned; exit_code is checked
    // only when it was not.
    const struct {
        const char* name;
        sys::Command cmd;
        milliseconds grace;
        bool stop; // the hook stops the wait
        bool started;
        bool running;
        int exit_code; // when it ended within the wait
    } cases[] = {
        {"EndsWell", sh("exit 0"), testsupport::wait_left(), false, true, false, 0},
        {"EndsWithAnError", sh("echo cannot; exit 3"), testsupport::wait_left(), false, true, false,
         3},
        {"Signalled", sh("kill -TERM $$"), testsupport::wait_left(), false, true, false,
         128 + SIGTERM},
        {"RunsOn", sh("echo $$; exec sleep 300"), milliseconds(100), false, true, true, -1},
        // Would end once the hook is called again.
        {"StoppedByTheHook",
         sh("echo $$; while [ ! -s '" + log_.string() + ".go' ]; do sleep 0.01; done; exit 4"),
         testsupport::wait_left(), true, true, true, -1},
        {"DoesNotStart",
         {"/nonexistent/vovezurarova", {}, log_},
         milliseconds(100),
         false,
         false,
         false,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int before = 0, after = 0;
        bool stopped = false;
        const sys::WaitHooks hooks{
            .before = [&](const sys::Command&) { ++before; },
            .during =
                [&] {
                    // In StoppedByTheHook the first call sets stopped and returns false; the .go
                    // file is written only on a later call, so running must be true, showing the
                    // hook is not called after it stopped the wait.
                    if (stopped) {
                        EXPECT_TRUE(sys::write_text_file(log_.string() + ".go", "go\n"));
                    }
                    stopped = c.stop;
                    return !c.stop;
                },
            .after = [&] { ++after; }};
        const sys::DetachedLaunch l = sys::launch_detached(c.cmd, c.grace, hooks);
        EXPECT_EQ(l.result.started, c.started);
        EXPECT_EQ(l.running, c.running);
        // before and after run once for a started child and never for a failed start.
        EXPECT_EQ(before, c.started ? 1 : 0);
        EXPECT_EQ(after, before);
        if (!c.running) {
            EXPECT_EQ(l.result.exit_code, c.exit_code);
            continue;
        }
        // A child that runs on is killed here by its logged pid; gone then shows something reaps
        // it without this test.
        const pid_t pid = child_pid();
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGKILL);
        EXPECT_TRUE(wait_until([&] { return gone(pid); })) << "reaped once it ends";
    }
    // The .go file exists only if the hook was called after stopping; remove returns false rather
    // than failing when it is absent.
    std::filesystem::remove(log_.string() + ".go");
}

// The hook after may throw (the tool's end from outside): the child that runs on is still
// reaped once it ends.
TEST_F(ProcessTest, DetachedChildIsReapedWhenTheHookAfterThrows) {
    // A local type, so no other exception can satisfy EXPECT_THROW.
    struct Thrown {};
    const sys::WaitHooks hooks{.before = {}, .during = {}, .after = [] { throw Thrown{}; }};
    EXPECT_THROW(
        sys::launch_detached(sh("echo $$; exec sleep 300"), std::chrono::milliseconds(0), hooks),
        Thrown);
    // The child started before the after hook threw, so its pid is in the log.
    const pid_t pid = child_pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(wait_until([&] { return gone(pid); }));
}

// QMW_LAUNCH_WAIT_MS replaces the grace when it is a whole number of milliseconds; other text
// leaves the grace.
TEST_F(ProcessTest, LaunchWaitFromTheEnvironmentReplacesTheGrace) {
    testsupport::ScopedEnv wait("QMW_LAUNCH_WAIT_MS");
    // A value long enough for exit 3 to be seen, even though the grace passed is zero.
    wait.set(testsupport::launch_wait_for_the_end());
    const sys::DetachedLaunch ended =
        sys::launch_detached(sh("exit 3"), std::chrono::milliseconds(0));
    EXPECT_FALSE(ended.running);
    EXPECT_EQ(ended.result.exit_code, 3);

    // 100 ms replaces wait_left, so a sleeping child is still running when launch_detached
    // returns.
    wait.set("100");
    const sys::DetachedLaunch runs =
        sys::launch_detached(sh("echo $$; exec sleep 300"), testsupport::wait_left());
    EXPECT_TRUE(runs.running);
    const pid_t pid = child_pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(wait_until([&] { return gone(pid); }));

    // Empty, non-numeric, negative, suffixed and too large for a 64-bit integer: each keeps the
    // given grace, long enough to see exit 3.
    for (const char* text : {"", "soon", "-5", "5ms", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        wait.set(text);
        const sys::DetachedLaunch l = sys::launch_detached(sh("exit 3"), testsupport::wait_left());
        EXPECT_FALSE(l.running);
        EXPECT_EQ(l.result.exit_code, 3);
    }
}

} // namespace
