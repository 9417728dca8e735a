/*
 * Holds the commit callbacks of the physical-layer panel and the helpers that grey out, colour and
 * refresh its controls. Each callback acts only on EVENT_COMMIT: it re-derives dependent defaults
 * such as the VCO current estimate, charge pump, loop filter, channel bandwidth and preamble
 * through the engine setters, then calls modified(). check_phy, phy_greyout,
 * gui_restrict_phy_panel, update_freqmaxchn and display_rxbw only reflect the current settings in
 * the controls, and phy_housekeeping_gui runs them together after a change.
 * register_gui_phypnl_callbacks binds each callback under its own function name.
 */
#include "ui/gui_phypnl.h"

#include "engine/applied_limits.h"
#include "engine/compute_defaults.h"
#include "engine/compute_filter.h"
#include "engine/compute_timing.h"
#include "engine/compute_vco.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_framingpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

// br_CB lowers a committed symbol rate above these caps to the cap; the caps apply only to 4FSK
// and AFSK.
constexpr double max_br_4fsk = 50000.0; // symbols/s
constexpr double max_br_afsk = 25000.0; // symbols/s
// modulation_CB writes this deviation each time AFSK is chosen.
constexpr double afsk_halfdev = 1500.0; // Hz
// txpwr_CB clamps into this range after snapping; -10 is also the offset of its 0.5 dB grid.
constexpr double min_txpwr = -10.0;     // dBm
constexpr double max_txpwr = 15.0;      // dBm
// lbtbutton_CB writes this count when LBT is switched on and 0 when it is switched off.
constexpr uint8_t lbt_default_retries = 3;

void set_dimmed(int control, bool dimmed) {
    SetCtrlAttribute(PhyPnlNum, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

// Each call sets the colour outright, so a control that becomes consistent again returns to black.
void set_red(int panel, int control, bool red) {
    SetCtrlAttribute(panel, control, ATTR_TEXT_COLOR, red ? VAL_RED : VAL_BLACK);
}

// A warning text shown in red, or hidden.
void show_warning(int panel, int control, bool shown) {
    // Hiding leaves the colour as it was; only showing forces red.
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, shown ? 1 : 0);
    if (shown) set_red(panel, control, true);
}

// Told with the other changes of the action, once the panels show its result.
AppliedLimit vco_mode_changed(int old_mode) {
    // The text names the new mode: an old mode of VCOMODE_VCO1 means the switch went the other
    // way.
    return {"The VCO mode", old_mode == VCOMODE_VCO1
                                ? "VCO mode has been changed to \"external inductor\"."
                                : "VCO mode has been changed to \"internal\"."};
}

// The callbacks below that only mark the settings modified.
int modified_CB(int, int, int event, void*, int, int) {
    // Other events are ignored, and 0 is returned either way.
    if (event == EVENT_COMMIT) modified();
    return 0;
}

} // namespace

int freq_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int v = get_vcomode();
    const int other = v == VCOMODE_VCO1 ? VCOMODE_VCO2 : VCOMODE_VCO1;
    const double f = get_freq();
    // Candidates are tried in order: the current VCO mode with RF divider 0, then 1, then the
    // other mode with 0, then 1. The first pair that reaches f wins, so the VCO mode changes only
    // when neither divider works with the current one; e.g. current VCO1 with f reachable only by
    // the other mode with divider 1 picks the fourth pair.
    const std::pair<int, int> candidates[] = {{v, 0}, {v, 1}, {other, 0}, {other, 1}};
    for (const auto& [vcomode, rfdiv] : candidates) {
        if (!frequency_possible(f, vcomode, rfdiv)) continue;
        // Divider and VCO mode are both set before the defaults below are recomputed.
        set_rfdiv(rfdiv);
        if (vcomode != v) {
            set_vcomode(vcomode);
            note_applied_limits(vco_mode_changed(v));
        }
        set_vcoi_estimate();
        set_default_cpi();
        set_default_filt();
        set_default_maxafc_outer();
        modified();
        return 0;
    }
    // No pair fits: the frequency stays as entered, while VCO mode, divider and loop defaults are
    // left unchanged; only the AFC limit is recomputed.
    MessagePopup("Error", "The selected carrier frequency is not supported.");
    set_default_maxafc_outer();
    modified();
    return 0;
}

int rfdiv_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int d = get_rfdiv();
    // An impossible divider is undone by setting !d, and nothing is marked modified.
    if (!frequency_possible(get_freq(), get_vcomode(), d)) {
        set_rfdiv(!d);
        return 0;
    }
    set_vcoi_estimate();
    set_default_cpi();
    set_default_filt();
    modified();
    return 0;
}

int br_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int m = get_modulation();
    // E.g. 60000 symbols/s in 4FSK becomes 50000 before deviation and bandwidths are derived from
    // it.
    if (m == MOD_4FSK && get_br() > max_br_4fsk) set_br(max_br_4fsk);
    if (m == MOD_AFSK && get_br() > max_br_afsk) set_br(max_br_afsk);
    set_optimal_dev_and_bw();
    set_default_chbw();
    // Only in wake-on-radio receive mode does the preamble length follow the symbol rate.
    if (state_get_rxmode() == RXMODE_WOR) adjust_prealen();
    update_sync_rxmargins();
    modified();
    return 0;
}

int modulation_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int m = get_modulation();
    // Both PSK modulations force differential encoding on.
    if (m == MOD_PSK || m == MOD_PSK_SHAPED) set_diff(1);
    if (m == MOD_AFSK) set_halfdev(afsk_halfdev);
    update_useinnerafcloop();
    set_default_maxafc_outer();
    set_optimal_dev_and_bw();
    set_default_preamble();
    modified();
    return 0;
}

int modh_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Index and half-deviation derive each other: editing one recomputes the other.
    adjust_halfdev();
    modified();
    return 0;
}

int halfdev_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    adjust_modh();
    modified();
    return 0;
}

int bw_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    set_default_chbw();
    modified();
    return 0;
}

int chbw_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    set_default_cpi();
    set_default_filt();
    set_default_lbtthr();
    modified();
    return 0;
}

int fxtal_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The crystal load default depends on whether the reference is a TCXO.
    set_default_xtalcap(get_refosc());
    set_default_cpi();
    set_default_filt();
    set_vcoi_estimate();
    modified();
    return 0;
}

int txpwr_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Snap to the 0.5 dB grid, halves up; truncated as a double so no value overflows.
    const double k = std::trunc((get_txpwr() + 10.0) * 2.0 + 0.5);
    // E.g. 3.3 dBm: 13.3*2+0.5 = 27.1, truncated 27, giving 3.5 dBm; 3.2 dBm gives 26.9, so 26 and
    // 3.0 dBm; -12 dBm gives -11.5, which the clamp raises to -10.
    set_txpwr(limit_double(k / 2.0 - 10.0, min_txpwr, max_txpwr));
    modified();
    return 0;
}

int manualvcoi_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    set_vcoi_estimate();
    modified();
    return 0;
}

int enc_manch_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    set_default_preamble();
    modified();
    return 0;
}

int enc_scram_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return enc_manch_CB(panel, control, event, data, d1, d2);
}

int fec_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // This first modified() runs before FEC is read; the preamble default then follows the framing
    // it leaves, so a second modified() is needed.
    modified();
    if (get_phy_fec()) {
        // The rules have switched the framing to HDLC, whose preamble follows.
        set_default_preamble();
        modified();
    }
    return 0;
}

int maxafc_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The AFC limit lives in the settings record, so the panel value is copied there.
    state_set_maxafc_outer(gui_get_phy_maxafc());
    modified();
    return 0;
}

int lbtbutton_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // phy_housekeeping_gui derives the button back from retries > 0, so the retry count is what
    // keeps the choice.
    set_phy_lbt_retries(get_phy_lbt() ? lbt_default_retries : 0);
    modified();
    return 0;
}

int manualfif_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Any nonzero panel value selects a manual IF.
    state_set_manualfif(gui_get_phy_manualfif() != 0.0);
    modified();
    return 0;
}

int fif_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // In automatic mode the edit is refused: the control is reset to the stored IF and nothing is
    // marked modified.
    if (!state_get_manualfif()) {
        gui_set_phy_fif(state_get_fif());
        return 0;
    }
    state_set_fif(gui_get_phy_fif());
    modified();
    return 0;
}

int nrchn_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    update_freqmaxchn();
    // Sets the run state directly instead of calling modified().
    set_wlstate(WlState::Modified);
    return 0;
}

int enc_inv_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int enc_diff_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int xtalcap_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int cphy_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int afsk_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int lbt_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

int chnstate_CB(int panel, int control, int event, void* data, int d1, int d2) {
    return modified_CB(panel, control, event, data, d1, d2);
}

void check_phy() {
    const double B = get_bw();
    const double S = get_chbw();
    const double T = compute_txbw();
    const double D = state_get_maxafc_innerouter();
    const int m = get_modulation();
    const int E = state_get_wor_trigger_on_energy(1);
    // Each counter gathers the failed checks of one group of controls; only whether it is above
    // zero is used.
    int ref = 0, mod = 0, bw = 0, afc = 0, spacing = 0;

    // Spacing below the TX bandwidth flags modulation and spacing; below TX bandwidth plus AFC
    // range it also flags the reference precision.
    if (S < T) {
        ++mod;
        ++spacing;
    }
    if (S < T + D) {
        ++mod;
        ++spacing;
        ++ref;
    }
    if (S < B) ++spacing;

    const double h = get_empirical_optimal_modh();
    double R = T;
    // R is the least RX bandwidth the modulation needs: T, scaled by index h for the FSK kinds.
    // E.g. FSK with h = 1 gives 0.75T, 4FSK with h = 1 gives 0.625T; B below 95% of R flags.
    if (m == MOD_FSK || m == MOD_GFSK_BT03 || m == MOD_GFSK_BT05)
        R = 1.5 * T / (h + 1.0);
    else if (m == MOD_4FSK)
        R = 2.5 * T / (3.0 * h + 1.0);
    if (B < 0.95 * R) {
        ++mod;
        ++bw;
    }

    // Without the energy trigger, twice the AFC range is compared with half of RX plus TX
    // bandwidth. E.g. B = T = 10 kHz, D = 6 kHz gives 12 kHz > 10 kHz, so a warning.
    const bool msg1 = E == 0 && 2.0 * D > 0.5 * (B + T);
    show_warning(PhyPnlNum, PHY_AFC_MSG1, msg1);
    if (msg1) {
        ++ref;
        ++afc;
    }

    std::string text;
    // Both compared values are shown whether or not the warning is.
    append_printf(text, "0.5*(RXBW+TXBW) = %f       2*df=%f\n", 0.5 * (B + T), 2.0 * D);
    SetCtrlVal(PhyPnlNum, PHY_AFC_BWMSG, text);

    // With the energy trigger only the RX bandwidth counts, and the warning is shown on the WOR
    // panel too.
    const bool msg2 = E != 0 && 2.0 * D > 0.5 * B;
    show_warning(PhyPnlNum, PHY_AFC_MSG2, msg2);
    show_warning(WORPnlNum, WORPNL_AFC_MSG2, msg2);
    if (msg2) {
        ++ref;
        ++afc;
    }

    set_red(PhyPnlNum, PHY_XTALPPM, ref > 0);
    set_red(PhyPnlNum, PHY_BW, bw > 0);
    set_red(PhyPnlNum, PHY_MODH, mod > 0);
    set_red(PhyPnlNum, PHY_HALFDEV, mod > 0);
    set_red(PhyPnlNum, PHY_CHBW, spacing > 0);
    set_red(PhyPnlNum, PHY_MAXAFC, afc > 0);

    text.clear();
    append_printf(text, "recommended %.1fkHz", compute_default_chbw() / 1000.0);
    SetCtrlVal(PhyPnlNum, PHY_MINCHBWMSG, text);
}

void gui_restrict_phy_panel() {
    bool br_dimmed = false, modh_dimmed = false, halfdev_dimmed = false, afsk = false;
    // Any modulation not listed keeps all three controls enabled.
    switch (get_modulation()) {
    case MOD_ASK:
    case MOD_ASK_INNERLOOP:
    case MOD_ASK_SHAPED:
    case MOD_ASK_SHAPED_INNERLOOP:
    case MOD_MSK:
        modh_dimmed = halfdev_dimmed = true;
        break;
    case MOD_AFSK:
        modh_dimmed = true;
        afsk = true;
        break;
    case MOD_ASK_AGC:
    case MOD_RAW:
        // These two also grey the symbol rate.
        br_dimmed = modh_dimmed = halfdev_dimmed = true;
        break;
    default:
        break;
    }
    set_dimmed(PHY_BR, br_dimmed);
    set_dimmed(PHY_BR_WIRE, br_dimmed);
    set_dimmed(PHY_MODH, modh_dimmed);
    set_dimmed(PHY_DEVMSG, modh_dimmed);
    set_dimmed(PHY_HALFDEV, halfdev_dimmed);
    // The AFSK tone controls are both greyed and hidden unless AFSK is chosen.
    for (int c : {PHY_TXTAFSK, PHY_AFSK_MARK, PHY_AFSK_SPACE}) {
        set_dimmed(c, !afsk);
        SetCtrlAttribute(PhyPnlNum, c, ATTR_VISIBLE, afsk ? 1 : 0);
    }
    // VCO_I is editable only while it is set by hand; otherwise it is an indicator.
    SetCtrlAttribute(PhyPnlNum, PHY_VCOI, ATTR_CTRL_MODE,
                     get_manual_vcoi() ? VAL_HOT : VAL_INDICATOR);
}

void phy_greyout() {
    const bool no_lbt = get_phy_lbt_retries() == 0;
    // Acquiring the channel state is offered only in continuous receive mode.
    set_dimmed(PHY_ACQCHNSTATE, state_get_rxmode() != RXMODE_CONTINUOUS);
    set_dimmed(PHY_CHNSTATEPER, !phy_channelstate_in_use());
    set_dimmed(PHY_CHANBUSYTHR, !phy_channelstate_in_use());
    // Compatibility framing modes and FEC both grey all four encoding options.
    const bool no_encoding = is_compat_framingmode(state_get_framingmode()) || get_phy_fec() != 0;
    for (int c : {PHY_ENC_MANCH, PHY_ENC_SCRAM, PHY_ENC_DIFF, PHY_ENC_INV})
        set_dimmed(c, no_encoding);
    set_dimmed(PHY_LBTRETRIES, no_lbt);
    set_dimmed(PHY_LBTFORCETX, no_lbt);
    // The AFC limit is greyed while the inner AFC loop is used.
    set_dimmed(PHY_MAXAFC, state_get_useinnerafcloop() != 0);
}

void update_freqmaxchn() {
    // E.g. 868.3 MHz, 4 channels, 25 kHz spacing: 868.3 + 3*0.025 = 868.375 MHz.
    const double top = get_freq() + (get_nrchannels() - 1) * get_chbw();
    set_freqmaxchn(top);
    set_red(PhyPnlNum, PHY_FREQMAXCHN, !frequency_possible(top, get_vcomode(), get_rfdiv()));
}

void display_rxbw() {
    const uint8_t r102 = xprtpnl_get_regval(0x102);
    const uint8_t r126 = xprtpnl_get_regval(0x126);
    // A decimation of 0 (registers not computed yet) gives no bandwidth.
    set_true_bw(r102 == 0 ? 0.0 : get_filter_3dB_bandwidth(r126 >> 6) * get_adc_frequency() / r102);
}

void compute_xtalcap_pf() {
    const uint8_t c = get_xtalcap();
    // E.g. code 8 gives 8.5 + 4 = 12.5 pF; code 0 is a fixed 3.0 pF.
    const double pf = c == 0 ? 3.0 : 8.5 + 0.5 * c;
    std::string text;
    append_printf(text, "%.1fpF", pf);
    SetCtrlVal(PhyPnlNum, PHY_XTALCAPPFMSG, text);
}

void xtalcap_hide_show(int refosc) {
    // Only greyed with a TCXO; the controls stay visible.
    set_dimmed(PHY_XTALCAP, refosc != 0);
    set_dimmed(PHY_XTALCAPPFMSG, refosc != 0);
}

void set_ppm_name(int refosc) {
    SetCtrlAttribute(PhyPnlNum, PHY_XTALPPM, ATTR_LABEL_TEXT,
                     refosc != 0 ? "TCXO precision" : "XTAL precision");
}

void InitPhyPnl() {
    const int refosc = get_refosc();
    // Modulation, rates and crystal are set before the derived deviation, bandwidth, filter and
    // charge-pump defaults; check_phy then colours the initial set.
    set_freq(868.3e6);
    set_chbw(25000.0);
    set_br(10000.0);
    set_modulation(MOD_GFSK_BT05);
    set_adcclkdiv(3);
    set_xtal_frequency(48e6);
    set_default_xtalcap(refosc);
    set_txpwr(15.0);
    set_encoding(0);
    set_afsk_mark(1200.0);
    set_afsk_space(2200.0);
    set_manual_vcoi(0);
    set_default_filt();
    set_default_cpi();
    set_ppm_name(refosc);
    xtalcap_hide_show(refosc);
    set_bw(10000.0);
    update_br_wire();
    set_optimal_dev_and_bw();
    check_phy();
    set_vcoi_estimate();
}

void phy_housekeeping_gui() {
    // The LBT button is derived from the retry count, not stored on its own.
    set_phy_lbt(get_phy_lbt_retries() > 0);
    phy_greyout();
    gui_restrict_phy_panel();
    check_phy();
    update_freqmaxchn();
    check_pa_len();
    // The AFC and IF values are copied from the settings record, their store, into the controls.
    gui_set_phy_maxafc(state_get_maxafc_innerouter());
    gui_set_phy_ppm(state_get_ppm());
    gui_set_phy_fif(state_get_fif());
    gui_set_phy_manualfif(state_get_manualfif());
    display_rxbw();
}

void add_modulations() {
    // Each inserted at the head, before the one inserted just before it.
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "MSK", MOD_MSK);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "ASK", MOD_ASK);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "ASK (shaped)", MOD_ASK_SHAPED);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "PSK shaped", MOD_PSK_SHAPED);
    // An index of -1 appends AFSK after the existing items, while the four above end up first in
    // reverse order: PSK shaped, ASK (shaped), ASK, MSK.
    InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "AFSK", MOD_AFSK);
}

// The reference keeps the floor that the generated constants need: the slave's uint16_t
// lposckfiltmax, 2^27 * 1000 / fxtal in Hz, takes more than 2.048 MHz, and the calibration
// sweep's uint32_t freqend, 1150 times 1 MHz in 2^-24 parts of fxtal, more than 4.49219 MHz;
// 4.4922 MHz in the panel's four decimals.
constexpr double fxtal_min_mhz = 4.4922;

void remove_limits() {
    for (int c : {PHY_BR, PHY_FREQ})
        SetCtrlAttribute(PhyPnlNum, c, ATTR_CHECK_RANGE, 0);
    // Only the crystal keeps a lower bound, and it has no upper one.
    SetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_MIN_VALUE, fxtal_min_mhz);
    SetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_MAX_VALUE, std::numeric_limits<double>::max());
}

void register_gui_phypnl_callbacks() {
    const std::pair<const char*, CtrlCallbackPtr> callbacks[] = {
        {"freq_CB", freq_CB},
        {"rfdiv_CB", rfdiv_CB},
        {"br_CB", br_CB},
        {"modulation_CB", modulation_CB},
        {"modh_CB", modh_CB},
        {"halfdev_CB", halfdev_CB},
        {"bw_CB", bw_CB},
        {"chbw_CB", chbw_CB},
        {"fxtal_CB", fxtal_CB},
        {"txpwr_CB", txpwr_CB},
        {"manualvcoi_CB", manualvcoi_CB},
        {"enc_manch_CB", enc_manch_CB},
        {"enc_scram_CB", enc_scram_CB},
        {"fec_CB", fec_CB},
        {"maxafc_CB", maxafc_CB},
        {"lbtbutton_CB", lbtbutton_CB},
        {"manualfif_CB", manualfif_CB},
        {"fif_CB", fif_CB},
        {"nrchn_CB", nrchn_CB},
        {"enc_inv_CB", enc_inv_CB},
        {"enc_diff_CB", enc_diff_CB},
        {"xtalcap_CB", xtalcap_CB},
        {"cphy_CB", cphy_CB},
        {"afsk_CB", afsk_CB},
        {"lbt_CB", lbt_CB},
        {"chnstate_CB", chnstate_CB},
    };
    // Each callback is registered under its own function name.
    for (const auto& [name, fn] : callbacks)
        RegisterCallback(name, fn);
}
