#pragma once
// The panel functions (ui/) that the engine and the state file (output/fileio_xml_*.cpp)
// call. The rules and computations refresh panels and read the run state, but the engine and
// output sit below the panels and cannot include them, so they call them through this table.
// The ui layer fills every entry in one place at start-up (install_panel_hooks in
// ui/QM_Wavelore.cpp), and start-up stops when one is still empty. Engine tests without the
// panels may leave entries empty; call_hook skips those.
//
// No entry has a default initializer, so the ui layer's designated initializer has to name
// each one (g++ warns of one left out); the global and PanelHooks{} start empty.
#include "engine/QM_Wavelore_globalvars.h"

struct PanelHooks {
    // run state and extended mode
    void (*set_wlstate)(WlState s);
    int (*is_internalversion)(); // 1 while the extended mode is on
    void (*set_internalversion)();
    // per-panel refreshes
    void (*mode_housekeeping_gui)();
    void (*hwcfg_housekeeping_gui)();
    void (*pincfg_housekeeping_gui)();
    void (*phy_housekeeping_gui)();
    void (*wor_housekeeping_gui)();
    void (*rxstartup_housekeeping_gui)();
    void (*framing_housekeeping_gui)();
    void (*vcocal_housekeeping_gui)();
    void (*update_irx)();
    // physical-layer panel
    void (*check_phy)();
    void (*update_freqmaxchn)();
    void (*gui_restrict_phy_panel)();
    void (*compute_xtalcap_pf)();
    void (*set_ppm_name)(int refosc);
    void (*xtalcap_hide_show)(int refosc);
    // main panel
    void (*lposccal_warning)();
    // VCO calibration panel
    void (*gui_restrict_vcocal_panel)();
    void (*check_vcocal)();
    // expert panel
    void (*init_xpert_table)();
    void (*update_expertled)();
};

extern PanelHooks panel_hooks;

template <class R, class... P, class... A> void call_hook(R (*f)(P...), A... args) {
    if (f) f(args...);
}

// Calls f(name, entry) for every entry of h, in the order of the record. Hooks is PanelHooks
// or const PanelHooks.
template <class Hooks, class F> constexpr void for_each_panel_hook(Hooks& h, F f) {
    f("set_wlstate", h.set_wlstate);
    f("is_internalversion", h.is_internalversion);
    f("set_internalversion", h.set_internalversion);
    f("mode_housekeeping_gui", h.mode_housekeeping_gui);
    f("hwcfg_housekeeping_gui", h.hwcfg_housekeeping_gui);
    f("pincfg_housekeeping_gui", h.pincfg_housekeeping_gui);
    f("phy_housekeeping_gui", h.phy_housekeeping_gui);
    f("wor_housekeeping_gui", h.wor_housekeeping_gui);
    f("rxstartup_housekeeping_gui", h.rxstartup_housekeeping_gui);
    f("framing_housekeeping_gui", h.framing_housekeeping_gui);
    f("vcocal_housekeeping_gui", h.vcocal_housekeeping_gui);
    f("update_irx", h.update_irx);
    f("check_phy", h.check_phy);
    f("update_freqmaxchn", h.update_freqmaxchn);
    f("gui_restrict_phy_panel", h.gui_restrict_phy_panel);
    f("compute_xtalcap_pf", h.compute_xtalcap_pf);
    f("set_ppm_name", h.set_ppm_name);
    f("xtalcap_hide_show", h.xtalcap_hide_show);
    f("lposccal_warning", h.lposccal_warning);
    f("gui_restrict_vcocal_panel", h.gui_restrict_vcocal_panel);
    f("check_vcocal", h.check_vcocal);
    f("init_xpert_table", h.init_xpert_table);
    f("update_expertled", h.update_expertled);
}

// The name of the first empty entry of h, or nullptr when every entry is set.
const char* first_missing_panel_hook(const PanelHooks& h);
