/*
 * Maps the physical-layer settings onto the controls of the PHY panel. Getters read each control
 * in its own type and scale panel units to Hz or S/s, and setters scale back; boxes are read and
 * written as 0 or 1, and byte controls are written through the range hold. get_phyl gathers the
 * fields into one phyl record and derives the PA amplitude from ptab; set_phyl writes a record
 * back field by field and then calls the panel hooks. The remaining functions derive defaults
 * (outer AFC range, channel bandwidth, LBT threshold) and write them to the panel or the state
 * record.
 */
#include "engine/settings_phy.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_current.h"
#include "engine/compute_defaults.h"
#include "engine/compute_filter.h"
#include "engine/misc.h"
#include "engine/panel_hooks.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cmath>

namespace {

// The carrier, crystal and highest-channel controls are in MHz, and the rate, bandwidth and
// deviation controls in kHz; each getter multiplies and each setter divides, so 868.3 in the
// carrier control is 868300000 Hz.
constexpr double MHZ = 1000000.0;
constexpr double KHZ = 1000.0;

// Reads a control in its own type; a failed read leaves the zero.
template <class T> T phy_value(int control) {
    T v{};
    GetCtrlVal(PhyPnlNum, control, &v);
    return v;
}

template <class T> void set_phy_value(int control, T v) {
    SetCtrlVal(PhyPnlNum, control, v);
}

// A count into a control of a narrower type, held as the control holds a typed one: an int
// written as it is would wrap into the type before the range applies.
void set_phy_held(int control, int v) {
    set_phy_value(control, ui::held_in_range(PhyPnlNum, control, v));
}

// Any nonzero control value reads as 1, so the result is always 0 or 1.
int phy_box(int control) {
    return phy_value<int>(control) != 0;
}

void set_phy_box(int control, int v) {
    set_phy_value(control, v != 0 ? 1 : 0);
}

// Index into ptab, clamped while still a double so that no power, however absurd,
// overflows the conversion to int.
int ptab_index(double x) {
    // Example: x = 47.8 floors to 47 and is then held to PTAB_SIZE - 1 if the table is shorter; a
    // negative x gives 0.
    return static_cast<int>(limit_double(std::floor(x), 0.0, PTAB_SIZE - 1));
}

// The table is indexed by power plus 10 dBm in whole dB. For 3.2 dBm both indices are 13 and the
// result is ptab[13]; for 3.6 dBm they are 13 and 14, giving the root of ptab[13] times ptab[14].
int pa_amplitude_of(double txpwr) {
    const int a = ptab_index(txpwr + 10.0);
    const int b = ptab_index(txpwr + 10.5);
    // From x.5 dBm on, the geometric mean of the two neighbouring entries.
    return static_cast<int>(std::sqrt(static_cast<double>(ptab[a] * ptab[b])));
}

} // namespace

double get_freq() {
    return phy_value<double>(PHY_FREQ) * MHZ;
}

void set_freq(double hz) {
    set_phy_value(PHY_FREQ, hz / MHZ);
}

double get_xtal_frequency() {
    return phy_value<double>(PHY_FXTAL) * MHZ;
}

void set_xtal_frequency(double hz) {
    set_phy_value(PHY_FXTAL, hz / MHZ);
}

double get_br() {
    // On the µS/s to which the state file keeps it: a rate typed in kS/s (8.171) is the
    // whole number of S/s (8171) that Open reads back, not the product's 8170.999999999999,
    // and the bandwidth computed from it (12256.5 Hz) is the one that Open reads back too.
    // Beyond what a double holds to a µS/s the product stays as it is.
    const double sps = phy_value<double>(PHY_BR) * KHZ;
    return std::abs(sps) < 1e15 ? std::round(sps * 1e6) / 1e6 : sps;
}

void set_br(double sps) {
    set_phy_value(PHY_BR, sps / KHZ);
}

double get_br_wire() {
    return phy_value<double>(PHY_BR_WIRE) * KHZ;
}

void set_br_wire(double bps) {
    set_phy_value(PHY_BR_WIRE, bps / KHZ);
}

double get_chbw() {
    return phy_value<double>(PHY_CHBW) * KHZ;
}

void set_chbw(double hz) {
    set_phy_value(PHY_CHBW, hz / KHZ);
}

double get_bw() {
    return phy_value<double>(PHY_BW) * KHZ;
}

void set_bw(double hz) {
    set_phy_value(PHY_BW, hz / KHZ);
}

void set_true_bw(double hz) {
    set_phy_value(PHY_BWTRUE, hz / KHZ);
}

double get_halfdev() {
    return phy_value<double>(PHY_HALFDEV) * KHZ;
}

void set_halfdev(double hz) {
    set_phy_value(PHY_HALFDEV, hz / KHZ);
}

double get_afsk_mark() {
    return phy_value<double>(PHY_AFSK_MARK) * KHZ;
}

void set_afsk_mark(double hz) {
    set_phy_value(PHY_AFSK_MARK, hz / KHZ);
}

double get_afsk_space() {
    return phy_value<double>(PHY_AFSK_SPACE) * KHZ;
}

void set_afsk_space(double hz) {
    set_phy_value(PHY_AFSK_SPACE, hz / KHZ);
}

void set_freqmaxchn(double hz) {
    set_phy_value(PHY_FREQMAXCHN, hz / MHZ);
}

double gui_get_phy_maxafc() {
    return phy_value<double>(PHY_MAXAFC) * KHZ;
}

void gui_set_phy_maxafc(double hz) {
    set_phy_value(PHY_MAXAFC, hz / KHZ);
}

double gui_get_phy_fif() {
    return phy_value<double>(PHY_FIF) * KHZ;
}

void gui_set_phy_fif(double hz) {
    set_phy_value(PHY_FIF, hz / KHZ);
}

void gui_set_phy_ppm(double ppm) {
    set_phy_value(PHY_XTALPPM, ppm);
}

double gui_get_phy_manualfif() {
    return phy_box(PHY_MANUALFIF);
}

void gui_set_phy_manualfif(int v) {
    set_phy_box(PHY_MANUALFIF, v);
}

double get_modh() {
    return phy_value<double>(PHY_MODH);
}

void set_modh(double h) {
    set_phy_value(PHY_MODH, h);
}

double get_txpwr() {
    return phy_value<double>(PHY_TXPWR);
}

void set_txpwr(double dbm) {
    set_phy_value(PHY_TXPWR, dbm);
}

int get_modulation() {
    return phy_value<int>(PHY_MODULATION);
}

void set_modulation(int code) {
    set_phy_value(PHY_MODULATION, code);
}

int get_adcclkdiv() {
    return phy_value<int>(PHY_ADCCLKDIV);
}

void set_adcclkdiv(int v) {
    set_phy_value(PHY_ADCCLKDIV, v);
}

int get_nrchannels() {
    return phy_value<int>(PHY_NRCHANNELS);
}

int get_phy_nrchannels() {
    return get_nrchannels();
}

void set_phy_nrchannels(int n) {
    set_phy_value(PHY_NRCHANNELS, n);
}

int get_vcoi() {
    return phy_value<int>(PHY_VCOI);
}

void set_vcoi(int v) {
    set_phy_value(PHY_VCOI, v);
}

int get_cpi_tx() {
    return phy_value<int>(PHY_CPITX);
}

void set_cpi_tx(int v) {
    set_phy_value(PHY_CPITX, v);
}

int get_cpi_rx() {
    return phy_value<int>(PHY_CPIRX);
}

void set_cpi_rx(int v) {
    set_phy_value(PHY_CPIRX, v);
}

int get_filt_tx() {
    return phy_value<int>(PHY_FLTTX);
}

void set_filt_tx(int v) {
    set_phy_value(PHY_FLTTX, v);
}

int get_filt_rx() {
    return phy_value<int>(PHY_FLTRX);
}

void set_filt_rx(int v) {
    set_phy_value(PHY_FLTRX, v);
}

int get_phy_channelstate_per() {
    return phy_value<int>(PHY_CHNSTATEPER);
}

void set_phy_channelstate_per(int ms) {
    set_phy_value(PHY_CHNSTATEPER, ms);
}

int get_phy_chanbusythr() {
    return phy_value<int>(PHY_CHANBUSYTHR);
}

void set_phy_chanbusythr(int dbm) {
    set_phy_value(PHY_CHANBUSYTHR, dbm);
}

uint8_t get_xtalcap() {
    return phy_value<unsigned char>(PHY_XTALCAP);
}

void set_xtalcap(int v) {
    // A value beyond the byte control's range is held at its limit rather than wrapped, so 300
    // does not become 44.
    set_phy_held(PHY_XTALCAP, v);
}

uint8_t get_phy_lbt_retries() {
    return phy_value<unsigned char>(PHY_LBTRETRIES);
}

void set_phy_lbt_retries(int n) {
    set_phy_held(PHY_LBTRETRIES, n);
}

int get_manual_vcoi() {
    return phy_value<int>(PHY_MANUALVCOI);
}

void set_manual_vcoi(int v) {
    set_phy_value(PHY_MANUALVCOI, v);
}

int get_rfdiv() {
    return phy_box(PHY_RFDIV);
}

void set_rfdiv(int v) {
    set_phy_box(PHY_RFDIV, v);
}

int get_manch() {
    return phy_box(PHY_ENC_MANCH);
}

int get_scram() {
    return phy_box(PHY_ENC_SCRAM);
}

int get_diff() {
    return phy_box(PHY_ENC_DIFF);
}

void set_diff(int v) {
    set_phy_box(PHY_ENC_DIFF, v);
}

int get_inv() {
    return phy_box(PHY_ENC_INV);
}

int get_phy_fec() {
    return phy_box(PHY_FEC);
}

void set_phy_fec(int v) {
    set_phy_box(PHY_FEC, v);
}

int get_phy_lbt() {
    return phy_box(PHY_LBT);
}

void set_phy_lbt(int v) {
    set_phy_box(PHY_LBT, v);
}

int get_phy_lbt_forcetx() {
    return phy_box(PHY_LBTFORCETX);
}

void set_phy_lbt_forcetx(int v) {
    set_phy_box(PHY_LBTFORCETX, v);
}

int get_phy_acq_channelstate() {
    return phy_box(PHY_ACQCHNSTATE);
}

void set_phy_acq_channelstate(int v) {
    set_phy_box(PHY_ACQCHNSTATE, v);
}

bool phy_channelstate_in_use() {
    // Channel state is in use when it is acquired or when listen-before-talk retries at least
    // once.
    return get_phy_acq_channelstate() != 0 || get_phy_lbt_retries() > 0;
}

unsigned get_encoding() {
    // Each set box contributes its flag bit; with Manchester and inversion set the result is
    // ENC_MANCH | ENC_INV.
    return (get_manch() ? ENC_MANCH : 0) | (get_scram() ? ENC_SCRAM : 0) |
           (get_diff() ? ENC_DIFF : 0) | (get_inv() ? ENC_INV : 0);
}

void set_encoding(unsigned bits) {
    // set_phy_box turns a nonzero masked bit into 1, so each box only reflects whether its flag is
    // present in bits.
    set_phy_box(PHY_ENC_INV, bits & ENC_INV);
    set_phy_box(PHY_ENC_DIFF, bits & ENC_DIFF);
    set_phy_box(PHY_ENC_SCRAM, bits & ENC_SCRAM);
    set_phy_box(PHY_ENC_MANCH, bits & ENC_MANCH);
}

phyl get_phyl() {
    // pa_amplitude starts at 0 and is filled below, because it is derived from the txpwr just read
    // rather than taken from a control of its own.
    phyl p{
        .fcarrier = get_freq(),
        .nrchannels = get_phy_nrchannels(),
        .rfdiv = get_rfdiv(),
        .fxtal = get_xtal_frequency(),
        .manual_vcoi = get_manual_vcoi(),
        .vcoi = get_vcoi(),
        .cpi_tx = get_cpi_tx(),
        .cpi_rx = get_cpi_rx(),
        .filt_tx = get_filt_tx(),
        .filt_rx = get_filt_rx(),
        .br = get_br(),
        .bw = get_bw(),
        .chbw = get_chbw(),
        .modulation = get_modulation(),
        .modh = get_modh(),
        .halfdev = get_halfdev(),
        .txpwr = get_txpwr(),
        .pa_amplitude = 0,
        .encoding = get_encoding(),
        .fec = get_phy_fec(),
        .xtalcap = get_xtalcap(),
        .acq_channelstate = get_phy_acq_channelstate(),
        .channelstate_per = get_phy_channelstate_per(),
        .afsk_mark = get_afsk_mark(),
        .afsk_space = get_afsk_space(),
        .chanbusythr = get_phy_chanbusythr(),
        .lbt_retries = get_phy_lbt_retries(),
        .lbt_forcetx = get_phy_lbt_forcetx(),
    };
    p.pa_amplitude = pa_amplitude_of(p.txpwr);
    return p;
}

// pa_amplitude is not written back; get_phyl derives it again from txpwr.
void set_phyl(phyl p) {
    set_freq(p.fcarrier);
    set_rfdiv(p.rfdiv);
    set_manual_vcoi(p.manual_vcoi);
    set_vcoi(p.vcoi);
    set_cpi_tx(p.cpi_tx);
    set_cpi_rx(p.cpi_rx);
    set_filt_tx(p.filt_tx);
    set_filt_rx(p.filt_rx);
    set_afsk_mark(p.afsk_mark);
    set_afsk_space(p.afsk_space);
    set_xtal_frequency(p.fxtal);
    set_br(p.br);
    set_chbw(p.chbw);
    set_modulation(p.modulation);
    set_modh(p.modh);
    set_halfdev(p.halfdev);
    set_txpwr(p.txpwr);
    set_bw(p.bw);
    set_phy_box(PHY_ENC_MANCH, p.encoding & ENC_MANCH);
    set_phy_box(PHY_ENC_SCRAM, p.encoding & ENC_SCRAM);
    set_phy_box(PHY_ENC_DIFF, p.encoding & ENC_DIFF);
    set_phy_box(PHY_ENC_INV, p.encoding & ENC_INV);
    set_xtalcap(p.xtalcap);
    // Called right after the capacitor value of the record is in its control.
    call_hook(panel_hooks.compute_xtalcap_pf);
    set_phy_nrchannels(p.nrchannels);
    set_phy_acq_channelstate(p.acq_channelstate);
    set_phy_channelstate_per(p.channelstate_per);
    set_phy_fec(p.fec);
    set_phy_chanbusythr(p.chanbusythr);
    set_phy_lbt_retries(p.lbt_retries);
    set_phy_lbt_forcetx(p.lbt_forcetx);
    // These calls come after every field write, so the wire rate, panel restrictions, checks and
    // highest channel frequency are handled with the whole record in place.
    update_br_wire();
    call_hook(panel_hooks.gui_restrict_phy_panel);
    call_hook(panel_hooks.check_phy);
    call_hook(panel_hooks.update_freqmaxchn);
    call_hook(panel_hooks.lposccal_warning);
}

void update_useinnerafcloop() {
    // Sets the state flag to 1 for modulations that use the inner AFC loop, else 0;
    // set_default_maxafc_outer reads this flag.
    state_set_useinnerafcloop(is_inner_afc_loop_modulation(get_modulation()) ? 1 : 0);
}

void compute_ppm() {
    const double f = get_freq();
    // Only a lifted range lets the carrier reach 0; a tolerance of 0 beats an infinite one.
    state_set_ppm(f > 0.0 ? 1000000.0 * state_get_maxafc_innerouter() / (2.0 * f) : 0.0);
}

void set_default_maxafc_outer() {
    // With the inner AFC loop the outer range is 0, so update_useinnerafcloop has to run first for
    // the flag to match the modulation.
    if (state_get_useinnerafcloop()) {
        state_set_maxafc_outer(0.0);
        return;
    }
    const double ppm = get_refosc() != 0 ? 1.0 : 10.0; // TCXO or crystal
    // The range is twice the reference tolerance in Hz: at 868 MHz a crystal gives 868 times 2
    // times 10 = 17360 Hz, and a TCXO 1736 Hz.
    state_set_maxafc_outer(get_freq() * 1e-6 * 2.0 * ppm);
}

void set_default_chbw() {
    // The new bandwidth goes into the control first, because set_default_lbtthr reads it back
    // through get_chbw, so the threshold follows the new bandwidth.
    set_chbw(compute_default_chbw());
    call_hook(panel_hooks.check_phy);
    set_default_lbtthr();
    set_default_cpi();
    set_default_filt();
    call_hook(panel_hooks.update_freqmaxchn);
}

void set_default_lbtthr() {
    // The limit that get_lbt_etsi_limit gives for the channel bandwidth in Hz, held as a signed
    // byte in dBm.
    const int8_t t = get_lbt_etsi_limit(get_chbw());
    set_phy_chanbusythr(t);
    // The state's wor_rssiabsthr gets the same value, keeping the two equal until one of them is
    // changed.
    state_set_wor_rssiabsthr(t);
}
