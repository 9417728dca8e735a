#include "ui/gui_synctimingpnl.h"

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
    // The set-up clock counts every set-up time.
    granularize_all_sync_times();
    update_sync_rxmargins();
}

// The period also lives in the settings record, so only this change runs the whole chain.
int syncper_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    state_set_packetper(get_sync_packetperiod());
    const bool limited = granularize_all_sync_times();
    report_sync_time_limit(update_sync_rxmargins() || limited);
    modified();
    return 0;
}

int csync_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    report_sync_time_limit(granularize_all_sync_times());
    update_irx();
    set_wlstate(WlState::Modified);
    return 0;
}

// The margins depend on the clock, so they are recomputed before the rounding. The clock and
// its precision also bound the times that the firmware counts in its ticks; the rules do not
// run here, so those limits are applied, and the panels refreshed when one was.
int lposc_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const bool refresh = limit_firmware_times();
    const bool limited = update_sync_rxmargins();
    report_sync_time_limit(granularize_all_sync_times() || limited);
    if (refresh) housekeeping_gui();
    update_irx();
    set_wlstate(WlState::Modified);
    return 0;
}

int rxmargin_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        report_sync_time_limit(granularize_all_sync_times());
        update_irx();
        set_wlstate(WlState::Modified);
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
