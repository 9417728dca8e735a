#include "ui/QM_Wavelore.h"

#include "engine/panel_hooks.h"
#include "platform/ui/frontend.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_newprojectpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

const char PanelTitle[] = "QM-WaveLore v2.6c";

namespace {

void install_panel_hooks() {
    panel_hooks.set_wlstate = set_wlstate;
    panel_hooks.is_internalversion = is_internalversion;
    panel_hooks.set_internalversion = set_internalversion;
}

} // namespace

void install_user_interface() {
    InstallUserInterfaceResource(qm_wavelore_resource());
    register_control_callbacks();
    install_panel_hooks();
}

void start_wavelore() {
    read_zavarizidu_path();
    set_wlstate(3);
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, PanelTitle);
    DisplayPanel(MainPnlNum);
}

int WinMain() {
    if (!ui::front_end()) return -1;
    install_user_interface();
    if (!load_panels()) return -1;
    start_wavelore();
    RunUserInterface();
    return 0;
}
