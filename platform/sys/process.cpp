#include "platform/sys/process.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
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

// A descriptor of ours moved above 2 (closing the original), so that the child's dup2 onto
// the standard descriptors never meets it there; -1 stays -1.
int above_stdio(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return high;
}

// The log descriptor is opened here rather than in the child, so that a log that cannot be
// opened is told apart from a program that cannot start.
int open_log(const Command& cmd, std::string& error) {
    const int mode = cmd.log_mode == LogMode::append ? O_APPEND : O_TRUNC;
    const int fd =
        above_stdio(::open(cmd.log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666));
    if (fd < 0) error = "Cannot open log file " + cmd.log.string() + ": " + errno_text(errno);
    return fd;
}

struct SpawnOptions {
    bool new_session = false;
    bool own_group = false;        // the leader of a process group of its own
    bool dies_with_parent = false; // SIGKILL when the starting thread ends, however it ends
};

// The children that we wait for or poll, which end with us.
constexpr SpawnOptions held_child{.own_group = true, .dies_with_parent = true};

[[noreturn]] void report_failure(int report_fd) {
    const int err = errno;
    [[maybe_unused]] const ssize_t n = ::write(report_fd, &err, sizeof err);
    ::_exit(127);
}

// The child between fork and exec: only async-signal-safe calls, as other threads of ours
// may have held locks at the fork. A failure goes back as errno on report_fd, which closes
// on exec.
[[noreturn]] void exec_child(const char* program, char* const argv[], int log_fd, int report_fd,
                             SpawnOptions options, pid_t parent) {
    const auto fail = [report_fd] { report_failure(report_fd); };
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr); // fails harmlessly for SIGKILL, SIGSTOP
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail();
    if (options.dies_with_parent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
        // The parent may have ended before the request took effect.
        if (::getppid() != parent) ::_exit(127);
    }
    if (options.new_session && ::setsid() < 0) fail();
    if (options.own_group && ::setpgid(0, 0) != 0) fail();
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = log_fd >= 0 ? log_fd : ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(1, 2) < 0) fail();
    // Descriptors opened elsewhere without close-on-exec must not leak into the child.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) fail();
    ::execve(program, argv, environ);
    report_failure(report_fd);
}

// Returns the child's pid, or -1 with the reason in error.
pid_t spawn(const Command& cmd, SpawnOptions options, std::string& error) {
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

    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = "Cannot start " + cmd.program.string() + ": " + errno_text(errno);
        if (log_fd >= 0) ::close(log_fd);
        return -1;
    }
    report[0] = above_stdio(report[0]);
    report[1] = above_stdio(report[1]);
    const pid_t parent = ::getpid();
    // No handler of ours may run in the child before it has reset them all.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = report[0] < 0 || report[1] < 0 ? -1 : ::fork();
    if (pid == 0) exec_child(strings[0].c_str(), argv.data(), log_fd, report[1], options, parent);
    int err = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (log_fd >= 0) ::close(log_fd);
    if (report[1] >= 0) ::close(report[1]);
    if (pid > 0) {
        // Nothing arrives before the exec closes the pipe unless the child failed.
        ssize_t n = 0;
        do
            n = ::read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        if (n != sizeof err) err = 0;
        if (err != 0) wait_for(pid, nullptr, 0);
    }
    if (report[0] >= 0) ::close(report[0]);
    if (pid < 0 || err != 0) {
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

// Whether the child pid has ended, leaving it unreaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    int r = 0;
    do
        r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    while (r != 0 && errno == EINTR);
    // A child that can no longer be waited for is not waited for either.
    return r != 0 || info.si_pid == pid;
}

// Ends the child pid, the leader of its own process group, with the rest of the group:
// SIGTERM, then SIGKILL to what is left once the child has ended or end_grace has passed.
// The child is reaped only then, so that its pid, the group's id, cannot pass to another
// process before the last signal. Returns what waitpid returns.
pid_t end_group(pid_t pid, int* status) {
    ::kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + end_grace;
    while (!has_ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(-pid, SIGKILL);
    return wait_for(pid, status, 0);
}

RunResult lost_result(const std::filesystem::path& program, int err) {
    return {true, -1, false, "Cannot wait for " + program.string() + ": " + errno_text(err)};
}

} // namespace

RunResult run_and_wait(const Command& cmd, const WaitHooks& hooks) {
    RunResult r;
    const pid_t pid = spawn(cmd, held_child, r.error);
    if (pid < 0) return r;
    if (hooks.before) hooks.before(cmd);
    int status = 0;
    pid_t w = 0;
    if (hooks.during) {
        while ((w = wait_for(pid, &status, WNOHANG)) == 0) {
            if (!hooks.during()) {
                w = end_group(pid, &status);
                break;
            }
            ::usleep(50'000);
        }
    } else {
        w = wait_for(pid, &status, 0);
    }
    r = w < 0 ? lost_result(cmd.program, errno) : exit_result(cmd.program, status);
    if (hooks.after) hooks.after();
    return r;
}

DetachedLaunch launch_detached(const Command& cmd, std::chrono::milliseconds grace,
                               const WaitHooks& hooks) {
    DetachedLaunch launch;
    const pid_t pid = spawn(cmd, {.new_session = true}, launch.result.error);
    if (pid < 0) return launch;
    if (hooks.before) hooks.before(cmd);
    const auto deadline = std::chrono::steady_clock::now() + launch_wait(grace);
    int status = 0;
    pid_t w = 0;
    for (;;) {
        w = wait_for(pid, &status, WNOHANG);
        if (w != 0 || std::chrono::steady_clock::now() >= deadline) break;
        if (hooks.during && !hooks.during()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (w == pid) {
        launch.result = exit_result(cmd.program, status);
    } else {
        launch.running = true;
        launch.result.started = true;
        // A thread of its own waits for the child, so that it never lingers as a zombie.
        // Without a thread the child still runs; it is reaped by init once we exit.
        try {
            std::thread([pid] {
                int status = 0;
                wait_for(pid, &status, 0);
            }).detach();
        } catch (const std::system_error&) {
        }
    }
    if (hooks.after) hooks.after();
    return launch;
}

ChildProcess::~ChildProcess() {
    terminate();
}

Status ChildProcess::start(const Command& cmd) {
    if (pid_ != 0) return Status::failure(program_.string() + " is still running");
    std::string error;
    const pid_t pid = spawn(cmd, held_child, error);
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
    int status = 0;
    if (end_group(pid_, &status) == pid_)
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
    result_ = lost_result(program_, err);
    pid_ = 0;
    state_ = State::exited;
}

} // namespace sys
