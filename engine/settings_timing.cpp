#include "engine/settings_timing.h"

#include "engine/applied_limits.h"
#include "engine/compute_timing.h"
#include "engine/panel_hooks.h"
#include "engine/state.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

constinit vcocalib vcocalib_stored = VCOCALIB_NONE;

namespace {

// The panel shows the margins and the prestart time in ms.
constexpr double MS_PER_S = 1000.0;
constexpr double S_PER_MS = 0.001;
constexpr double S_PER_US = 1e-6;

template <class T> T val(int panel, int control) {
    T v{};
    GetCtrlVal(panel, control, &v);
    return v;
}

double sync_val(int control) {
    return val<double>(SynctimingPnlNum, control);
}

void set_sync_val(int control, double v) {
    SetCtrlVal(SynctimingPnlNum, control, v);
}

double rxstart_val(int control) {
    return val<double>(RxstartPnlNum, control);
}

void set_rxstart_val(int control, double v) {
    SetCtrlVal(RxstartPnlNum, control, v);
}

// Whatever integer type the control reports, its low byte is the signed value.
int8_t low_byte_signed(int panel, int control) {
    return static_cast<int8_t>(val<int>(panel, control) & 0xFF);
}

const char* unit_text(int bit_periods) {
    return bit_periods ? "bit" : "us";
}

} // namespace

vcocalib get_vcocalib() {
    return vcocalib_stored;
}

void set_vcocalib(vcocalib c) {
    vcocalib_stored = c;
    call_hook(panel_hooks.gui_restrict_vcocal_panel);
    call_hook(panel_hooks.check_vcocal);
}

double get_sync_packetperiod() {
    return sync_val(SYNCTIMING_PACKETPER);
}

void set_sync_packetperiod(double s) {
    set_sync_val(SYNCTIMING_PACKETPER, s);
}

double get_resync_timeout_after_powerup() {
    return sync_val(SYNCTIMING_IACQTO);
}

void set_resync_timeout_after_powerup(double s) {
    set_sync_val(SYNCTIMING_IACQTO, s);
}

int get_resync_after_N_lost_packets() {
    return val<int>(SynctimingPnlNum, SYNCTIMING_REACQN);
}

void set_resync_after_N_lost_packets(int n) {
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_REACQN, n);
}

int get_resync_timeout() {
    return val<int>(SynctimingPnlNum, SYNCTIMING_REACQTO);
}

void set_resync_timeout(int n) {
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_REACQTO, n);
}

double get_resync_pause() {
    return sync_val(SYNCTIMING_REACQPAUSE);
}

void set_resync_pause(double s) {
    set_sync_val(SYNCTIMING_REACQPAUSE, s);
}

double get_lpxoscfrequency() {
    return sync_val(SYNCTIMING_LPOSCFREQ);
}

void set_lpxoscfrequency(double hz) {
    set_sync_val(SYNCTIMING_LPOSCFREQ, hz);
}

double get_lposc_ppm() {
    return sync_val(SYNCTIMING_LPOSCPPM);
}

void set_lposc_ppm(double ppm) {
    set_sync_val(SYNCTIMING_LPOSCPPM, ppm);
}

double get_powerupdelay() {
    return sync_val(SYNCTIMING_PUDELAY);
}

void set_powerupdelay(double s) {
    set_sync_val(SYNCTIMING_PUDELAY, s);
}

double get_rx_margin() {
    return sync_val(SYNCTIMING_RXMARGIN) * S_PER_MS;
}

void set_rx_margin(double s) {
    set_sync_val(SYNCTIMING_RXMARGIN, s * MS_PER_S);
}

double get_rx_margin_after_resync() {
    return sync_val(SYNCTIMING_RXMARGINRESYNC) * S_PER_MS;
}

void set_rx_margin_after_resync(double s) {
    set_sync_val(SYNCTIMING_RXMARGINRESYNC, s * MS_PER_S);
}

double get_radio_xtal_prestart() {
    return sync_val(SYNCTIMING_RXTALPRESTART) * S_PER_MS;
}

void set_radio_xtal_prestart(double s) {
    set_sync_val(SYNCTIMING_RXTALPRESTART, s * MS_PER_S);
}

int get_wt_prescaler_lpxosc() {
    return 1;
}

double get_sync_timer_frequency() {
    return get_lpxoscfrequency() / std::pow(2.0, get_wt_prescaler_lpxosc() - 1);
}

namespace {

// A time of the synchronized slave that the wake-up timer counts, through its accessors (so
// the rounding is in seconds, not in the panel's ms), and its control.
constexpr const char* rx_margin_name = "The minimum RX margin";
constexpr const char* rx_margin_after_resync_name = "The RX margin after re-synchronization";

struct SyncTime {
    const char* name;
    int control;
    double (*get)();
    void (*set)(double);
    double seconds_per_unit; // of the control
};
constexpr SyncTime sync_times[] = {
    {"The synchronization time-out after power-up", SYNCTIMING_IACQTO,
     get_resync_timeout_after_powerup, set_resync_timeout_after_powerup, 1.0},
    {"The re-synchronization pause", SYNCTIMING_REACQPAUSE, get_resync_pause, set_resync_pause,
     1.0},
    {"The LPXOSC settling time", SYNCTIMING_PUDELAY, get_powerupdelay, set_powerupdelay, 1.0},
    {rx_margin_name, SYNCTIMING_RXMARGIN, get_rx_margin, set_rx_margin, S_PER_MS},
    {rx_margin_after_resync_name, SYNCTIMING_RXMARGINRESYNC, get_rx_margin_after_resync,
     set_rx_margin_after_resync, S_PER_MS},
    {"The radio XTAL prestart time", SYNCTIMING_RXTALPRESTART, get_radio_xtal_prestart,
     set_radio_xtal_prestart, S_PER_MS},
};

// The longest time, s, that the control holds while it checks its range; infinite otherwise.
double longest_held(const SyncTime& time) {
    int checks = 0;
    double max = 0;
    GetCtrlAttribute(SynctimingPnlNum, time.control, ATTR_CHECK_RANGE, &checks);
    GetCtrlAttribute(SynctimingPnlNum, time.control, ATTR_MAX_VALUE, &max);
    return checks ? max * time.seconds_per_unit : std::numeric_limits<double>::infinity();
}

// t (s) on whole ticks of f: rounded up, or down where up is more than the control holds.
double on_whole_ticks(const SyncTime& time, double t, double f, double tolerance) {
    const double up = granularize_time(t, f, tolerance);
    const double longest = longest_held(time);
    if (!(up > longest) || !(f > 0)) return up;
    return std::floor(longest * f) / f;
}

// What the synchronized slave counts is limited in that mode only: in the others a time
// longer than the timer counts is kept, and its constant is held at the timer's limit.
bool slave_counts_sync_times() {
    return state_get_rxmode() == RXMODE_SYNC;
}

AppliedLimit timer_limit(const char* what, double f) {
    return time_limit(what, "the wake-up timer", seconds_text(timer_max_time(f)));
}

// The six times of granularize_all_sync_times rounded to whole ticks, counting a time within
// tolerance (s) of a whole tick as that tick.
AppliedLimits granularize_sync_times(double tolerance) {
    const double f = get_sync_timer_frequency();
    AppliedLimits limits;
    for (const SyncTime& time : sync_times) {
        const double t = time.get();
        if (exceeds_timer(t, f, tolerance)) {
            if (!slave_counts_sync_times()) continue;
            limits.add(timer_limit(time.name, f));
        }
        time.set(on_whole_ticks(time, t, f, tolerance));
    }
    return limits;
}

} // namespace

AppliedLimits granularize_all_sync_times() {
    return granularize_sync_times(0.0);
}

AppliedLimits granularize_read_sync_times(double resolution) {
    return granularize_sync_times(resolution / 2);
}

AppliedLimits set_sync_rxmargins(double margin, double margin_after_resync) {
    const double f = get_sync_timer_frequency();
    AppliedLimits limits;
    if (slave_counts_sync_times()) {
        if (exceeds_timer(margin, f)) limits.add(timer_limit(rx_margin_name, f));
        if (exceeds_timer(margin_after_resync, f))
            limits.add(timer_limit(rx_margin_after_resync_name, f));
    }
    set_rx_margin(granularize_time(margin, f));
    set_rx_margin_after_resync(granularize_time(margin_after_resync, f));
    return limits;
}

double get_rx_startup_time() {
    return (state_get_tmgrxboost_US() + state_get_tmgrxsettle_US() + state_get_tmgrxoffsacq_US() +
            state_get_tmgrxcoarseagc_US()) *
           S_PER_US;
}

int gui_get_worpnl_worper() {
    return val<int>(WORPnlNum, WORPNL_WORPER);
}

void gui_set_worpnl_worper(int ms) {
    SetCtrlVal(WORPnlNum, WORPNL_WORPER, ms);
}

int8_t get_RSSIABSTHR() {
    return low_byte_signed(WORPnlNum, WORPNL_RSSIABSTHR_DB);
}

void set_RSSIABSTHR(int8_t dbm) {
    SetCtrlVal(WORPnlNum, WORPNL_RSSIABSTHR_DB, static_cast<int>(dbm));
}

int8_t get_BGNDRSSITHR() {
    return low_byte_signed(WORPnlNum, WORPNL_BGNDRSSITHR_DB);
}

void set_BGNDRSSITHR(int8_t db) {
    SetCtrlVal(WORPnlNum, WORPNL_BGNDRSSITHR_DB, static_cast<int>(db));
}

int get_compute_bgndrssi() {
    return val<int>(WORPnlNum, WORPNL_COMPBGNDRSSI);
}

void set_compute_bgndrssi(int v) {
    SetCtrlVal(WORPnlNum, WORPNL_COMPBGNDRSSI, v);
}

int gui_get_worpnl_adjust_trssi() {
    return val<int>(WORPnlNum, WORPNL_ADJUSTTRSSI);
}

void gui_set_worpnl_adjust_trssi(int v) {
    SetCtrlVal(WORPnlNum, WORPNL_ADJUSTTRSSI, static_cast<int>(v != 0));
    SetCtrlAttribute(WORPnlNum, WORPNL_TRSSI, ATTR_DIMMED, static_cast<int>(v == 0));
    SetCtrlAttribute(WORPnlNum, WORPNL_TXTTRSSIUNIT, ATTR_DIMMED, static_cast<int>(v == 0));
}

int gui_get_worpnl_trssi() {
    return val<int>(WORPnlNum, WORPNL_TRSSI);
}

void gui_set_worpnl_trssi(int v) {
    SetCtrlVal(WORPnlNum, WORPNL_TRSSI, v);
}

void gui_set_worpnl_trssiunit(int v) {
    SetCtrlVal(WORPnlNum, WORPNL_TXTTRSSIUNIT, unit_text(v));
}

void set_OFF_IA_worpnl(double ua) {
    SetCtrlVal(WORPnlNum, WORPNL_IAOFF, ua);
}

void set_XTAL_IA_worpnl(double ua) {
    SetCtrlVal(WORPnlNum, WORPNL_IAXTAL, ua);
}

void set_SYNTH_IA_worpnl(double ua) {
    SetCtrlVal(WORPnlNum, WORPNL_IASYNTH, ua);
}

void set_RXON_IA_worpnl(double ua) {
    SetCtrlVal(WORPnlNum, WORPNL_IARXON, ua);
}

void set_RX_IA_worpnl(double ua) {
    SetCtrlVal(WORPnlNum, WORPNL_RXIA, ua);
}

// One RX start-up phase: its duration setter and the setters and getters of its current
// and of its share of the average current.
#define RXSTARTUP_PHASE(phase, duration, current, share)                                           \
    void gui_set_rxstartup_##phase(double v) {                                                     \
        set_rxstart_val(duration, v);                                                              \
    }                                                                                              \
    void gui_set_rxstartup_##phase##_I(double ua) {                                                \
        set_rxstart_val(current, ua);                                                              \
    }                                                                                              \
    double gui_get_rxstartup_##phase##_I() {                                                       \
        return rxstart_val(current);                                                               \
    }                                                                                              \
    void gui_set_rxstartup_##phase##_IA(double ua) {                                               \
        set_rxstart_val(share, ua);                                                                \
    }                                                                                              \
    double gui_get_rxstartup_##phase##_IA() {                                                      \
        return rxstart_val(share);                                                                 \
    }

RXSTARTUP_PHASE(wakeupxoearly, RXSTARTPNL_XOEARLY, RXSTARTPNL_XOEARLYI, RXSTARTPNL_XOEARLYIA)
RXSTARTUP_PHASE(tmgrxboost, RXSTARTPNL_RXBOOST, RXSTARTPNL_RXBOOSTI, RXSTARTPNL_RXBOOSTIA)
RXSTARTUP_PHASE(tmgrxsettle, RXSTARTPNL_RXSETTLE, RXSTARTPNL_RXSETTLEI, RXSTARTPNL_RXSETTLEIA)
RXSTARTUP_PHASE(tmgrxoffsacq, RXSTARTPNL_RXOFFSACQ, RXSTARTPNL_RXOFFSACQI, RXSTARTPNL_RXOFFSACQIA)
RXSTARTUP_PHASE(tmgrxcoarseagc, RXSTARTPNL_RXCOARSEAGC, RXSTARTPNL_RXCOARSEAGCI,
                RXSTARTPNL_RXCOARSEAGCIA)
RXSTARTUP_PHASE(tmgrxagc, RXSTARTPNL_RXAGC, RXSTARTPNL_RXAGCI, RXSTARTPNL_RXAGCIA)
RXSTARTUP_PHASE(tmgrxrssi, RXSTARTPNL_RXRSSI, RXSTARTPNL_RXRSSII, RXSTARTPNL_RXRSSIIA)
RXSTARTUP_PHASE(tmgrxpa1, RXSTARTPNL_RXPA1, RXSTARTPNL_RXPA1I, RXSTARTPNL_RXPA1IA)

#undef RXSTARTUP_PHASE

void gui_set_rxstartup_tmgrxagcunit(int v) {
    SetCtrlVal(RxstartPnlNum, RXSTARTPNL_TAGCUNIT, unit_text(v));
}

void gui_set_rxstartup_tmgrxrssiunit(int v) {
    SetCtrlVal(RxstartPnlNum, RXSTARTPNL_TRSSIUNIT, unit_text(v));
}

void set_RX_IA_rxstartuppnl(double ua) {
    set_rxstart_val(RXSTARTPNL_RXIA, ua);
}

double get_RX_IA_rxstartuppnl() {
    return rxstart_val(RXSTARTPNL_RXIA);
}

void set_total_packetlen_ms(double ms) {
    SetCtrlVal(FramingPnlNum, FRAMING_PKTLENMS, ms);
}

double get_total_packetlen_ms() {
    return val<double>(FramingPnlNum, FRAMING_PKTLENMS);
}
