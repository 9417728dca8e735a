#pragma once
// Child processes started from an argument vector, never through a shell: no file or
// project name in an argument can change what runs.
//
// Every child gets /dev/null as standard input, its standard output and error in the
// log file (or /dev/null without one), no descriptor of ours above 2, default signal
// handling and an empty signal mask.
#include "platform/sys/status.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sys {

enum class LogMode { append, truncate };

struct Command {
    std::filesystem::path program; // run as given, no PATH search
    std::vector<std::string> args; // after argv[0], passed unchanged
    std::filesystem::path log;     // empty: output discarded
    LogMode log_mode = LogMode::truncate;
};

struct RunResult {
    bool started = false;
    int exit_code = -1;     // the child's exit status; 128 + signal when signalled; -1 when
                            // it did not start or could not be waited for
    bool signalled = false; // ended by a signal
    std::string error;      // why it did not start, was signalled or was lost; empty otherwise

    bool ok() const { return started && !signalled && exit_code == 0; }
};

// Called around the wait for a child, e.g. to show and hide a busy dialog, and now and then
// while it runs, e.g. to keep that dialog drawn; any may be empty. None is called when the
// child does not start. during returns false to stop the wait (what becomes of the child is
// told at each wait). after is the last thing that a wait does, so it may throw.
struct WaitHooks {
    std::function<void(const Command&)> before;
    std::function<bool()> during; // about every 50 ms
    std::function<void()> after;
};

// How long a child that is ended has for its own end after SIGTERM, before SIGKILL.
inline constexpr std::chrono::seconds end_grace{1};

// Starts the command in a process group of its own and blocks until it ends. When during
// stops the wait, the group is ended: SIGTERM, then SIGKILL once the child is still there
// after end_grace or has ended before it; the result tells how the child ended. The kernel
// kills the child when the thread that started it ends, however it ends.
RunResult run_and_wait(const Command& cmd, const WaitHooks& hooks = {});

// A detached child after a short wait for its end.
struct DetachedLaunch {
    bool running = false; // still running when the wait was over; reaped when it ends
    RunResult result;     // otherwise how it ended, or why it did not start
};

// Starts the command in a session of its own and waits up to grace for its end, so that a
// program that fails at once can be told from one that runs on; a child left running is
// reaped when it ends, and outlives us. The hooks are called as around run_and_wait's wait;
// when during stops the wait, the child counts as running on. A whole number of
// milliseconds up to a day in QMW_LAUNCH_WAIT_MS replaces grace, e.g. for a test that waits
// for a stand-in's early end however long a busy machine takes to start it.
DetachedLaunch launch_detached(const Command& cmd, std::chrono::milliseconds grace,
                               const WaitHooks& hooks = {});

// A child in a process group of its own that is polled and may be terminated. The destructor
// terminates a child that still runs and always reaps it. Nor does it outlive us when we are
// killed: the kernel sends it SIGKILL when the thread that started it ends, so start it from
// one that lasts.
class ChildProcess {
  public:
    enum class State { none, running, exited };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Fails while a child is held; otherwise replaces the result of the previous child.
    Status start(const Command& cmd);
    // Reaps the child once it has ended; none before the first start.
    State poll();
    // Ends its process group: SIGTERM, then SIGKILL once the child is still there after
    // end_grace or has ended before it; returns once the child is reaped.
    void terminate();
    // Outcome of the last child once it has exited; a child that can no longer be waited
    // for counts as exited with exit code -1 and an error.
    const RunResult& result() const { return result_; }

  private:
    void reaped(int wait_status);
    void lost(int err);

    pid_t pid_ = 0; // 0 when no child is held
    std::filesystem::path program_;
    State state_ = State::none;
    RunResult result_;
};

} // namespace sys
