#include "engine/compute_filter.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

static_assert(std::is_sorted(std::begin(chbw_steps), std::end(chbw_steps)));

namespace {

constexpr double fif_floor = 3125.0;
constexpr int reg_freqgaind = 0x12A;
constexpr int freqgain_inner_loop = 31;

// Straight line through (x0, y0) and (x1, y1), evaluated at x.
double line(double x, double x0, double y0, double x1, double y1) {
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

struct IfCandidate {
    double f;
    bool first; // k = 0
};

// The first candidate (k + 0.5) * s / 2, k = 0, 1, ..., that reaches target. Stepping k from 0
// could take forever for a tiny spacing, so k starts at the solved value and only rounding is
// settled by stepping. A spacing that is not positive, or so fine that k would lose integer
// precision, gives no grid.
std::optional<IfCandidate> first_if_candidate(double target, double s) {
    if (!(s > 0.0) || !(target / s < 1e15)) return std::nullopt;
    auto candidate = [s](double k) { return (k + 0.5) * s / 2; };
    double k = std::max(0.0, std::ceil(2 * target / s - 0.5));
    while (k > 0.0 && candidate(k - 1) >= target)
        k -= 1;
    while (candidate(k) < target)
        k += 1;
    return IfCandidate{candidate(k), k == 0.0};
}

// FREQGAIND of the FSK-type modulations is raised for a scrambled or coded stream.
bool coded_stream() {
    return get_scram() || get_phy_fec();
}

} // namespace

double compute_txbw() {
    const double br = get_br();
    const double h = get_modh();
    const int m = get_modulation();
    if (is_ask_psk_modulation(m)) return br;
    switch (m) {
    case MOD_MSK:
    case MOD_FSK:
    case MOD_GFSK_BT03:
    case MOD_GFSK_BT05:
        return br * (1 + h);
    case MOD_4FSK:
        return br * (1 + 3 * h);
    case MOD_AFSK:
        return 2 * (max_double(get_afsk_mark(), get_afsk_space()) + get_halfdev());
    case MOD_ASK_AGC:
    case MOD_RAW:
        return 25000.0;
    default:
        std::printf("compute_txwb:: modulation not implemented!\n");
        return 0.0;
    }
}

double compute_min_chbw_img() {
    return 4 * compute_fif_min(get_phyl().bw);
}

// Scanning from the largest step down and keeping the last match leaves x above all steps.
double ceil_chbw(double x) {
    double r = x;
    for (int i = CHBW_STEPS - 1; i >= 0; --i)
        if (chbw_steps[i] >= x) r = chbw_steps[i];
    return r;
}

double compute_default_chbw() {
    return ceil_chbw(max_double(compute_txbw(), compute_min_chbw_img()));
}

double compute_fif_min(double bw) {
    const double f =
        bw <= 100000.0 ? 0.5787037 * bw : line(bw, 100000.0, 57870.37, 200000.0, 71440.0);
    return max_double(f, fif_floor);
}

double compute_fif_min_conservative(double bw) {
    constexpr double knee = 63501.1604;
    constexpr double slope = 0.8333333;
    const double f = bw <= knee ? slope * bw : line(bw, knee, slope * knee, 200000.0, 71440.0);
    return max_double(f, fif_floor);
}

void compute_fif_ask() {
    const double bw = get_bw();
    const double s = get_chbw();
    const double t = bw / 2 + 7500.0;
    const auto c = first_if_candidate(t, s);
    // Above 150 kHz the upper band edge would leave the IF filter.
    state_set_fif(c && c->f + bw / 2 <= 150000.0 ? c->f : t);
}

void compute_fif_fsk() {
    const double bw = get_bw();
    const double s = get_chbw();
    const double m = compute_fif_min(bw);
    const double q = compute_fif_min_conservative(bw);
    const auto c = first_if_candidate(m, s);
    if (!c) {
        state_set_fif(m);
        return;
    }
    double f = c->f;
    // A wide channel must not push the IF above the conservative value.
    if (c->first && q < f) f = q;
    if (f >= 140000.0) f = s / 4;
    state_set_fif(f);
}

void compute_fifs() {
    if (state_get_manualfif() != 0) return;
    const int m = get_modulation();
    if (m >= MOD_ASK && m <= MOD_ASK_SHAPED_INNERLOOP)
        compute_fif_ask();
    else
        compute_fif_fsk();
}

// W(x) = a x^2 + b x + c (kHz) solved for x, taking the smaller root.
uint8_t bw6db_to_bbtune(double f) {
    constexpr double a = 0.670168067;
    constexpr double b = -20.66134454;
    constexpr double c = 261.8970588;
    const double v = b / (2 * a);
    double d = v * v - (c - f / 1000) / a;
    if (d <= 0) d = 0;
    const double x = -v - std::sqrt(d);
    return static_cast<uint8_t>(limit_int(ui::convert_number<int>(x), 0, 15));
}

uint8_t compute_bbtune() {
    return bw6db_to_bbtune(1.4 * (state_get_fif() + get_bw() / 2));
}

uint32_t compute_MAXRFOFFSET() {
    constexpr uint32_t limit = 1048575; // 20 bits
    const double xtal = get_xtal_frequency();
    if (!(xtal > 0)) return 0;
    const double v = state_get_maxafc_outer() / xtal * 16777216 + 0.5;
    return std::min(ui::convert_number<uint32_t>(v), limit);
}

int compute_freqgaind() {
    const double ratio = get_xtal_frequency() / get_br();
    int k = 0;
    // The register's log2 is ln x * 1.4426950408889634, which can differ from ln x / ln 2 in
    // the last bit; the rounding below makes that visible at half steps.
    if (ratio > 0 && std::isfinite(ratio))
        k = ui::convert_number<int>(std::log(ratio) * 1.4426950408889634 + 0.5) - 4;
    const int m = get_modulation();
    if (is_inner_afc_loop_modulation(m)) return freqgain_inner_loop;
    switch (m) {
    case MOD_ASK:
    case MOD_ASK_SHAPED:
        return limit_int(k, 0, val_MAXFREQGAIND);
    case MOD_ASK_AGC:
    case MOD_RAW:
        return freqgain_inner_loop;
    case MOD_4FSK:
        return limit_int((coded_stream() ? k + 2 : k) + 2, 0, val_MAXFREQGAIND);
    case MOD_AFSK:
        return limit_int(k + 3, 0, val_MAXFREQGAIND);
    default:
        return limit_int(coded_stream() ? k + 2 : k, 0, val_MAXFREQGAIND);
    }
}

int compute_freqgaina() {
    switch (get_modulation()) {
    case MOD_ASK_INNERLOOP:
    case MOD_ASK_SHAPED_INNERLOOP:
        return 0x56;
    case MOD_PSK:
    case MOD_PSK_SHAPED:
        return 0x46;
    case MOD_FSK_INNERLOOP:
    case MOD_MSK:
        return 0x26;
    default:
        return 0x0F;
    }
}

int compute_freqgainb() {
    return is_inner_afc_loop_modulation(get_modulation()) ? 0x0A : 0x1F;
}

double compute_afc_settling_time() {
    const int m = get_modulation();
    if (is_inner_afc_loop_modulation(m)) {
        // The inner loop settles in 256 symbol periods.
        const double br = get_br();
        return br > 0 ? 256 / br : 0.0;
    }
    double tolerance = 0.0;
    switch (m) {
    case MOD_ASK:
    case MOD_ASK_SHAPED:
        tolerance = 0.2 * get_br() / 4;
        break;
    case MOD_FSK:
    case MOD_GFSK_BT03:
    case MOD_GFSK_BT05:
    case MOD_AFSK:
        tolerance = 0.2 * get_halfdev();
        break;
    case MOD_4FSK:
        tolerance = 0.1 * get_halfdev();
        break;
    default:
        return 0.0;
    }
    const int g = xprtpnl_use_val_xprt(reg_freqgaind) ? xprtpnl_get_val_xprt(reg_freqgaind)
                                                      : compute_freqgaind();
    const double xtal = get_xtal_frequency();
    // Without a tolerance or a reference the offset ratio and the loop speed are undefined.
    if (!(tolerance > 0) || !(xtal > 0)) return 0.0;
    const double r = state_get_maxafc_outer() / tolerance;
    if (r <= 1.0 || g == freqgain_inner_loop) return 0.0;
    return std::ldexp(1.0, g + 7) / xtal * std::log(r);
}
