#pragma once
// The whole tool with a project opened from a state file through Project Open, as the user
// opens one, and the sources that the project's generated files hold.
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/headless_frontend.h"
#include "support/c_constants.h"
#include "support/temp_dir.h"
#include "support/tool_fixture.h"
#include "ui/gui_newprojectpnl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ProjectFixture : public ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        register_gui_newprojectpnl_callbacks();
        start();
        std::filesystem::create_directories(project_ / CODE_SNIPPETS_DIR);
        const auto tmpl =
            sys::read_text_file(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME);
        ASSERT_TRUE(tmpl);
        template_state_ = *tmpl;
    }
    void TearDown() override {
        projectdir.clear();
        ToolFixture::TearDown();
    }

    // Project Open of the state file text, with no project open before, through the front-end
    // fe; the warnings that the open shows, in their order.
    void open_project(ui::HeadlessFrontEnd& fe, const std::string& state_text,
                      const std::vector<std::string>& warnings = {}) {
        set_wlstate(WlState::NoProject);
        project_dir_.put(STATE_FILE_NAME, state_text);
        fe.expect_dir_select("Select Project Directory", project_.string());
        for (const std::string& warning : warnings)
            fe.expect_message("Warning", warning);
        fe.pick_menu_item(MenuBarNum, MENUBAR_PROJECT_OPEN);
        EXPECT_EQ(projectdir, project_);
    }

    // A generated file of the project; "" when there is none.
    std::string generated(const char* name) const {
        return project_dir_.text_of(std::filesystem::path(CODE_SNIPPETS_DIR) / name).value_or("");
    }

    // Every integer constant of the generated sources lies in its declared C type.
    void expect_constants_in_their_types() const {
        for (const char* name : {"config.c", "configslave.c", "configmaster.c"}) {
            const std::string text = generated(name);
            EXPECT_FALSE(text.empty()) << name;
            EXPECT_THAT(constants_outside_their_types(text), ::testing::IsEmpty()) << name;
        }
    }

    // Save syncs every file it writes, and these tests save hundreds of times: the project
    // lives in the memory file system where there is one.
    std::string template_state_; // the state file of the template project, which New copies

    TempDir project_dir_{std::filesystem::is_directory("/dev/shm") ? "/dev/shm/qmw_project_"
                                                                   : "qmw_project_"};
    std::filesystem::path project_ = project_dir_.path();
};

} // namespace testsupport
