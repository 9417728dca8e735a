#pragma once
// The tool's own panels in windows of the Qt front-end, with the temporary folder (TMPDIR)
// and the debugger tool (qmprog_path) in a folder of the test's own.
#include "gui_fixture.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/QM_Wavelore.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/panel_handles.h"

#include <filesystem>
#include <memory>
#include <string>

namespace guitest {

// A run ends by its script's own time-out of 120 s at the latest.
static_assert(testsupport::event_wait >= std::chrono::seconds(120));

class VcoCalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::reset_user_interface();
        clear_panel_handles();
        front_end_ = std::make_unique<qtfe::QtFrontEnd>();
        install_user_interface();
        ASSERT_TRUE(load_panels());
        saved_qmprog_path_ = qmprog_path;
        std::filesystem::create_directories(tmp());
        tmpdir_.set(tmp().string());
        qmprog_path = dir_ / "qp/bin";
    }
    void TearDown() override {
        InitVcoCalPnl();
        qmprog_path = saved_qmprog_path_;
        ui::reset_user_interface();
        clear_panel_handles();
        front_end_.reset();
    }

    std::filesystem::path tmp() const { return dir_ / "tmp"; }
    // The debugger tool: a shell script.
    void put_qmprog(const std::string& script) {
        dir_.put("qp/bin/qmprog", script);
        std::filesystem::permissions(dir_ / "qp/bin/qmprog", std::filesystem::perms::owner_all);
    }

    std::unique_ptr<qtfe::QtFrontEnd> front_end_;
    testsupport::TempDir dir_{"qmw_gui_vcocal_"};
    testsupport::ScopedEnv tmpdir_{"TMPDIR"};
    std::filesystem::path saved_qmprog_path_;
};

} // namespace guitest
