#pragma once
// The whole tool as start-up leaves it, driven through the headless front-end: the
// resource, callbacks and panel hooks installed, the panels loaded, no project open, and
// both external tools present where the registry says (so start-up shows no message).
// Every test begins and ends with every global as the program starts.
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/panel_hooks.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/ui/headless_frontend.h"
#include "platform/ui/model.h"
#include "platform/ui/userint.h"
#include "support/scoped_env.h"
#include "support/start_state.h"
#include "support/temp_dir.h"
#include "support/wlstate_print.h"
#include "ui/QM_Wavelore.h"
#include "ui/control.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// reset_to_start, the run state of the ui layer and the calibration run's records and fit.
inline void reset_tool_to_start() {
    reset_to_start();
    wlstate = WlState::Modified;
    gui_disabled = internalversion = 0;
    vcocal_state = 0;
    vcocal_records.clear();
    vcocal_result = {};
}

class ToolFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_tool_to_start();
        registry_.set(dir_.path().string());
        dir_.put("machine.ini",
                 "[Software\\VoVezuRarova]\nPath=" + (dir_ / "vv").string() +
                     "\n[Software\\QUMARO\\QMPROG]\nInstallDir=" + (dir_ / "qp").string() + "\n");
        dir_.put("vv/bin/vovezurarova", "tool");
        dir_.put("qp/bin/qmprog", "tool");
        install_user_interface();
        ASSERT_TRUE(load_panels());
    }
    void TearDown() override {
        EXPECT_NO_THROW(fe_.check_script_done());
        reset_tool_to_start();
    }

    // The first screen, as WinMain shows it before the event loop.
    void start() { start_wavelore(); }
    // The tool ended and started again within the test, through the whole fixture.
    void restart() {
        TearDown();
        SetUp();
    }

    static int dimmed(int panel, int control) {
        int v = -1;
        GetCtrlAttribute(panel, control, ATTR_DIMMED, &v);
        return v;
    }
    static int visible(int panel, int control) {
        int v = -1;
        GetCtrlAttribute(panel, control, ATTR_VISIBLE, &v);
        return v;
    }
    static int menu_dimmed(int item) {
        int v = -1;
        GetMenuBarAttribute(MenuBarNum, item, ATTR_DIMMED, &v);
        return v;
    }
    static int panel_visible(int panel) {
        int v = -1;
        GetPanelAttribute(panel, ATTR_VISIBLE, &v);
        return v;
    }
    static std::string title(int panel) {
        std::string t;
        GetPanelAttribute(panel, ATTR_TITLE, &t);
        return t;
    }
    static int ring_count(int panel, int control) {
        int n = -1;
        GetNumListItems(panel, control, &n);
        return n;
    }

    TempDir dir_{"qmw_tool_"};
    ScopedEnv registry_{"QMW_REGISTRY_DIR"};
    ui::HeadlessFrontEnd fe_;
};

} // namespace testsupport
