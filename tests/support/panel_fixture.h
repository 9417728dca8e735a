#pragma once
// The panels of the tool, loaded headless from the real resource into the handle globals in
// the order of start-up, for tests of the settings that live in panel controls.
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <gtest/gtest.h>

namespace testsupport {

// Installs the resource and loads the 12 panels and the menu bar; false on the first failure.
inline bool load_all_panels() {
    InstallUserInterfaceResource(qm_wavelore_resource());
    return load_panels();
}

// Drops every panel and sets the handles back to 0.
inline void unload_all_panels() {
    ui::reset_user_interface();
    clear_panel_handles();
}

// Every test starts from freshly loaded panels with their resource defaults.
class PanelFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_all_panels()); }
    void TearDown() override { unload_all_panels(); }
};

} // namespace testsupport
