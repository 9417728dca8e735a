#pragma once
// The panel tables of the resource, one function per panel (panel_<name>.cpp), collected by
// qm_wavelore_resource(). Controls are listed in id order: controls[i].id == i + 1.
#include "platform/ui/uir.h"
#include "ui/resource/QM_Wavelore.h"

// Designators of a control's id and constant name, or a panel's number and constant, both
// taken from the one constant so that they cannot disagree.
#define UIR_CONTROL(c) .id = c, .constant = #c
#define UIR_PANEL(p) .number = p, .constant = #p

// The tables name only the members that differ from the defaults; g++ 12 would report every
// member that a designated initializer leaves out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace uir_panels {

inline constexpr int red = 0xFF0000;

uir::Panel basictests_panel();
uir::Panel expert_panel();
uir::Panel framing_panel();
uir::Panel hwcfg_panel();
uir::Panel main_panel();
uir::Panel newproj_panel();
uir::Panel phy_panel();
uir::Panel pincfg_panel();
uir::Panel rxstart_panel();
uir::Panel synctiming_panel();
uir::Panel vcocal_panel();
uir::Panel wor_panel();

} // namespace uir_panels
