/*
 * Computes the receive registers of the radio chip into the register table from bandwidth, symbol
 * rate and modulation. set_rx clamps its inputs, writes modulation, offset limit and frequency
 * gains, and calls the front-end helpers for divider, decimation, filter and IF. Raw mode
 * (MOD_RAW) then branches to set_rx_raw, which searches the tracking-loop gains. Other modulations
 * write data-rate, AFSK and ASK-filter words, copy parameter set 0 into sets 1 and 3, and override
 * selected registers there. copy_set0 copies set 0 as it stands at the call, so every set 0 write
 * must come before it.
 */
#include "engine/qm7310_plain_rx.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_filter.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/qm7310_plain_tx.h"
#include "engine/settings_phy.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

namespace {

constexpr int agc_min = 3;
constexpr uint16_t set_base = 0x120;  // receiver parameter set 0
// Set 1 starts at 0x130, set 2 at 0x140 and set 3 at 0x150; for example, 0x12A in set 0 is 0x15A
// in set 3.
constexpr uint16_t set_stride = 0x10; // set n at set_base + n * set_stride
constexpr uint16_t set_size = 0x10;
constexpr int freqgaind_inner_loop = 31; // no outer-loop gain to raise
constexpr double rf_loop_target = 400.0;
constexpr double freq_loop_target = 4000.0;

// Relies on the order of the modulation codes: every code up to MOD_ASK_SHAPED_INNERLOOP counts as
// ASK.
bool is_ask(int modulation) {
    return modulation <= MOD_ASK_SHAPED_INNERLOOP;
}

bool has_ask_gains(int modulation) {
    return is_ask(modulation) || modulation == MOD_ASK_AGC;
}

// high is not masked, so a value of 16 or more would spill past bit 7. Callers pass 3-14; for
// example, high 12 and low 5 give 0xC5.
uint8_t agc_byte(uint8_t high, uint8_t low) {
    return static_cast<uint8_t>(high << 4 | low);
}

// Copies parameter set 0 into each listed set, register by register in address order.
void copy_set0(std::initializer_list<int> sets) {
    // Each set 0 register is read once and written into every listed set before moving to the next
    // address.
    for (uint16_t a = set_base; a < set_base + set_size; ++a) {
        uint8_t v = 0;
        Read_QM12_Reg(a, &v);
        for (int n : sets)
            Write_QM12_Reg(static_cast<uint16_t>(a + n * set_stride), v);
    }
}

// The two tracking loops of the raw mode, searched for the corners nearest their targets.
// On equal distances the later k wins.
void search_tracking_loops(double f_s, double f_xtal) {
    double best = 1e308;
    for (unsigned k = 0; k <= 30; ++k) {
        const double b = get_trkrffrequency_bandwidth(k, f_s, f_xtal);
        // Also skips the 0.0 that stands for no corner, and NaN.
        if (!(b > 0)) continue;
        const double d = std::fabs(b - rf_loop_target);
        // Each better k is written at once, so 0x12A ends with the best one. If no k gives a
        // corner, 0x12A keeps the FREQGAIND that set_rx wrote.
        if (d <= best) {
            Write_QM12_Reg(0x12A, static_cast<uint8_t>(k));
            best = d;
        }
    }
    best = 1e308;
    for (unsigned k = 0; k <= 30; ++k) {
        const double b = get_trkfrequency_bandwidth_1(k, f_s);
        if (!(b > 0)) continue;
        // The distance is converted to an integer before the comparison, so corners that convert
        // to the same distance tie.
        const int d = std::abs(ui::convert_number<int>(b - freq_loop_target));
        if (d <= best) {
            Write_QM12_Reg(0x128, static_cast<uint8_t>(k));
            best = d;
        }
    }
}

void set_rx_raw(double bw, unsigned dec, double f_adc) {
    // Example: f_adc 1 MHz, bw 10 kHz, dec 5 gives r = 5, so 0x103 gets 20480 and the loop rate is
    // 0.5e6 / 5 / 5 = 20 kHz.
    const auto r = ui::convert_number<uint32_t>(0.25 * f_adc / bw / dec);
    write_reg_word(0x103, r * 4096, 3);
    Write_QM12_Reg(0x124, 0);
    Write_QM12_Reg(0x125, 0);
    // A bandwidth above a quarter of the ADC rate leaves no loop sample rate (r = 0): the
    // loop gains then keep the values written above, as when no gain gives a corner.
    if (r > 0) search_tracking_loops(0.5 * f_adc / dec / r, get_xtal_frequency());
    // Raw mode has no AFSK tones, detector code or ASK filter, so those words and fields are
    // cleared.
    write_reg_word(0x2110, 0, 2);
    write_reg_word(0x2112, 0, 2);
    Write_QM12_Mask(0x114, 0, 0x1F);
    Write_QM12_Mask(0x115, 0, 0x0F);
    copy_set0({1, 2, 3});
    // 0x140 and 0x150 are the AGC registers of sets 2 and 3. They are written after the copy, so
    // they override the copied 0x120.
    Write_QM12_Reg(0x140, 0xFF);
    Write_QM12_Reg(0x150, 0xFF);
}

// Last k of the unbroken run from 1 whose loop corner at the decimated rate reaches br.
uint8_t ask_filter_code(double br, unsigned dec, double f_adc) {
    uint8_t sel = 0;
    for (int k = 1; k <= 15; ++k) {
        const double a = std::ldexp(1.0, -k);
        const double b =
            std::acos((a * a + 2 * a - 2) / (2 * (a - 1))) / (2 * std::numbers::pi) * f_adc / dec;
        // k = 1 (a = 0.5) gives acos(0.75) / 2π ≈ 0.115 of f_adc / dec, and k = 2 gives about
        // 0.046. A result of 0 means even k = 1 misses br.
        if (!(b >= br)) break;
        sel = static_cast<uint8_t>(k);
    }
    return sel;
}

// AFSK detector code: 2 * ceil(log2(f_ADC / (2 br dec))), within 1 .. 31.
uint8_t afsk_detector_code(double br, unsigned dec, double f_adc) {
    // Example: f_adc 1 MHz, br 1000, dec 10 gives log2(50) ≈ 5.64, rounded up to 6, so the code is
    // 12.
    const double c = 2 * std::ceil(qmw::log2(f_adc / (2 * br * dec)));
    if (!(c >= 1)) return 1; // also no ADC rate (-inf) or NaN
    if (c > 31) return 31;
    return static_cast<uint8_t>(c);
}

// Increment of FREQGAIND in parameter set 3.
int freqgaind_set3_increment(int modulation) {
    switch (modulation) {
    case MOD_ASK:
    case MOD_ASK_SHAPED:
    case MOD_FSK:
    case MOD_GFSK_BT03:
    case MOD_GFSK_BT05:
        return 4;
    case MOD_4FSK:
        return 2;
    case MOD_AFSK:
        return 1;
    default:
        return 0;
    }
}

} // namespace

double rx_filter_bandwidth(double bw) {
    // Clamps before widening, so the result lies between 100 and 200000 times excess_bandwidth.
    return limit_double(bw, 100, 200000) * excess_bandwidth;
}

void set_rx(double bw, double br, int modulation, double afsk_space, double afsk_mark) {
    // From here on bw is the widened filter bandwidth, both for the decimation and for raw mode.
    bw = rx_filter_bandwidth(bw);
    br = limit_double(br, 100, 200000);
    modulation = limit_int(modulation, 0, MODULATION_CODE_COUNT - 1);

    Write_QM12_Mask(0x010, modulation_regcode[modulation], 0x1F);
    Write_QM12_Reg(0x121, 0x84);
    Write_QM12_Reg(0xF23, 0x84);

    // Bit 23 of the word is always set. Its top byte goes into 0x109 under mask 0x8F, so only bit
    // 7 and bits 3:0 change there; 0x10A and 0x10B take bits 15:8 and 7:0.
    const uint32_t maxoffset = compute_MAXRFOFFSET() | 0x800000;
    Write_QM12_Mask(0x109, static_cast<uint8_t>(maxoffset >> 16), 0x8F);
    write_reg_word(0x10A, maxoffset, 2);
    // 0x12A and 0x128 written here stay in place unless the raw-mode search finds a corner.
    const uint8_t gain_d = static_cast<uint8_t>(compute_freqgaind());
    Write_QM12_Reg(0x12A, gain_d);
    Write_QM12_Reg(0x129, gain_d);
    Write_QM12_Reg(0x127, static_cast<uint8_t>(compute_freqgaina()));
    Write_QM12_Reg(0x128, static_cast<uint8_t>(compute_freqgainb()));
    Write_QM12_Mask(0x126, 3, 0x0F);
    Write_QM12_Reg(0x12B, 6);
    Write_QM12_Reg(0x12C, 0);
    Write_QM12_Reg(0x12D, 0);

    // Relative excess of filter bandwidth over symbol rate; bw 12500 and br 10000 give 0.25, so
    // the FSK window is 64.
    const double ex = bw / br - 1;
    // decimation_setup may lower the ADC divider, so the ADC rate is read only after it; set_ifreg
    // then uses that final rate.
    const unsigned dec = decimation_setup(bw);
    const uint8_t shift = cic_shift(dec);
    const double f_adc = get_adc_frequency();
    set_ifreg();

    const auto agc = [f_adc](double f) { return agc_value(f, agc_min, f_adc); };
    if (has_ask_gains(modulation)) {
        const uint8_t a = agc(br);
        Write_QM12_Reg(0x120, agc_byte(static_cast<uint8_t>(limit_int(a + 7, 3, 14)), a));
        Write_QM12_Mask(0x126, 0, 0x0F);
    } else if (modulation == MOD_RAW) {
        // Raw mode takes both AGC corners from the bandwidth: 1 % of bw for the high nibble and 10
        // % for the low one.
        Write_QM12_Reg(0x120, agc_byte(agc(0.01 * bw), agc(0.1 * bw)));
        Write_QM12_Mask(0x126, 0xF, 0x0F);
        Write_QM12_Reg(0x12E, 6);
    } else {
        Write_QM12_Reg(0x120, agc_byte(agc(br / 100), agc(br)));
    }
    if (modulation == MOD_PSK || modulation == MOD_PSK_SHAPED) Write_QM12_Reg(0xF5F, 0xE1);
    // Relies on the order of the codes from MOD_FSK to MOD_4FSK. 0x10E takes the negated window in
    // 16-bit two's complement; for example, delta 64 gives 0xFFC0.
    if (modulation >= MOD_FSK && modulation <= MOD_4FSK) {
        const double window = modulation == MOD_4FSK ? get_modh() * 768 * 0.75 : 256 * ex;
        const int32_t delta = ui::convert_number<int32_t>(window);
        write_reg_word(0x10C, static_cast<uint32_t>(delta), 2);
        write_reg_word(0x10E, static_cast<uint32_t>(-static_cast<int64_t>(delta)), 2);
    } else if (modulation == MOD_AFSK) {
        write_reg_word(0x10C, 0, 2);
        write_reg_word(0x10E, 0, 2);
    }

    if (modulation == MOD_RAW) {
        set_rx_raw(bw, dec, f_adc);
        return;
    }

    // Example: f_adc 1 MHz, br 10000, dec 10 gives 20480 (0x5000). The lower clamp keeps rate -
    // 0x1000 from wrapping on the next line.
    const uint32_t rate = limit_unsigned_int(
        ui::convert_number<uint32_t>(2048 * f_adc / (br * dec)), 0x1000, 0xFFFFF);
    // For rate 20480, t = min(5120, 16384) = 5120 and d = 5152 / 64 = 80, which encodes as 0xA3.
    const uint32_t t = std::min((rate + 2) / 4, rate - 0x1000);
    const uint32_t d = (t + 0x20) / 64;
    Write_QM12_Reg(0x125, cfgreg_int_to_log(d));
    Write_QM12_Reg(0x124, cfgreg_int_to_log(modulation == MOD_4FSK ? t / 4 : t));
    write_reg_word(0x103, rate, 3);

    if (modulation == MOD_AFSK) {
        // Without an ADC rate there is no tone word.
        const auto tone = [&](double f) {
            // Example: a 1200 Hz tone, dec 10 and f_adc 1 MHz give about 49.
            return f_adc > 0 ? ui::convert_number<int32_t>(4096 * f * dec / f_adc) : 0;
        };
        write_reg_word(0x2110, static_cast<uint32_t>(tone(afsk_space)), 2);
        write_reg_word(0x2112, static_cast<uint32_t>(tone(afsk_mark)), 2);
        Write_QM12_Mask(0x114, afsk_detector_code(br, dec, f_adc), 0x1F);
    }

    Write_QM12_Mask(0x115, is_ask(modulation) ? ask_filter_code(br, dec, f_adc) : 0, 0x0F);

    // Set 2 is not copied here. Set 1 then gets t/4 and d/2, and set 3 gets t/8 and d/4, in place
    // of the copied data-rate gains.
    copy_set0({1, 3});
    Write_QM12_Reg(0x134, cfgreg_int_to_log(t / 4));
    Write_QM12_Reg(0x135, cfgreg_int_to_log(d / 2));
    Write_QM12_Reg(0x154, cfgreg_int_to_log(t / 8));
    Write_QM12_Reg(0x155, cfgreg_int_to_log(d / 4));
    Write_QM12_Reg(0x150, 0xFF);

    // Also clears the copies of 0x12E in sets 1 and 3.
    if (modulation == MOD_4FSK) {
        Write_QM12_Reg(0x12E, 0);
        Write_QM12_Reg(0x13E, 0);
        Write_QM12_Reg(0x15E, 0);
    }

    const int inc = freqgaind_set3_increment(modulation);
    const int g = compute_freqgaind();
    // Raises set 3's FREQGAIND, clamped to val_MAXFREQGAIND; for example, g = 10 with FSK gives
    // 14. Modulations with increment 0 keep the copied value.
    if (inc != 0 && g != freqgaind_inner_loop) {
        const uint8_t g3 = static_cast<uint8_t>(limit_int(g + inc, 0, val_MAXFREQGAIND));
        Write_QM12_Reg(0x159, g3);
        Write_QM12_Reg(0x15A, g3);
    }

    if (has_ask_gains(modulation)) {
        Write_QM12_Reg(0x12B, 0xC2);
        Write_QM12_Reg(0x13B, 0xC2);
        Write_QM12_Reg(0x15B, 0xC8);
    }

    // The byte wraps; for example, an AGC reference of 123 gives (123 - 0x84) & 0xFF = 0xF7.
    Write_QM12_Reg(0x3006, static_cast<uint8_t>((get_agcref(dec, shift) - 0x84) & 0xFF));
}
