// The built program on a virtual X server, started as the README says to run it without a
// display.
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// xvfb-run starts Xvfb on a free display, runs the program there and ends the server. The
// program's first paint of its main window, which X sends only to a mapped window, ends it
// with "painted" (QMW_FIRST_PAINT_PROBE).
TEST(XvfbRun, ShowsTheMainWindowOnAVirtualXServer) {
    const fs::path xvfb_run = sys::find_executable("xvfb-run");
    ASSERT_FALSE(xvfb_run.empty()) << "xvfb-run is not installed (scripts/setup installs xvfb)";
    testsupport::TempDir dir{"qmw_xvfb_"};
    const fs::path log = dir / "log";
    // The X display of xvfb-run only; no registry values, a home of its own.
    testsupport::ScopedEnv qpa{"QT_QPA_PLATFORM"}, display{"DISPLAY"}, wayland{"WAYLAND_DISPLAY"},
        session{"XDG_SESSION_TYPE"}, probe{"QMW_FIRST_PAINT_PROBE"}, registry{"QMW_REGISTRY_DIR"},
        home{"HOME"}, config{"XDG_CONFIG_HOME"}, state{"XDG_STATE_HOME"};
    for (const auto* gone : {&qpa, &display, &wayland, &session, &config, &state})
        gone->unset();
    probe.set("1");
    registry.set((dir / "registry").string());
    home.set((dir / "home").string());

    sys::ChildProcess run;
    ASSERT_TRUE(run.start(
        {xvfb_run, {"-a", "-s", "-screen 0 1280x800x24", QMW_BUILD_DIR "/bin/qm-wavelore"}, log}));
    testsupport::wait_until([&] { return run.poll() == sys::ChildProcess::State::exited; });
    const std::string output = sys::read_text_file(log).value_or("");
    ASSERT_EQ(run.poll(), sys::ChildProcess::State::exited) << output;
    EXPECT_EQ(run.result().exit_code, 0) << output;
    EXPECT_NE(output.find("painted\n"), std::string::npos) << output;
}

} // namespace
