#include "ui/gui_synctimingpnl.h"

#include "engine/applied_limits.h"
#include "engine/compute_timing.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_mainpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

void InitSynctimingPnl() {
    set_sync_packetperiod(1.0);
    set_resync_timeout_after_powerup(180.0);
    set_resync_after_N_lost_packets(10);
    set_resync_timeout(3);
    set_resync_pause(600.0);
    set_lpxoscfrequency(32768.0);
    set_lposc_ppm(200.0);
    set_powerupdelay(3.0);
    set_radio_xtal_prestart(0.0015);
    update_sync_rxmargins();
    // The set-up clock counts every set-up time; what the margins of the project before would
    // be held to is not this project's to tell.
    static_cast<void>(granularize_all_sync_times());
}

// A commit of the period, the clock or its precision gives the margins back to their formula;
// what is typed into the others is set as typed. Every change runs the rules, which limit what
// the firmware counts and show the times on whole ticks.
int syncper_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    state_set_packetper(get_sync_packetperiod());
    update_sync_rxmargins();
    modified();
    return 0;
}

int csync_CB(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    take_sync_setting(control);
    modified();
    return 0;
}

int lposc_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    update_sync_rxmargins();
    modified();
    return 0;
}

int rxmargin_CB(int, int control, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        take_sync_setting(control);
        modified();
    } else if (event == EVENT_LEFT_DOUBLE_CLICK) {
        SetCtrlAttribute(SynctimingPnlNum, SYNCTIMING_RXMARGIN, ATTR_CTRL_MODE, VAL_HOT);
        SetCtrlAttribute(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, ATTR_CTRL_MODE, VAL_HOT);
    }
    return 0;
}

void register_gui_synctimingpnl_callbacks() {
    RegisterCallback("syncper_CB", syncper_CB);
    RegisterCallback("csync_CB", csync_CB);
    RegisterCallback("lposc_CB", lposc_CB);
    RegisterCallback("rxmargin_CB", rxmargin_CB);
}
