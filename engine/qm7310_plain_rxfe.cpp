/*
 * Sets up the receiver front end in the register table: ADC divider, decimation, decimation filter
 * and IF word. It also holds the numeric helpers for AGC exponents, CIC shift, the 4.4 pseudo
 * float and tracking-loop corners. decimation_setup drives the chain: it sets the divider, lowers
 * the ADC rate while even the narrowest filter at decimation 127 is too wide, then derives
 * decimation and filter from that rate. The ADC rate is always re-read from entry 0xF35, so later
 * callers such as set_ifreg see the divider that decimation_setup left.
 */
#include "engine/qm7310_plain_rxfe.h"

#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint16_t reg_adcclkdiv = 0xF35;
constexpr uint8_t adcclkdiv_mask = 0x03;
// As a panel choice, code 3 means automatic. Read back from the register, the same code means no
// ADC rate.
constexpr int adcclkdiv_auto = 3;
constexpr int adcclkdiv_max = 2;
constexpr double adc_auto_max_frequency = 1550000.0; // the automatic divider stays below
constexpr uint16_t reg_decimation = 0x102;
constexpr uint16_t reg_filter_sets[] = {0x126, 0x136, 0x156}; // set 2 (0x146) keeps its own
constexpr unsigned dec_max = 127;

constexpr double filter_3db_factor[] = {0.121399, 0.149475, 0.182373, 0.221497};
constexpr unsigned filter_count = sizeof filter_3db_factor / sizeof *filter_3db_factor;

constexpr double inv_ln2 = 1.4426950408889634;
constexpr double inv_2pi = 0.15915494309189535;

// 24 * log2((32 + i) / 64), nearest integer.
constexpr int agcref_correction[32] = {-24, -23, -22, -21, -20, -19, -18, -17, -16, -15, -15,
                                       -14, -13, -12, -11, -11, -10, -9,  -9,  -8,  -7,  -7,
                                       -6,  -5,  -5,  -4,  -3,  -3,  -2,  -2,  -1,  -1};

uint8_t adcclkdiv_code() {
    uint8_t v = 0;
    Read_QM12_Reg(reg_adcclkdiv, &v);
    return v & adcclkdiv_mask;
}

// Smallest and largest filter factor; on equal factors the lower index counts.
struct FilterExtremes {
    double min = 0.0;
    double max = 0.0;
    unsigned max_index = 0;
};

FilterExtremes filter_extremes() {
    FilterExtremes e;
    // The walk stops at the first index whose factor is 0.0, so every real factor must be
    // non-zero.
    for (unsigned i = 0; get_filter_3dB_bandwidth(i) != 0.0; ++i) {
        const double f = get_filter_3dB_bandwidth(i);
        if (i == 0 || f < e.min) e.min = f;
        if (i == 0 || f > e.max) {
            e.max = f;
            e.max_index = i;
        }
    }
    return e;
}

// trunc(x) clamped to 1 .. dec_max; a value too large for an integer (or NaN from an
// absurd bandwidth) must not reach the conversion.
unsigned decimation_from(double x) {
    // Example: x = 17.7 gives 17, and x = 500 gives 127.
    if (!(x >= 1.0)) return 1;
    if (x >= dec_max + 1.0) return dec_max;
    return static_cast<unsigned>(x);
}

// Corner of a first-order loop with coefficient a; none where acos has no real value.
double trk_bandwidth(double a, double fs) {
    const double c = (a * a + 2 * a - 2) / (2 * (a - 1));
    // Outside -1 .. 1 acos has no real value, and NaN also fails the test.
    if (!(c >= -1.0 && c <= 1.0)) return 0.0;
    return std::acos(c) * fs * inv_2pi;
}

} // namespace

double get_adc_frequency() {
    const uint8_t d = adcclkdiv_code();
    if (d == adcclkdiv_auto) return 0.0;
    // Example: a 16 MHz crystal with d = 1 gives 500 kHz.
    return get_xtal_frequency() / static_cast<double>(1u << (4 + d));
}

void set_adc_frequency() {
    double v = get_xtal_frequency() / 16;
    const int c = get_adcclkdiv();
    int d = c;
    if (c == adcclkdiv_auto) {
        d = 0;
        // Halves the rate until it falls below 1.55 MHz or d reaches 2; for example, f_x/16 = 2.4
        // MHz ends at d = 1 and 1.2 MHz.
        while (d < adcclkdiv_max && v >= adc_auto_max_frequency) {
            ++d;
            v /= 2;
        }
    }
    Write_QM12_Mask(reg_adcclkdiv, static_cast<uint8_t>(d), adcclkdiv_mask);
}

int reduce_adc_frequency() {
    // A manual divider is never lowered. Stopping at code 2 keeps the divider from reaching code
    // 3, which reads as no rate.
    if (get_adcclkdiv() != adcclkdiv_auto) return 0;
    const uint8_t d = adcclkdiv_code();
    if (d >= adcclkdiv_max) return 0;
    Write_QM12_Mask(reg_adcclkdiv, static_cast<uint8_t>(d + 1), adcclkdiv_mask);
    return 1;
}

double get_filter_3dB_bandwidth(unsigned i) {
    return i < filter_count ? filter_3db_factor[i] : 0.0;
}

uint8_t decimation_setup(double bw) {
    set_adc_frequency();
    double f = get_adc_frequency();
    const FilterExtremes ext = filter_extremes();

    // Even the narrowest filter at the largest decimation is too wide: lower the ADC rate.
    while (ext.min * f / dec_max > bw) {
        // Stops once the narrowest filter fits or the divider can go no lower; f keeps the last
        // rate.
        if (!reduce_adc_frequency()) break;
        f = get_adc_frequency();
    }

    // Example: f 1 MHz, bw 12500 gives 0.221497e6 / 12500 ≈ 17.7, so dec = 17. The filter corners
    // are then about 7.1, 8.8, 10.7 and 13.0 kHz, so filter 3 is chosen.
    const unsigned dec = bw <= 0 ? dec_max : decimation_from(ext.max * f / bw);

    // Falls back to the widest filter when none reaches bw.
    unsigned filter = ext.max_index;
    for (unsigned i = 0; get_filter_3dB_bandwidth(i) != 0.0; ++i) {
        if (bw <= f * get_filter_3dB_bandwidth(i) / dec) {
            filter = i;
            break;
        }
    }

    Write_QM12_Mask(reg_decimation, static_cast<uint8_t>(dec), 0x7F);
    for (uint16_t reg : reg_filter_sets)
        Write_QM12_Mask(reg, static_cast<uint8_t>(filter * 64), 0xC0);
    return static_cast<uint8_t>(dec);
}

void set_ifreg() {
    const double f = get_adc_frequency();
    // Without an ADC rate (divider code 3 or no crystal frequency) there is no IF word.
    const int32_t w = f > 0 ? ui::convert_number<int32_t>(65536 * state_get_fif() / f + 0.5) : 0;
    const auto u = static_cast<uint32_t>(w);
    Write_QM12_Reg(0x100, static_cast<uint8_t>(u >> 8));
    Write_QM12_Reg(0x101, static_cast<uint8_t>(u));
    Write_QM12_Mask(0x189, 0x77, 0x77);
    Write_QM12_Reg(0x12F, 0);
    Write_QM12_Reg(0x13F, 0);
    Write_QM12_Reg(0x15F, 0);
}

uint8_t cic_shift(unsigned dec) {
    const auto sq = static_cast<uint32_t>(dec * dec);
    // Example: dec 10 gives g ≈ 1458, which takes 11 halvings, so the shift is 17. dec 1 gives g ≈
    // 0.146, so the shift is 28.
    double g = static_cast<double>(sq) * static_cast<double>(sq) * (1024.0 / 16384.0) *
               (1.001803 * 2.0 * 1.16443534546073);
    unsigned i = 0;
    while (g >= 1.0 && i < 28) {
        g *= 0.5;
        ++i;
    }
    return static_cast<uint8_t>(28 - i);
}

uint8_t agc_value(double f, int min, double fs) {
    const double c = std::cos(2 * std::numbers::pi * f / fs);
    // Example: f 10 kHz at fs 1 MHz gives a ≈ 0.065 and -log2(a) ≈ 3.95, so the exponent is 4.
    const double a = 1 - c + std::sqrt(c * c - 4 * c + 3);
    double e = std::ceil(-std::log(a) * inv_ln2);
    // A zero sample rate gives NaN: no time constant, so the lower bound.
    if (std::isnan(e)) e = 0;
    e = std::max(e, static_cast<double>(min));
    e = std::max(e, 0.0);
    e = std::min(e, 14.0);
    return static_cast<uint8_t>(e);
}

uint8_t cfgreg_int_to_log(unsigned v) {
    // The largest encodable value is 15 · 2^15 = 491520, so 0x80000 and above saturate. Example:
    // 80 shifts right by 3 to mantissa 10, giving 0xA3.
    if (v >= 0x80000) return 0xFF;
    if (v < 16) return static_cast<uint8_t>(v * 16);
    unsigned e = 0;
    if (v >= 0x800) {
        v >>= 8;
        e += 8;
    }
    if (v >= 0x80) {
        v >>= 4;
        e += 4;
    }
    if (v >= 0x20) {
        v >>= 2;
        e += 2;
    }
    if (v >= 0x10) {
        v >>= 1;
        e += 1;
    }
    return static_cast<uint8_t>(v * 16 + e);
}

int get_agcref(unsigned dec, int shift) {
    if (dec == 0) return 0;
    int r = 17;
    // Doubles dec into 0x800 .. 0xFFF, adding 24 per doubling. The table index is then dec / 64 -
    // 32, so the correction is 24 · log2(dec / 4096). Example: dec 10 doubles 8 times to 2560,
    // giving 209 + 16 = 225, and 225 - 6 · 17 = 123 for shift 17.
    while (dec < 0x800) {
        dec *= 2;
        r += 24;
    }
    return r - agcref_correction[(dec / 64) % 32] - 6 * shift;
}

double get_trkfrequency_bandwidth_1(unsigned k, double fs) {
    if (k < 2 || k > 30) return 0.0;
    // k = 2 gives a = 0.5, a corner of about 0.115 fs; each larger k halves a.
    return trk_bandwidth(std::ldexp(1.0, 1 - static_cast<int>(k)), fs);
}

double get_trkrffrequency_bandwidth(unsigned k, double fs, double fx) {
    if (k >= 31) return 0.0;
    const double a = (fx / fs) * std::ldexp(1.0, -7 - static_cast<int>(k));
    // a = 1 makes the denominator 2(a - 1) zero.
    if (a == 1.0) return 0.0; // the corner formula would divide by zero
    return trk_bandwidth(a, fs);
}
