#include "engine/settings_timing.h"

#include "engine/applied_limits.h"
#include "engine/compute_timing.h"
#include "engine/panel_hooks.h"
#include "engine/read_limits.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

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

// The times that the panel shows in ms, in s.
double ms_val(int control) {
    return sync_val(control) * S_PER_MS;
}

void set_ms_val(int control, double s) {
    set_sync_val(control, s * MS_PER_S);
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

namespace {

constexpr double unset = std::numeric_limits<double>::quiet_NaN();

// What a control of the panel that the record keeps as set holds is that setting's.
void set_taken(int control, double v) {
    set_sync_val(control, v);
    take_sync_setting(control);
}

} // namespace

double get_resync_timeout_after_powerup() {
    return sync_val(SYNCTIMING_IACQTO);
}

void set_resync_timeout_after_powerup(double s) {
    set_taken(SYNCTIMING_IACQTO, s);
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
    take_sync_setting(SYNCTIMING_REACQTO);
}

int get_resync_timeout_as_set() {
    const double n = state_get_sync_timing().resync_timeout;
    return std::isnan(n) ? get_resync_timeout() : static_cast<int>(n);
}

void show_resync_timeout(int n) {
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_REACQTO, n);
}

double get_resync_pause() {
    return sync_val(SYNCTIMING_REACQPAUSE);
}

void set_resync_pause(double s) {
    set_taken(SYNCTIMING_REACQPAUSE, s);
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
    set_taken(SYNCTIMING_PUDELAY, s);
}

double get_rx_margin() {
    return ms_val(SYNCTIMING_RXMARGIN);
}

void set_rx_margin(double s) {
    set_ms_val(SYNCTIMING_RXMARGIN, s);
    take_sync_setting(SYNCTIMING_RXMARGIN);
}

double get_rx_margin_after_resync() {
    return ms_val(SYNCTIMING_RXMARGINRESYNC);
}

void set_rx_margin_after_resync(double s) {
    set_ms_val(SYNCTIMING_RXMARGINRESYNC, s);
    take_sync_setting(SYNCTIMING_RXMARGINRESYNC);
}

double get_radio_xtal_prestart() {
    return ms_val(SYNCTIMING_RXTALPRESTART);
}

void set_radio_xtal_prestart(double s) {
    set_ms_val(SYNCTIMING_RXTALPRESTART, s);
    take_sync_setting(SYNCTIMING_RXTALPRESTART);
}

int get_wt_prescaler_lpxosc() {
    return 1;
}

double get_sync_timer_frequency() {
    return get_lpxoscfrequency() / std::pow(2.0, get_wt_prescaler_lpxosc() - 1);
}

namespace {

rxmargin_inputs rxmargin_inputs_in_use() {
    return {state_get_packetper(), get_sync_timer_frequency(), get_lposc_ppm(), get_br()};
}

double rx_margin_formula(const rxmargin_inputs& in) {
    return compute_rxmargin(in.packetper, in.lpxosc, in.ppm);
}

double rx_margin_after_resync_formula(const rxmargin_inputs& in) {
    return compute_rxmargin_after_resync(in.packetper, in.lpxosc, in.ppm);
}

// A time of the synchronized slave that the wake-up timer counts: its control, and where the
// record keeps what was set of it (in s, so that the rounding is in seconds, not in the panel's
// ms); an RX margin also the inputs it was typed for and its formula.
struct SyncTime {
    const char* name;
    int control;
    bool in_ms; // the control's unit; s otherwise
    double sync_timing::*set;
    rxmargin_inputs sync_timing::*typed_for = nullptr;
    double (*formula)(const rxmargin_inputs&) = nullptr;
};
constexpr SyncTime sync_times[] = {
    {"The synchronization time-out after power-up", SYNCTIMING_IACQTO, false,
     &sync_timing::timeout_after_powerup},
    {"The re-synchronization pause", SYNCTIMING_REACQPAUSE, false, &sync_timing::resync_pause},
    {"The LPXOSC settling time", SYNCTIMING_PUDELAY, false, &sync_timing::powerupdelay},
    {"The minimum RX margin", SYNCTIMING_RXMARGIN, true, &sync_timing::rx_margin,
     &sync_timing::rx_margin_for, rx_margin_formula},
    {"The RX margin after re-synchronization", SYNCTIMING_RXMARGINRESYNC, true,
     &sync_timing::rx_margin_after_resync, &sync_timing::rx_margin_after_resync_for,
     rx_margin_after_resync_formula},
    {"The radio XTAL prestart time", SYNCTIMING_RXTALPRESTART, true,
     &sync_timing::radio_xtal_prestart},
};

const SyncTime* sync_time_of(int control) {
    for (const SyncTime& time : sync_times)
        if (time.control == control) return &time;
    return nullptr;
}

// The time as the control shows it, s.
double shown(const SyncTime& time) {
    return time.in_ms ? ms_val(time.control) : sync_val(time.control);
}

void show(const SyncTime& time, double s) {
    time.in_ms ? set_ms_val(time.control, s) : set_sync_val(time.control, s);
}

// What is set of the time, s: the value taken (the control's own before any), for an RX margin
// the one typed while the inputs of its formula stay as they were, else its formula's for the
// inputs in.
double time_set(const SyncTime& time, sync_timing& s, const rxmargin_inputs& in) {
    double& set = s.*time.set;
    if (!time.formula) {
        if (std::isnan(set)) set = shown(time);
        return set;
    }
    if (!(s.*time.typed_for == in)) set = unset;
    return std::isnan(set) ? time.formula(in) : set;
}

// The longest time, s, that the control holds while it checks its range; infinite otherwise.
double longest_held(const SyncTime& time) {
    int checks = 0;
    double max = 0;
    GetCtrlAttribute(SynctimingPnlNum, time.control, ATTR_CHECK_RANGE, &checks);
    GetCtrlAttribute(SynctimingPnlNum, time.control, ATTR_MAX_VALUE, &max);
    if (!checks) return std::numeric_limits<double>::infinity();
    return time.in_ms ? max * S_PER_MS : max;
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

// "%.3f ms" of a time in s.
std::string ms_text(double s) {
    char text[std::numeric_limits<double>::max_exponent10 + 16];
    std::snprintf(text, sizeof text, "%.3f ms", s * MS_PER_S);
    return text;
}

const char* const timing_panel = "the timing panel";

// The control's unit after a number, as the warnings name it.
const char* unit_of(const SyncTime& time) {
    return time.in_ms ? " ms" : " s";
}

// The six times of granularize_all_sync_times, each from what is set of it, rounded to whole
// ticks, counting a time within tolerance (s) of a whole tick as that tick, and held to what
// the slave counts in the synchronized mode. The panel shows them; a time that this holds is
// told when the panel's value moves to the limit. With a tolerance, the times read back from
// text, the tick is what is set from then on.
AppliedLimits granularize_sync_times(double tolerance) {
    const double f = get_sync_timer_frequency();
    const rxmargin_inputs in = rxmargin_inputs_in_use();
    sync_timing s = state_get_sync_timing();
    AppliedLimits limits;
    for (const SyncTime& time : sync_times) {
        const double t = time_set(time, s, in);
        const bool beyond_timer = exceeds_timer(t, f, tolerance);
        const double rounded =
            beyond_timer && !slave_counts_sync_times() ? t : on_whole_ticks(time, t, f, tolerance);
        if (tolerance > 0 && !beyond_timer && !std::isnan(s.*time.set)) s.*time.set = rounded;
        const double before = sync_val(time.control);
        show(time, rounded);
        if (!slave_counts_sync_times() || sync_val(time.control) == before) continue;
        if (beyond_timer)
            limits.add(timer_limit(time.name, f));
        else if (time.formula && t > longest_held(time))
            limits.add({time.name, std::string(time.name) +
                                       " that the packet period, the LPXOSC and the symbol rate "
                                       "give, " +
                                       ms_text(t) + ", is longer than " + timing_panel +
                                       " holds (" +
                                       held_range_text(SynctimingPnlNum, time.control, " ms") +
                                       ").\nIt has been limited to " + ms_text(shown(time)) + "."});
    }
    state_set_sync_timing(s);
    return limits;
}

} // namespace

void take_sync_setting(int control) {
    sync_timing s = state_get_sync_timing();
    if (control == SYNCTIMING_REACQTO) {
        s.resync_timeout = get_resync_timeout();
    } else if (const SyncTime* time = sync_time_of(control)) {
        s.*time->set = shown(*time);
        if (time->typed_for) s.*time->typed_for = rxmargin_inputs_in_use();
    } else {
        return;
    }
    state_set_sync_timing(s);
}

void update_sync_rxmargins() {
    sync_timing s = state_get_sync_timing();
    s.rx_margin = s.rx_margin_after_resync = unset;
    state_set_sync_timing(s);
}

AppliedLimits granularize_all_sync_times() {
    return granularize_sync_times(0.0);
}

AppliedLimits granularize_read_sync_times(double resolution) {
    return granularize_sync_times(resolution / 2);
}

AppliedLimits set_read_sync_times(const ReadSyncTimes& read) {
    AppliedLimits limits;
    const auto set_time = [&](int control, std::optional<double> s) {
        if (!s) return;
        const SyncTime& time = *sync_time_of(control);
        show(time, *s);
        take_sync_setting(control);
        limits.add(
            read_value_held({time.name, timing_panel, &SynctimingPnlNum, control, unit_of(time), 3},
                            time.in_ms ? *s * MS_PER_S : *s, sync_val(control)));
    };
    set_time(SYNCTIMING_PUDELAY, read.powerupdelay);
    set_time(SYNCTIMING_IACQTO, read.timeout_after_powerup);
    if (read.resync_timeout) {
        set_resync_timeout(*read.resync_timeout);
        limits.add(read_value_held({RESYNC_TIMEOUT_SETTING, timing_panel, &SynctimingPnlNum,
                                    SYNCTIMING_REACQTO, " packet periods", 0},
                                   *read.resync_timeout, get_resync_timeout()));
    }
    set_time(SYNCTIMING_REACQPAUSE, read.resync_pause);
    set_time(SYNCTIMING_RXTALPRESTART, read.radio_xtal_prestart);
    set_time(SYNCTIMING_RXMARGIN, read.rx_margin);
    set_time(SYNCTIMING_RXMARGINRESYNC, read.rx_margin_after_resync);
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
