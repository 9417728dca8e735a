#pragma once
// The panels of the tool, loaded headless from the real resource into the handle globals in
// the order of start-up, for tests of the settings that live in panel controls.
#include "platform/ui/userint.h"
#include "support/start_state.h"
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

// Every test starts from freshly loaded panels with their resource defaults and leaves every
// global as the program starts.
class PanelFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_all_panels()); }
    void TearDown() override { reset_to_start(); }
};

} // namespace testsupport
