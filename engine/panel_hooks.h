#pragma once
// The functions of the panels (ui/) that engine code calls. The engine sits below the
// panels, so it reaches them through this table, which the ui layer fills at start-up
// (install_panel_hooks in ui/). An empty entry does nothing.

struct PanelHooks {
    // run state and extended mode
    void (*set_wlstate)(int s) = nullptr;
    int (*is_internalversion)() = nullptr; // 1 while the extended mode is on
    void (*set_internalversion)() = nullptr;
    // per-panel refreshes
    void (*mode_housekeeping_gui)() = nullptr;
    void (*hwcfg_housekeeping_gui)() = nullptr;
    void (*pincfg_housekeeping_gui)() = nullptr;
    void (*phy_housekeeping_gui)() = nullptr;
    void (*wor_housekeeping_gui)() = nullptr;
    void (*rxstartup_housekeeping_gui)() = nullptr;
    void (*framing_housekeeping_gui)() = nullptr;
    void (*vcocal_housekeeping_gui)() = nullptr;
    void (*update_irx)() = nullptr;
    // physical-layer panel
    void (*check_phy)() = nullptr;
    void (*update_freqmaxchn)() = nullptr;
    void (*gui_restrict_phy_panel)() = nullptr;
    void (*compute_xtalcap_pf)() = nullptr;
    void (*set_ppm_name)(int refosc) = nullptr;
    void (*xtalcap_hide_show)(int refosc) = nullptr;
    // main panel
    void (*lposccal_warning)() = nullptr;
    // VCO calibration panel
    void (*gui_restrict_vcocal_panel)() = nullptr;
    void (*check_vcocal)() = nullptr;
    // expert panel
    void (*init_xpert_table)() = nullptr;
    void (*update_expertled)() = nullptr;
};

extern PanelHooks panel_hooks;

template <class R, class... P, class... A> void call_hook(R (*f)(P...), A... args) {
    if (f) f(args...);
}
