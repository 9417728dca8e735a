// Start-up of the tool beside two floors: a bare window with a few fields (startup_floor) and
// the tool's main panel built plainly from its resource (startup_panel_floor). The three
// programs are started as processes, in turn, each run ended right after the first paint of
// its main window (offscreen). Prints the median time from the start of the process to that
// paint, the median processor time and peak memory, and the tool's ratio to each floor.
//
//   startup_bench [--runs=N] [--benchmark_min_time=SECONDS]
//
// N rounds of runs (default 31), one run of each program a round; with a minimum time, rounds
// run until it has passed (at least three). The programs are taken from the folder of this one.
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a run may take to its first paint before it counts as stuck.
constexpr std::chrono::seconds kPatience{60};

struct Run {
    double ms = 0;       // process start to the line after the first paint
    double cpu_ms = 0;   // processor time of the process, user and system
    double peak_mib = 0; // peak resident memory of the process
};

struct Options {
    int runs = 31;
    std::optional<double> min_seconds;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        char* end = nullptr;
        if (arg.rfind("--runs=", 0) == 0) {
            const long n = std::strtol(arg.c_str() + 7, &end, 10);
            if (*end != '\0' || n < 1 || n > 10000) return std::nullopt;
            o.runs = static_cast<int>(n);
        } else if (arg.rfind("--benchmark_min_time=", 0) == 0) {
            const double s = std::strtod(arg.c_str() + 21, &end);
            if (*end != '\0' || !(s >= 0) || s > 3600) return std::nullopt;
            o.min_seconds = s;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// The environment of the runs: this one's, offscreen, with the probe on and the user's
// preferences replaced by an empty registry folder.
class ProbeEnvironment {
  public:
    ProbeEnvironment() : dir_("qmw_startup_") {
        const std::vector<std::string> replaced = {"QT_QPA_PLATFORM", "QMW_FIRST_PAINT_PROBE",
                                                   "QMW_REGISTRY_DIR"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
                entries_.push_back(entry);
        }
        entries_.push_back("QT_QPA_PLATFORM=offscreen");
        entries_.push_back("QMW_FIRST_PAINT_PROBE=1");
        entries_.push_back("QMW_REGISTRY_DIR=" + dir_.path().string());
        for (std::string& e : entries_)
            pointers_.push_back(e.data());
        pointers_.push_back(nullptr);
    }
    ProbeEnvironment(const ProbeEnvironment&) = delete;
    ProbeEnvironment& operator=(const ProbeEnvironment&) = delete;

    char* const* envp() const { return pointers_.data(); }

  private:
    testsupport::TempDir dir_;
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// Starts the program from an argument vector (no shell), reads its standard output up to the
// probe's line and reaps it.
Run run_once(const fs::path& program, const ProbeEnvironment& env) {
    int out[2];
    if (::pipe(out) != 0) fail(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.envp());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) fail(path + ": " + std::strerror(spawned));

    std::string text;
    char buffer[256];
    std::optional<Clock::time_point> painted;
    bool late = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(start + kPatience - Clock::now());
        pollfd ready{out[0], POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            late = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (!painted && text.find("painted\n") != std::string::npos) painted = Clock::now();
    }
    ::close(out[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) fail(std::string("wait4: ") + std::strerror(errno));
    if (late)
        fail(path + " did not paint its main window within a minute (does a message box wait " +
             "for an answer at start-up?)");
    if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(path + " ended without painting its main window");
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {std::chrono::duration<double, std::milli>(*painted - start).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

fs::path own_folder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) fail("cannot find its own folder: " + ec.message());
    return self.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fputs("usage: startup_bench [--runs=N] [--benchmark_min_time=SECONDS]\n", stderr);
        return 2;
    }
    const fs::path folder = own_folder();
    constexpr int kPrograms = 3; // the tool first, then its floors
    const fs::path programs[kPrograms] = {folder / "qm-wavelore", folder / "startup_floor",
                                          folder / "startup_panel_floor"};
    const ProbeEnvironment env;

    // Rotate which program goes first, so that none always finds the caches warmer.
    std::vector<double> ms[kPrograms], cpu[kPrograms], mib[kPrograms];
    const Clock::time_point begin = Clock::now();
    for (int round = 0;; ++round) {
        const bool done = options->min_seconds
                              ? round >= 3 && Clock::now() - begin >= std::chrono::duration<double>(
                                                                          *options->min_seconds)
                              : round >= options->runs;
        if (done) break;
        for (int k = 0; k < kPrograms; ++k) {
            const int which = (round + k) % kPrograms;
            const Run r = run_once(programs[which], env);
            ms[which].push_back(r.ms);
            cpu[which].push_back(r.cpu_ms);
            mib[which].push_back(r.peak_mib);
        }
    }

    std::printf("start-up to the first painted main window, offscreen: median of %zu runs each\n",
                ms[0].size());
    std::printf("%-22s %10s %12s %8s %25s %8s\n", "", "tool", "bare window", "ratio",
                "main panel built plainly", "ratio");
    const auto row = [](const char* what, const std::vector<double>* figures) {
        const double tool = median(figures[0]), bare = median(figures[1]),
                     plain = median(figures[2]);
        std::printf("%-22s %10.1f %12.1f %8.2f %25.1f %8.2f\n", what, tool, bare, tool / bare,
                    plain, tool / plain);
    };
    row("time [ms]", ms);
    row("processor time [ms]", cpu);
    row("peak memory [MiB]", mib);
    return 0;
}
