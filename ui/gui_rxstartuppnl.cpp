/*
 * Keeps the wake-on-radio and RX start-up panels in step with the stored settings and models the
 * average receive current of one wake-on-radio cycle. The housekeeping functions read times,
 * thresholds and currents from the state and the current model, write them to the panels, and then
 * dim or show controls according to whether the receiver triggers on RF energy. The hand-set RSSI
 * settling time is held as the expert override of register entry kTmgRxRssi: tmgrssi_to_xprtpnl
 * sets it and release_tmgrssi_xprt clears it. The commit callbacks store panel values back into
 * the state and call modified(); the last two callbacks only open panels.
 */
#include "ui/gui_rxstartuppnl.h"

#include "engine/compute_current.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/gui_xpertpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <algorithm>

namespace {

// Register entry whose expert override holds the hand-set RSSI settling time.
constexpr int kTmgRxRssi = 0x228;

// This is the one test every restrict and housekeeping function here uses, so they all agree on
// the trigger mode.
int triggering() {
    return state_get_wor_trigger_on_energy(1);
}

void set_dimmed(int panel, int control, bool dimmed) {
    SetCtrlAttribute(panel, control, ATTR_DIMMED, static_cast<int>(dimmed));
}

void set_visible(int panel, int control, bool visible) {
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, static_cast<int>(visible));
}

} // namespace

void gui_restrict_wor_panel() {
    const bool trig = triggering() != 0;
    set_dimmed(WORPnlNum, WORPNL_RSSIABSTHR_DB, !trig);
    set_dimmed(WORPnlNum, WORPNL_BGNDRSSITHR_DB, !trig);
    // Exactly one of the two threshold messages is visible at a time.
    set_visible(WORPnlNum, WORPNL_RSSHITHRMSG0, !trig);
    set_visible(WORPnlNum, WORPNL_RSSHITHRMSG1, trig);
    // wor_housekeeping_gui ends with this call, so each refresh hides the panel again whenever the
    // RX mode is not wake-on-radio.
    if (state_get_rxmode() != RXMODE_WOR) HidePanel(WORPnlNum);
}

void wor_housekeeping_gui() {
    const int trig = triggering();
    gui_set_worpnl_worper(state_get_worper());
    set_compute_bgndrssi(trig);
    // Stored thresholds are shown as signed 8-bit values; for example, a stored 246 shows as -10.
    set_RSSIABSTHR(static_cast<int8_t>(state_get_wor_rssiabsthr()));
    set_BGNDRSSITHR(static_cast<int8_t>(state_get_wor_rssirelthr()));
    set_dimmed(WORPnlNum, WORPNL_ADJUSTTRSSI, !trig);
    set_dimmed(WORPnlNum, WORPNL_TXTRSSIBIT, !trig);

    // The raw count of the timing code, in the unit its flag gives; trssi_CB stores it back
    // the same way.
    const int t = from_log_35(state_get_tmgrxrssi_B(1));
    const int u = state_get_tmgrxrssi_unit(1);
    // The adjust box is checked while the override of kTmgRxRssi is in use.
    gui_set_worpnl_adjust_trssi(xprtpnl_use_val_xprt(kTmgRxRssi));
    gui_set_worpnl_trssi(t);
    gui_set_worpnl_trssiunit(u);
    // The off text shows for a count above 15 with a nonzero unit flag, or for a count of 0 while
    // triggering on energy. For example, t = 20 with u = 1 shows it, and t = 20 with u = 0 does
    // not.
    set_visible(WORPnlNum, WORPNL_TXTTRSSIOFF, (t > 15 && u != 0) || (t == 0 && trig));
    gui_restrict_wor_panel();
}

// The RSSI currents are usable only when triggering on energy, and the PA1 currents only
// otherwise. This matches which of the two rxstartup_housekeeping_gui adds into the average.
void gui_restrict_rxstartup_panel() {
    const bool trig = triggering() != 0;
    set_dimmed(RxstartPnlNum, RXSTARTPNL_RXRSSII, !trig);
    set_dimmed(RxstartPnlNum, RXSTARTPNL_RXRSSIIA, !trig);
    set_dimmed(RxstartPnlNum, RXSTARTPNL_RXPA1I, trig);
    set_dimmed(RxstartPnlNum, RXSTARTPNL_RXPA1IA, trig);
}

void rxstartup_housekeeping_gui() {
    const double t_xo = state_get_wakeupxoearly_US();
    const double t_boost = state_get_tmgrxboost_US();
    const double t_settle = state_get_tmgrxsettle_US();
    const double t_offs = state_get_tmgrxoffsacq_US();
    const double t_coarse = state_get_tmgrxcoarseagc_US();
    const double t_agc = state_get_tmgrxagc_US(1);
    const double t_rssi = state_get_tmgrxrssi_US(1);
    const double t_pa1 = state_get_tmgrxpa1_US(1);

    gui_set_rxstartup_wakeupxoearly(t_xo);
    gui_set_rxstartup_tmgrxboost(t_boost);
    gui_set_rxstartup_tmgrxsettle(t_settle);
    gui_set_rxstartup_tmgrxoffsacq(t_offs);
    gui_set_rxstartup_tmgrxcoarseagc(t_coarse);
    const int agc_bits = state_get_tmgrxagc_unit(1);
    // With a nonzero unit flag the AGC time shows as the count decoded by from_log_35, and with
    // flag 0 it shows in microseconds. The charge model below uses t_agc in microseconds either
    // way. RSSI follows the same rule, while PA1 always shows the decoded count.
    gui_set_rxstartup_tmgrxagc(agc_bits ? from_log_35(state_get_tmgrxagc_B(1)) : t_agc);
    gui_set_rxstartup_tmgrxagcunit(agc_bits);
    const int rssi_bits = state_get_tmgrxrssi_unit(1);
    gui_set_rxstartup_tmgrxrssi(rssi_bits ? from_log_35(state_get_tmgrxrssi_B(1)) : t_rssi);
    gui_set_rxstartup_tmgrxrssiunit(rssi_bits);
    gui_set_rxstartup_tmgrxpa1(from_log_35(state_get_tmgrxpa1_B(1)));

    const double i_ref = get_refosc_current();
    const double i_syn = get_synthrx_current();
    const double i_rx = get_rx_current();
    const double i_pd = get_i_powerdown();
    // Each phase current is written to the panel and then read back below, so the charge shares
    // use what the panel holds.
    gui_set_rxstartup_wakeupxoearly_I(i_ref);
    gui_set_rxstartup_tmgrxboost_I(i_syn);
    gui_set_rxstartup_tmgrxsettle_I(i_syn);
    gui_set_rxstartup_tmgrxoffsacq_I(i_rx);
    gui_set_rxstartup_tmgrxcoarseagc_I(i_rx);
    gui_set_rxstartup_tmgrxagc_I(i_rx);
    gui_set_rxstartup_tmgrxrssi_I(i_rx);
    gui_set_rxstartup_tmgrxpa1_I(i_rx);
    set_RX_I_mainpnl(i_rx);

    // Charge per wake-up (us * uA) spread over the period; a period read from a broken
    // state file counts as the panel's least, 1 ms, so the model never divides by 0.
    const double fraction_per_us = 1e-6 * 1000.0 / std::max(state_get_worper(), 1);
    // For example, a period of 1000 ms gives fraction_per_us = 1e-6, so 2000 us at 500 uA adds 1
    // uA to the average.
    const double s_xo = t_xo * fraction_per_us * gui_get_rxstartup_wakeupxoearly_I();
    const double s_boost = t_boost * fraction_per_us * gui_get_rxstartup_tmgrxboost_I();
    const double s_settle = t_settle * fraction_per_us * gui_get_rxstartup_tmgrxsettle_I();
    const double s_offs = t_offs * fraction_per_us * gui_get_rxstartup_tmgrxoffsacq_I();
    const double s_coarse = t_coarse * fraction_per_us * gui_get_rxstartup_tmgrxcoarseagc_I();
    const double s_agc = t_agc * fraction_per_us * gui_get_rxstartup_tmgrxagc_I();
    const double s_rssi = t_rssi * fraction_per_us * gui_get_rxstartup_tmgrxrssi_I();
    const double s_pa1 = t_pa1 * fraction_per_us * gui_get_rxstartup_tmgrxpa1_I();
    gui_set_rxstartup_wakeupxoearly_IA(s_xo);
    gui_set_rxstartup_tmgrxboost_IA(s_boost);
    gui_set_rxstartup_tmgrxsettle_IA(s_settle);
    gui_set_rxstartup_tmgrxoffsacq_IA(s_offs);
    gui_set_rxstartup_tmgrxcoarseagc_IA(s_coarse);
    gui_set_rxstartup_tmgrxagc_IA(s_agc);
    gui_set_rxstartup_tmgrxrssi_IA(s_rssi);
    gui_set_rxstartup_tmgrxpa1_IA(s_pa1);

    // Waking on RF energy, the RSSI measurement decides; otherwise the preamble search does.
    const double s_listen = triggering() ? s_rssi : s_pa1;
    // The power-down current is added to every phase share, but only one of the RSSI and PA1
    // shares counts.
    const double i_avg = i_pd + s_xo + s_boost + s_settle + s_offs + s_coarse + s_agc + s_listen;
    set_RX_IA_rxstartuppnl(i_avg);
    gui_restrict_rxstartup_panel();

    // The wake-on-radio panel gets the same shares in groups. The synthesizer group is boost plus
    // settling, and the receiver-on group is offset, coarse AGC, AGC and listening; the off
    // current plus all groups equals i_avg.
    set_OFF_IA_worpnl(i_pd);
    set_XTAL_IA_worpnl(s_xo);
    set_SYNTH_IA_worpnl(s_boost + s_settle);
    set_RXON_IA_worpnl(s_offs + s_coarse + s_agc + s_listen);
    set_RX_IA_worpnl(i_avg);
}

void tmgrssi_to_xprtpnl() {
    // A negative count would wrap to the largest code; it means no settling time.
    const unsigned n = static_cast<unsigned>(std::max(gui_get_worpnl_trssi(), 0));
    // The override holds the count encoded with to_log_35 and is switched on at once.
    qm7310_regs[kTmgRxRssi].xpertvalue = to_log_35(n);
    qm7310_regs[kTmgRxRssi].usexpertvalue = 1;
    init_xpert_table();
}

void release_tmgrssi_xprt() {
    qm7310_regs[kTmgRxRssi].usexpertvalue = 0;
    // The override value returns to the entry's own value instead of keeping the hand-set count.
    qm7310_regs[kTmgRxRssi].xpertvalue = qm7310_regs[kTmgRxRssi].value;
    init_xpert_table();
}

int worper_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The period is stored first, so the preamble-length default set next sees the new period.
    state_set_worper(gui_get_worpnl_worper());
    set_framing_default_wakeup_preamble_len_ms();
    modified();
    return 0;
}

int rxstartup_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Any commit stores all three values, whichever control sent it.
    state_set_wor_trigger_on_energy(get_compute_bgndrssi());
    state_set_wor_rssiabsthr(get_RSSIABSTHR());
    state_set_wor_rssirelthr(get_BGNDRSSITHR());
    modified();
    return 0;
}

int trssi_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Typing a time always switches the override on, even while the adjust box is clear.
    tmgrssi_to_xprtpnl();
    modified();
    return 0;
}

int adjust_trssi_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (gui_get_worpnl_adjust_trssi())
        tmgrssi_to_xprtpnl();
    else
        release_tmgrssi_xprt();
    modified();
    return 0;
}

int maybe_show_rxstartup_CB(int, int, int event, void*, int, int) {
    // The panel opens on a left double click, not on commit.
    if (event == EVENT_LEFT_DOUBLE_CLICK) DisplayPanel(RxstartPnlNum);
    return 0;
}

int WOR_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(WORPnlNum);
    return 0;
}

void register_gui_rxstartuppnl_callbacks() {
    RegisterCallback("worper_CB", worper_CB);
    RegisterCallback("rxstartup_CB", rxstartup_CB);
    RegisterCallback("trssi_CB", trssi_CB);
    RegisterCallback("adjust_trssi_CB", adjust_trssi_CB);
    RegisterCallback("maybe_show_rxstartup_CB", maybe_show_rxstartup_CB);
    RegisterCallback("WOR_CB", WOR_CB);
}
