/*
 * Builds the panel list once, on the first call, from the twelve panel builders in the listed
 * order, and returns that same static vector on every later call.
 */
#include "ui/resource/QM_Wavelore_uir.h"

#include "ui/resource/panels.h"

const std::vector<uir::Panel>& qm_wavelore_resource() {
    using namespace uir_panels;
    // Each table moved in: an initializer list would copy them.
    static const std::vector<uir::Panel> panels = [] {
        std::vector<uir::Panel> all;
        for (uir::Panel (*panel)() :
             {basictests_panel, expert_panel, framing_panel, hwcfg_panel, main_panel, newproj_panel,
              phy_panel, pincfg_panel, rxstart_panel, synctiming_panel, vcocal_panel, wor_panel})
            all.push_back(panel());
        return all;
    }();
    return panels;
}
