/*
 * Starts the tool. WinMain checks the front end and the program data, installs the resource,
 * callbacks and panel hooks, and then checks that the installed set is complete before loading the
 * panels. Each check must follow the install, because it reads what the install set. Each step
 * returns -1 at the first failure, before any panel is shown. start_wavelore shows the main panel
 * in the no-project state, and RunUserInterface then holds control until the tool quits.
 */
#include "ui/QM_Wavelore.h"

#include "engine/panel_hooks.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/frontend.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_basictests.h"
#include "ui/gui_buildflash.h"
#include "ui/gui_framingpnl.h"
#include "ui/gui_hwconfigpnl.h"
#include "ui/gui_mainpnl.h"
#include "ui/gui_newprojectpnl.h"
#include "ui/gui_phypnl.h"
#include "ui/gui_pincfgpnl.h"
#include "ui/gui_rxstartuppnl.h"
#include "ui/gui_synctimingpnl.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/gui_xpertpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

const char PanelTitle[] = "QM-WaveLore v2.6c";

namespace {

void install_panel_hooks() {
    // Assigning the whole struct leaves any hook not named here empty, which panel_hooks_complete
    // reports at start-up.
    panel_hooks = PanelHooks{
        .set_wlstate = set_wlstate,
        .is_internalversion = is_internalversion,
        .set_internalversion = set_internalversion,
        .mode_housekeeping_gui = mode_housekeeping_gui,
        .hwcfg_housekeeping_gui = hwcfg_housekeeping_gui,
        .pincfg_housekeeping_gui = pincfg_housekeeping_gui,
        .phy_housekeeping_gui = phy_housekeeping_gui,
        .wor_housekeeping_gui = wor_housekeeping_gui,
        .rxstartup_housekeeping_gui = rxstartup_housekeeping_gui,
        .framing_housekeeping_gui = framing_housekeeping_gui,
        .vcocal_housekeeping_gui = vcocal_housekeeping_gui,
        .update_irx = update_irx,
        .check_phy = check_phy,
        .update_freqmaxchn = update_freqmaxchn,
        .gui_restrict_phy_panel = gui_restrict_phy_panel,
        .compute_xtalcap_pf = compute_xtalcap_pf,
        .set_ppm_name = set_ppm_name,
        .xtalcap_hide_show = xtalcap_hide_show,
        .lposccal_warning = lposccal_warning,
        .gui_restrict_vcocal_panel = gui_restrict_vcocal_panel,
        .check_vcocal = check_vcocal,
        .init_xpert_table = init_xpert_table,
        .update_expertled = update_expertled,
    };
}

void register_callbacks() {
    register_control_callbacks();
    register_gui_mainpnl_callbacks();
    register_gui_newprojectpnl_callbacks();
    register_gui_buildflash_callbacks();
    register_gui_basictests_callbacks();
    register_gui_hwconfigpnl_callbacks();
    register_gui_phypnl_callbacks();
    register_gui_framingpnl_callbacks();
    register_gui_xpertpnl_callbacks();
    register_gui_rxstartuppnl_callbacks();
    register_gui_synctimingpnl_callbacks();
    register_gui_pincfgpnl_callbacks();
    register_gui_vcocalpnl_callbacks();
}

// Without its data the tool can neither compute a register nor make a project; each missing
// piece is named on stderr, in every folder it was looked for in.
bool program_data_found() {
    const sys::ProgramFiles files = sys::program_files();
    bool found = true;
    // Each pair holds a name and the test it must pass: the table is a file, the template is a
    // folder. Both tests share a signature, so the pairs form one list.
    for (const auto& [name, there] : {std::pair{"qm7310_regs.tab", &sys::file_exists},
                                      std::pair{"template_firmware_7310", &sys::dir_exists}}) {
        if (there(files.data / name)) continue;
        std::string places;
        // The message lists every folder searched, joined with " or ", not only the one the data
        // was expected in.
        for (const std::filesystem::path& folder : files.data_searched) {
            if (!places.empty()) places += " or ";
            places += (folder / name).string();
        }
        std::fprintf(stderr, "Program data not found: %s\n", places.c_str());
        found = false;
    }
    return found;
}

} // namespace

void install_user_interface() {
    // The resource must be installed before the callbacks, because callbacks_complete compares
    // their names against it.
    InstallUserInterfaceResource(qm_wavelore_resource());
    register_callbacks();
    install_panel_hooks();
    // After each callback, say_applied_limits reports any limits the engine applied.
    ui::set_after_callback(say_applied_limits);
}

bool panel_hooks_complete(const PanelHooks& h) {
    // The hooks are checked one at a time, so only the first missing hook is reported.
    const char* missing = first_missing_panel_hook(h);
    if (missing)
        std::fprintf(stderr,
                     "QM-WaveLore: start-up stopped: the panel function %s is not installed\n",
                     missing);
    return missing == nullptr;
}

bool callbacks_complete(const std::vector<uir::Panel>& resource) {
    const std::vector<ui::UnregisteredCallback> missing = ui::unregistered_callbacks(resource);
    for (const ui::UnregisteredCallback& m : missing)
        std::fprintf(stderr,
                     "QM-WaveLore: start-up stopped: the callback %s (%s, %s) is not registered\n",
                     m.callback.c_str(), m.panel.c_str(), m.where.c_str());
    return missing.empty();
}

void start_wavelore() {
    vcocal_delete_leftovers();
    read_zavarizidu_path();
    // NoProject dims and hides the project controls before the panel is shown.
    set_wlstate(WlState::NoProject);
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, PanelTitle);
    DisplayPanel(MainPnlNum);
}

int WinMain() {
    // Start-up stops first when the user-interface front end fails.
    if (!ui::front_end()) return -1;
    if (!program_data_found()) return -1;
    install_user_interface();
    if (!callbacks_complete(qm_wavelore_resource())) return -1;
    if (!panel_hooks_complete(panel_hooks)) return -1;
    if (!load_panels()) return -1;
    // A termination during start-up skips the rest of start_wavelore and lets RunUserInterface
    // return at once.
    try {
        start_wavelore();
    } catch (const ui::Terminated&) {
        // Ended from outside while start-up told something: the event loop ends at once.
    }
    RunUserInterface();
    return 0;
}
