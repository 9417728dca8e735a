/*
 * Derives physical-layer defaults from the current settings. It sorts the synthesizer into a class
 * by VCO mode, RF divider, reference speed and channel spacing, and writes the matching
 * loop-filter and charge-pump codes. It then sets bandwidth, modulation index, deviation,
 * preamble, wire bit rate and crystal load code. Transmit and receive are classified apart, each
 * with its own spacing threshold. The setters read the modulation, symbol rate and encoding as
 * they stand when called.
 */
#include "engine/compute_defaults.h"

#include "engine/compute_timing.h"
#include "engine/panel_hooks.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace {

// Channel spacings above these count as wide; receive uses the larger thresholds, and the
// internal-VCO class without divider has its own.
constexpr double narrow_tx_max_chbw = 25000.0;         // Hz
constexpr double narrow_rx_max_chbw = 140000.0;        // Hz
constexpr double narrow_rx_max_chbw_868int = 150000.0; // Hz
constexpr double fastref_min_fxtal = 30000000.0;       // Hz

// VCO tuning ranges that frequency_possible checks, after doubling the carrier when the RF divider
// is on.
constexpr double vco1_min_freq = 800000000.0;  // Hz
constexpr double vco1_max_freq = 1050000000.0; // Hz
constexpr double vco2_min_freq = 140000000.0;  // Hz
constexpr double vco2_max_freq = 525000000.0;  // Hz

constexpr int flt_external = 4; // loop-filter code with the external loop filter
// Loop-filter and charge-pump code for a VCO mode without a table row.
constexpr int code_other_vco = 1;

// Index by symbol rate for FSK and GFSK: up to 1300 symbols/s 5/6, up to 60000 2/3, above that
// 1/2.
constexpr double modh_slow = 5.0 / 6.0;
constexpr double modh_medium = 2.0 / 3.0;
constexpr double modh_fast = 0.5;
constexpr double modh_slow_max_br = 1300.0;    // symbols/s
constexpr double modh_medium_max_br = 60000.0; // symbols/s
constexpr double bw_factor_fsk = 1.5;
constexpr double bw_factor_4fsk = 2.5;
constexpr double bw_fixed = 25000.0; // Hz

constexpr uint8_t preamble_char_fec = 0x7E;
constexpr uint8_t preamble_char_88 = 0x88;
constexpr uint8_t preamble_char_aa = 0xAA;
constexpr int preamble_appendbits = 4;
constexpr uint8_t preamble_appendpattern = 0xC0;
// Minimum preamble lengths, which adjust_prealen raises when the computed need is larger.
constexpr int preamble_base_4fsk = 256; // bits
constexpr int preamble_base = 32;       // bits

constexpr uint8_t xtalcap_crystal = 12;
constexpr uint8_t xtalcap_tcxo = 0;

struct ClassCodes {
    int cpi_tx, cpi_rx, flt_tx, flt_rx;
};

constexpr ClassCodes int868_wb{cpi_tx_48_868int_wb, cpi_rx_48_868int_wb, flt_tx_48_868int_wb,
                               flt_rx_48_868int_wb};
constexpr ClassCodes int868_nb{cpi_tx_48_868int_nb, cpi_rx_48_868int_nb, flt_tx_48_868int_nb,
                               flt_rx_48_868int_nb};
constexpr ClassCodes int433_wb{cpi_tx_48_433int_wb, cpi_rx_48_433int_wb, flt_tx_48_433int_wb,
                               flt_rx_48_433int_wb};
constexpr ClassCodes int433_nb{cpi_tx_48_433int_nb, cpi_rx_48_433int_nb, flt_tx_48_433int_nb,
                               flt_rx_48_433int_nb};
constexpr ClassCodes ext_fast_nb{cpi_tx_48_433ext_nb, cpi_rx_48_433ext_nb, flt_tx_48_433ext_nb,
                                 flt_rx_48_433ext_nb};
constexpr ClassCodes ext_slow_nb{cpi_tx_16_169ext_nb, cpi_rx_16_169ext_nb, flt_tx_16_169ext_nb,
                                 flt_rx_16_169ext_nb};
constexpr ClassCodes ext_wb{cpi_tx_ext_wb, cpi_rx_ext_wb, flt_tx_ext_wb, flt_rx_ext_wb};

// The table row that applies to each direction: transmit and receive decide wide or narrow
// apart. None for a VCO without a table.
struct Rows {
    const ClassCodes* tx;
    const ClassCodes* rx;
};

// Example: VCO1 with the divider on and 50 kHz spacing transmits with the wide 433 row but
// receives with the narrow one, since receive only turns wide above 140 kHz.
std::optional<Rows> class_rows() {
    switch (get_vcomode()) {
    case VCOMODE_VCO1:
        if (is_868())
            return Rows{is_868int_wb_tx() ? &int868_wb : &int868_nb,
                        is_868int_wb_rx() ? &int868_wb : &int868_nb};
        return Rows{is_433int_wb_tx() ? &int433_wb : &int433_nb,
                    is_433int_wb_rx() ? &int433_wb : &int433_nb};
    case VCOMODE_VCO2: {
        // For the external-inductor VCO the narrow row depends on the reference speed, and the
        // wide row does not.
        const ClassCodes* narrow = is_fastref() ? &ext_fast_nb : &ext_slow_nb;
        return Rows{is_ext_wb_tx() ? &ext_wb : narrow, is_ext_wb_rx() ? &ext_wb : narrow};
    }
    default:
        return std::nullopt;
    }
}

bool internal_vco(int rfdiv) {
    return get_vcomode() == VCOMODE_VCO1 && get_rfdiv() == rfdiv;
}

} // namespace

int is_vco1() {
    return get_vcomode() == VCOMODE_VCO1;
}

int is_vco2() {
    return get_vcomode() == VCOMODE_VCO2;
}

int is_868() {
    return internal_vco(0);
}

int is_fastref() {
    return get_xtal_frequency() >= fastref_min_fxtal;
}

int is_868int_wb_tx() {
    return internal_vco(0) && get_chbw() > narrow_tx_max_chbw;
}

int is_433int_wb_tx() {
    return internal_vco(1) && get_chbw() > narrow_tx_max_chbw;
}

int is_ext_wb_tx() {
    return is_vco2() && get_chbw() > narrow_tx_max_chbw;
}

int is_868int_wb_rx() {
    return internal_vco(0) && get_chbw() > narrow_rx_max_chbw_868int;
}

int is_433int_wb_rx() {
    return internal_vco(1) && get_chbw() > narrow_rx_max_chbw;
}

int is_ext_wb_rx() {
    return is_vco2() && get_chbw() > narrow_rx_max_chbw;
}

int frequency_possible(double f, int vcomode, int rfdiv) {
    // The VCO runs at twice the carrier when the divider is on; for example, a 434 MHz carrier
    // needs 868 MHz, inside VCO1's range.
    if (rfdiv != 0) f *= 2;
    switch (vcomode) {
    case VCOMODE_VCO1:
        return vco1_min_freq <= f && f <= vco1_max_freq;
    case VCOMODE_VCO2:
        return vco2_min_freq <= f && f <= vco2_max_freq;
    case VCOMODE_EXTVCO:
        return 1;
    default:
        return 0;
    }
}

void set_default_filt() {
    int tx = flt_external;
    int rx = flt_external;
    // With get_lf() non-zero both directions get the external loop-filter code 4; only zero
    // consults the table.
    if (get_lf() == 0) {
        const std::optional<Rows> rows = class_rows();
        tx = rows ? rows->tx->flt_tx : code_other_vco;
        rx = rows ? rows->rx->flt_rx : code_other_vco;
    }
    set_filt_tx(tx);
    set_filt_rx(rx);
}

// Unlike the loop filter, the charge-pump codes come from the table whatever get_lf() returns.
void set_default_cpi() {
    const std::optional<Rows> rows = class_rows();
    set_cpi_tx(rows ? rows->tx->cpi_tx : code_other_vco);
    set_cpi_rx(rows ? rows->rx->cpi_rx : code_other_vco);
}

double get_empirical_optimal_modh() {
    switch (get_modulation()) {
    case MOD_MSK:
        return modh_fast;
    case MOD_FSK:
    case MOD_GFSK_BT03:
    case MOD_GFSK_BT05: {
        const double br = get_br();
        if (br <= modh_slow_max_br) return modh_slow;
        if (br <= modh_medium_max_br) return modh_medium;
        return modh_fast;
    }
    case MOD_4FSK:
        return modh_medium;
    default:
        return 0.0;
    }
}

namespace {

// Bandwidth, index and deviation of set_optimal_dev_and_bw; m is the empirical index.
void set_dev_and_bw(int modulation, double br, double m) {
    // ASK and PSK types take the symbol rate as bandwidth and are handled before the switch.
    if (is_ask_psk_modulation(modulation)) {
        set_bw(br);
        set_modh(m);
        adjust_halfdev();
        return;
    }
    switch (modulation) {
    case MOD_MSK:
        // MSK always uses index 1/2, whatever m the caller passes.
        set_bw(bw_factor_fsk * br);
        set_modh(modh_fast);
        adjust_halfdev();
        break;
    case MOD_FSK:
    case MOD_GFSK_BT03:
    case MOD_GFSK_BT05:
        set_bw(bw_factor_fsk * br);
        set_modh(m);
        // Example: FSK at 10000 symbols/s gets bandwidth 15000 Hz, index 2/3 and deviation 2/3 *
        // 10000 / 2 = 3333 Hz.
        adjust_halfdev();
        break;
    case MOD_4FSK:
        set_bw(bw_factor_4fsk * br);
        set_modh(m);
        adjust_halfdev();
        break;
    case MOD_AFSK:
        set_bw(bw_fixed);
        // AFSK keeps its deviation; only the index is set.
        set_modh(m);
        break;
    case MOD_ASK_AGC:
    case MOD_RAW:
        set_bw(bw_fixed);
        set_halfdev(0.0);
        set_modh(0.0);
        break;
    default: // MOD_FSK_INNERLOOP and unknown codes keep their values
        break;
    }
}

} // namespace

void set_optimal_dev_and_bw() {
    set_dev_and_bw(get_modulation(), get_br(), get_empirical_optimal_modh());
    // The hook runs once every value is written, so the check sees the new set.
    call_hook(panel_hooks.check_phy);
}

// Without a positive symbol rate the index is undefined; the panel keeps the last one.
void adjust_modh() {
    const double br = get_br();
    if (!(br > 0.0)) return;
    // Example: a deviation of 5000 Hz at 20000 symbols/s gives index 0.5.
    set_modh(2 * get_halfdev() / br);
}

void adjust_halfdev() {
    set_halfdev(get_modh() * get_br() / 2);
}

void adjust_prealen() {
    // Example: a computed need of 45 bits exceeds the 32-bit base and is rounded up to 48.
    int base = get_modulation() == MOD_4FSK ? preamble_base_4fsk : preamble_base;
    const int n = compute_min_preamble_len();
    if (n > base) {
        // Rounded up in 64 bits; the largest multiple of 8 an int holds caps it.
        const int64_t up = (static_cast<int64_t>(n) + 7) / 8 * 8;
        base = static_cast<int>(std::min<int64_t>(up, INT_MAX - 7));
    }
    // A settling time of seconds at a high rate asks for more than the panel and the firmware
    // hold: the most whole bytes that they do.
    state_set_preamble_len(base);
    // The length is read back after the setter, so a length that the setter limited is also cut to
    // whole bytes.
    state_set_preamble_len(state_get_preamble_len() / 8 * 8);
}

void set_default_preamble() {
    const phyl p = get_phyl();
    const bool fec = get_phy_fec() != 0;
    const bool manch = (p.encoding & ENC_MANCH) != 0;
    const bool scram = (p.encoding & ENC_SCRAM) != 0;
    int unenc = 1;
    uint8_t c = 0;
    // FEC takes precedence over Manchester, and Manchester over the scrambler, for the preamble
    // character; only FEC and plain data leave the preamble unencoded.
    if (fec) {
        c = preamble_char_fec;
    } else if (manch) {
        unenc = 0;
        c = preamble_char_88;
    } else if (scram) {
        unenc = 0;
        c = preamble_char_aa;
    } else {
        c = p.modulation == MOD_4FSK ? preamble_char_88 : preamble_char_aa;
    }
    state_set_preamble_unenc(unenc);
    state_set_preamble_char(c);
    adjust_prealen();
    // The append bits follow Manchester or scrambling even when FEC chose the character.
    const bool append = manch || scram;
    state_set_preamble_appendbits(append ? preamble_appendbits : 0);
    state_set_preamble_appendpattern(append ? preamble_appendpattern : 0);
}

void update_br_wire() {
    double r = get_br();
    if (get_modulation() == MOD_4FSK) r *= 2;
    // Manchester and FEC together still halve only once; for example, 4FSK at 10000 symbols/s with
    // Manchester gives 10000 bit/s.
    if ((get_encoding() & ENC_MANCH) != 0 || get_phy_fec() != 0) r *= 0.5;
    set_br_wire(r);
}

void set_default_xtalcap(int refosc) {
    // A non-zero refosc means a TCXO and takes code 0; the compute_xtalcap_pf hook then runs on
    // the new code.
    set_xtalcap(refosc != 0 ? xtalcap_tcxo : xtalcap_crystal);
    call_hook(panel_hooks.compute_xtalcap_pf);
}
