#include "platform/sys/process.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace sys {

namespace {

std::string errno_text(int err) {
    return std::generic_category().message(err);
}

pid_t wait_for(pid_t pid, int* status, int flags) {
    for (;;) {
        const pid_t r = ::waitpid(pid, status, flags);
        if (r >= 0 || errno != EINTR) return r;
    }
}

RunResult exit_result(const std::filesystem::path& program, int status) {
    RunResult r;
    r.started = true;
    if (WIFEXITED(status)) {
        r.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        r.signalled = true;
        r.exit_code = 128 + sig;
        r.error = program.string() + " ended by signal " + std::to_string(sig);
    }
    return r;
}

// The log descriptor is opened here rather than by a spawn file action, so that a log that
// cannot be opened is told apart from a program that cannot start. It is moved above 2 so
// that the dup2 onto the standard descriptors always clears close-on-exec.
int open_log(const Command& cmd, std::string& error) {
    const int mode = cmd.log_mode == LogMode::append ? O_APPEND : O_TRUNC;
    int fd = ::open(cmd.log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
    if (fd >= 0 && fd < 3) {
        const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = high;
    }
    if (fd < 0) error = "Cannot open log file " + cmd.log.string() + ": " + errno_text(errno);
    return fd;
}

class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attr_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    // Returns 0 or the first error of setting the child up.
    int prepare(int log_fd, short flags) {
        check(::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0));
        if (log_fd >= 0)
            check(::posix_spawn_file_actions_adddup2(&actions_, log_fd, 1));
        else
            check(::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0));
        check(::posix_spawn_file_actions_adddup2(&actions_, 1, 2));
        // Descriptors opened elsewhere without close-on-exec must not leak into the child.
        check(::posix_spawn_file_actions_addclosefrom_np(&actions_, 3));
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        check(::posix_spawnattr_setsigmask(&attr_, &none));
        check(::posix_spawnattr_setsigdefault(&attr_, &all));
        check(::posix_spawnattr_setflags(
            &attr_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags)));
        return err_;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

  private:
    void check(int rc) {
        if (err_ == 0) err_ = rc;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
    int err_ = 0;
};

// Returns the child's pid, or -1 with the reason in error.
pid_t spawn(const Command& cmd, short flags, std::string& error) {
    int log_fd = -1;
    if (!cmd.log.empty()) {
        log_fd = open_log(cmd, error);
        if (log_fd < 0) return -1;
    }
    std::vector<std::string> strings{cmd.program.string()};
    strings.insert(strings.end(), cmd.args.begin(), cmd.args.end());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = -1;
    int err = setup.prepare(log_fd, flags);
    if (err == 0)
        err = ::posix_spawn(&pid, cmd.program.c_str(), setup.actions(), setup.attr(), argv.data(),
                            environ);
    if (log_fd >= 0) ::close(log_fd);
    if (err != 0) {
        error = "Cannot start " + cmd.program.string() + ": " + errno_text(err);
        return -1;
    }
    return pid;
}

// grace, or QMW_LAUNCH_WAIT_MS when that is a whole number of milliseconds up to a day.
std::chrono::milliseconds launch_wait(std::chrono::milliseconds grace) {
    const char* text = std::getenv("QMW_LAUNCH_WAIT_MS");
    if (!text) return grace;
    const char* end = text + std::strlen(text);
    unsigned long ms = 0;
    const auto [at, ec] = std::from_chars(text, end, ms);
    if (ec != std::errc() || at != end || ms > 86'400'000) return grace;
    return std::chrono::milliseconds(ms);
}

} // namespace

RunResult run_and_wait(const Command& cmd, const WaitHooks& hooks) {
    RunResult r;
    const pid_t pid = spawn(cmd, 0, r.error);
    if (pid < 0) return r;
    if (hooks.before) hooks.before(cmd);
    int status = 0;
    pid_t w = 0;
    if (hooks.during) {
        while ((w = wait_for(pid, &status, WNOHANG)) == 0) {
            hooks.during();
            ::usleep(50'000);
        }
    } else {
        w = wait_for(pid, &status, 0);
    }
    const int wait_err = errno;
    if (hooks.after) hooks.after();
    if (w < 0) {
        r.started = true;
        r.error = "Cannot wait for " + cmd.program.string() + ": " + errno_text(wait_err);
        return r;
    }
    return exit_result(cmd.program, status);
}

DetachedLaunch launch_detached(const Command& cmd, std::chrono::milliseconds grace,
                               const WaitHooks& hooks) {
    DetachedLaunch launch;
    const pid_t pid = spawn(cmd, POSIX_SPAWN_SETSID, launch.result.error);
    if (pid < 0) return launch;
    if (hooks.before) hooks.before(cmd);
    const auto deadline = std::chrono::steady_clock::now() + launch_wait(grace);
    int status = 0;
    pid_t w = 0;
    for (;;) {
        w = wait_for(pid, &status, WNOHANG);
        if (w != 0 || std::chrono::steady_clock::now() >= deadline) break;
        if (hooks.during) hooks.during();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (hooks.after) hooks.after();
    if (w == pid) {
        launch.result = exit_result(cmd.program, status);
        return launch;
    }
    launch.running = true;
    launch.result.started = true;
    // A thread of its own waits for the child, so that it never lingers as a zombie. Without
    // a thread the child still runs; it is reaped by init once we exit.
    try {
        std::thread([pid] {
            int status = 0;
            wait_for(pid, &status, 0);
        }).detach();
    } catch (const std::system_error&) {
    }
    return launch;
}

ChildProcess::~ChildProcess() {
    terminate();
}

Status ChildProcess::start(const Command& cmd) {
    if (pid_ != 0) return Status::failure(program_.string() + " is still running");
    std::string error;
    const pid_t pid = spawn(cmd, 0, error);
    if (pid < 0) return Status::failure(error);
    pid_ = pid;
    program_ = cmd.program;
    state_ = State::running;
    result_ = {};
    return {};
}

ChildProcess::State ChildProcess::poll() {
    if (pid_ == 0) return state_;
    int status = 0;
    const pid_t w = wait_for(pid_, &status, WNOHANG);
    if (w == pid_)
        reaped(status);
    else if (w < 0)
        lost(errno);
    return state_;
}

void ChildProcess::terminate() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    for (;;) {
        const pid_t w = wait_for(pid_, &status, WNOHANG);
        if (w == pid_) return reaped(status);
        if (w < 0) return lost(errno);
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    if (wait_for(pid_, &status, 0) == pid_)
        reaped(status);
    else
        lost(errno);
}

void ChildProcess::reaped(int wait_status) {
    result_ = exit_result(program_, wait_status);
    pid_ = 0;
    state_ = State::exited;
}

void ChildProcess::lost(int err) {
    result_ = {true, -1, false, "Cannot wait for " + program_.string() + ": " + errno_text(err)};
    pid_ = 0;
    state_ = State::exited;
}

} // namespace sys
