/*
 * Estimates the radio's current draw from the synthesizer, receiver and transmitter settings. The
 * internal VCO uses measured constants, and any other VCO uses straight lines through two measured
 * points. The results are averaged over the packet period for the main panel. The file also gives
 * the listen-before-talk threshold and the pin pass-through flags. Every function reads the
 * current settings, so the results follow whatever was set last.
 */
#include "engine/compute_current.h"

#include "engine/compute_defaults.h"
#include "engine/compute_timing.h"
#include "engine/misc.h"
#include "engine/qm7310_plain_rx.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"

#include <cmath>
#include <iterator>

namespace {

// Internal VCO, µA, by band and reference class.
struct BandCurrents {
    double slow;
    double fast_tcxo;
    double fast_crystal;
};

constexpr BandCurrents rx_high{9990, 10720, 11170};
constexpr BandCurrents rx_low{9730, 10500, 10960};
constexpr BandCurrents synth_high{4790, 5250, 5930};
constexpr BandCurrents synth_low{5470, 5940, 6620};

// Any other VCO: a line in the VCO frequency through two measured points.
constexpr double vco_f1 = 169.4e6; // Hz
constexpr double vco_f2 = 297e6;   // Hz
// Currents in µA at vco_f1 and vco_f2; vco_line is not clamped, so VCO frequencies outside this
// span extrapolate.
constexpr double rx_ext1 = 5050, rx_ext2 = 6400;
constexpr double synth_ext1 = 1620, synth_ext2 = 2220;

// Decimation-filter share, µA, by decimation factor; 0 beyond the table.
constexpr double decimation_current[] = {0, 634, 450, 171, 113, 82, 58};

constexpr int REFOSC_TCXO = 1;

struct LbtLimit {
    double bw; // Hz
    int8_t dbm;
};

constexpr LbtLimit lbt_table[] = {{6250, -102},  {12500, -99},  {20000, -96},
                                  {25000, -96},  {50000, -93},  {100000, -90},
                                  {200000, -87}, {500000, -83}, {600000, -82}};

double by_reference(const BandCurrents& c) {
    if (!is_fastref()) return c.slow;
    return get_refosc() == REFOSC_TCXO ? c.fast_tcxo : c.fast_crystal;
}

double vco_line(double i1, double i2) {
    const double f_vco = get_freq() * (get_rfdiv() ? 2 : 1);
    // Example: a 233.2 MHz carrier without the RF divider lies halfway between the points, so the
    // receive line gives 5050 + 0.5 * 1350 = 5725 µA.
    return i1 + (i2 - i1) * (f_vco - vco_f1) / (vco_f2 - vco_f1);
}

double band_current(const BandCurrents& high, const BandCurrents& low, double ext1, double ext2) {
    // Only the internal VCO uses the tables, and the RF divider picks the low-band row.
    if (get_vcomode() != VCOMODE_VCO1) return vco_line(ext1, ext2);
    return by_reference(get_rfdiv() ? low : high);
}

// The radio's own signal functions; 0 to 2 drive the pin low, high or leave it to the MCU.
int carries_radio_signal(int function) {
    return function > 2;
}

} // namespace

double get_refosc_current() {
    if (!is_fastref()) return 324;
    return get_refosc() == REFOSC_TCXO ? 640 : 1123;
}

double get_i_powerdown() {
    return 0.5;
}

double get_rx_current() {
    const unsigned d = decimation_setup(rx_filter_bandwidth(get_bw()));
    const double share = d < std::size(decimation_current) ? decimation_current[d] : 0.0;
    return band_current(rx_high, rx_low, rx_ext1, rx_ext2) + share;
}

double get_synthrx_current() {
    return band_current(synth_high, synth_low, synth_ext1, synth_ext2);
}

double compute_itx() {
    const double c = get_vcomode() == VCOMODE_VCO2 ? 3.5 : 5.5;
    // Example: txpwr 9 gives 10^1 / 0.5 / 1.8 = 11.11, plus 5.5 for a VCO other than VCO2 and the
    // power-down value 0.5, so 17.11 mA.
    return std::pow(10.0, (get_txpwr() + 1) / 10) / 0.5 / 1.8 + c + get_i_powerdown();
}

void update_itx() {
    const double i = compute_itx();
    set_TX_I_mainpnl(i);
    const double p = state_get_packetper() * 1000;
    // The record starts with no packet period; an average over none would be infinite.
    double a = 0.0;
    if (p > 0) {
        a = i * get_total_packetlen_ms() / p;
        // The receive current is in µA, so the 0.001 brings it to mA like the transmit current;
        // the window is the length for argument 1 plus 1 ms.
        if (gui_get_mainpnl_ack())
            a += get_rx_current() * (compute_total_packetlen_ms(1) + 1.0) / p * 0.001;
    }
    set_TX_IA_mainpnl(a);
}

double compute_syncrx_current() {
    const double p = state_get_packetper() * 1000;
    // The negated test also sends a NaN period to the fallback.
    if (!(p > 0)) return get_i_powerdown();
    const double m = get_rx_margin() * 1000;
    const double x = get_radio_xtal_prestart() * 1000;
    const double s = (state_get_tmgrxboost_US() + state_get_tmgrxsettle_US()) * 0.001;
    const double o = (state_get_tmgrxoffsacq_US() + state_get_tmgrxcoarseagc_US()) * 0.001;
    const double l = get_total_packetlen_ms();
    // Each phase's current is weighted by its time in ms over the period: crystal start-up,
    // synthesizer boost and settle, then receive for offset acquisition, coarse AGC, margin and
    // packet.
    return get_i_powerdown() + get_refosc_current() * x / p + get_synthrx_current() * s / p +
           get_rx_current() * (o + m + l) / p;
}

int8_t get_lbt_etsi_limit(double bw) {
    for (const LbtLimit& e : lbt_table)
        if (e.bw == bw) return e.dbm;
    // Example: a 30 kHz bandwidth, not in the table, gives ceil(-5.23 - 90 - 0.5) = -95 dBm.
    const double b = limit_double(bw, 100, 1000000);
    // b is clamped, so the result lies between -120 and -80 dBm.
    return static_cast<int8_t>(std::ceil(10 * std::log10(b / 100000) - 90 - 0.5));
}

int pass_through_antsel() {
    // ANTSEL's function sits in the low three bits and PWRAMP's in the low four.
    return hwcfg_is_g508() && carries_radio_signal(get_antsel() & 7);
}

int pass_through_pwramp() {
    return hwcfg_is_g508() && carries_radio_signal(get_pwramp() & 15);
}
