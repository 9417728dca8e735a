// The built program ends on SIGTERM, SIGINT and SIGHUP as its Exit does, with code 0, rather
// than being killed by the signal, also while start-up tells something in a popup.
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using testsupport::wait_until;

namespace fs = std::filesystem;

// The program runs as pid and catches sig (/proc/PID/status); the shell before it catches
// SIGINT too.
bool program_catches(pid_t pid, const fs::path& program, int sig) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    if (fs::read_symlink(proc / "exe", ec) != program) return false;
    const std::string status = sys::read_text_file(proc / "status").value_or("");
    const auto at = status.find("\nSigCgt:");
    if (at == std::string::npos) return false;
    return (std::stoull(status.substr(at + 8), nullptr, 16) >> (sig - 1) & 1) != 0;
}

TEST(SignalQuit, TheProgramEndsAsExitDoesOnEachTerminationSignal) {
    testsupport::TempDir dir{"qmw_signal_"};
    const fs::path log = dir / "log";
    const fs::path program = fs::canonical(QMW_BUILD_DIR "/bin/qm-wavelore");
    testsupport::ScopedEnv qpa{"QT_QPA_PLATFORM"}, registry{"QMW_REGISTRY_DIR"}, home{"HOME"},
        config{"XDG_CONFIG_HOME"}, state{"XDG_STATE_HOME"};
    qpa.set("offscreen");
    registry.set((dir / "registry").string());
    home.set((dir / "home").string());
    config.unset();
    state.unset();
    const struct {
        int sig;
        bool told; // start-up finds no build tool and says so
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& [sig, told] : cases) {
        SCOPED_TRACE(std::string(strsignal(sig)) + (told ? ", told" : ""));
        dir.put("registry/machine.ini",
                told ? "[Software\\VoVezuRarova]\nPath=" + (dir / "nowhere").string() + "\n" : "");
        sys::ChildProcess app;
        // The shell tells the pid, which the program keeps.
        ASSERT_TRUE(app.start({"/bin/sh", {"-c", "echo $$; exec \"$0\"", program.string()}, log}));
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = sys::read_text_file(log).value_or("");
            return text.find('\n') != std::string::npos;
        }));
        const pid_t pid = std::stoi(text);
        ASSERT_TRUE(wait_until([&] {
            return program_catches(pid, program, sig) ||
                   app.poll() != sys::ChildProcess::State::running;
        })) << text;
        ASSERT_EQ(app.poll(), sys::ChildProcess::State::running) << text;

        ::kill(pid, sig);
        EXPECT_TRUE(wait_until([&] { return app.poll() == sys::ChildProcess::State::exited; }));
        EXPECT_FALSE(app.result().signalled) << app.result().error;
        EXPECT_EQ(app.result().exit_code, 0) << sys::read_text_file(log).value_or("");
    }
}

} // namespace
