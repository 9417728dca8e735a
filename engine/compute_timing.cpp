#include "engine/compute_timing.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_filter.h"
#include "engine/misc.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ranges>

namespace {

constexpr double ack_delay_ms = 1.0;
constexpr int timestamp_symbols = 19;
constexpr int timestamp_symbols_hdlc = 27;

// Bit rate of the timing: the symbol rate, doubled for 4-FSK and halved once for FEC or
// for Manchester on an encoded quantity.
double timing_rate(int unenc) {
    double r = get_br();
    if (get_modulation() == MOD_4FSK) r *= 2;
    if (get_phy_fec() || (get_manch() && unenc == 0)) r /= 2;
    return r;
}

bool sync_framed(int mode) {
    return (mode & 7) == FRAMINGMODE_RAW;
}

// Relative slack of a period count before the ceiling takes the next period: far above the
// rounding error of a time converted between s and ms (a few 1e-16), far below one period
// up to UINT32_MAX periods (1e-12 * 2^32 < 0.005).
constexpr double period_count_slack = 1e-12;

// ceil(t * f), not yet clamped to the timer's count, except that a t within tolerance (s)
// of a whole number of periods, or a count within the slack of one, is that number.
double period_count(double t, double f, double tolerance = 0.0) {
    const double x = t * f;
    const double whole = std::round(x);
    // An infinite x fails the test (inf - inf is NaN) and stays infinite.
    if (std::abs(whole - x) <= tolerance * f + std::abs(x) * period_count_slack) return whole;
    return std::ceil(x);
}

// Number of 16-bit wake-up timer wraps within t at clock f; never negative.
double timer_wraps(double t, double f) {
    return std::max(0.0, std::ceil(t * f / 65535));
}

// The synchronized slave's deviation bound before the drift over a period is added.
constexpr uint32_t sync_maxperiod_base = 1600;

// The largest n in [lo, hi] for which fits(n), where fits holds from lo up to some n and for
// none beyond it; lo - 1 when not even lo fits. A binary search over the integers: it ends
// after at most 64 tests, whatever fits says.
// (A loop rather than std::ranges::partition_point over std::views::iota, which the fuzzing
// build's compiler does not take with this standard library.)
template <class Fits> long long longest_fitting(long long lo, long long hi, Fits fits) {
    long long first = lo; // the first n not known to fit
    long long count = hi - lo + 1;
    while (count > 0) {
        const long long half = count / 2;
        if (fits(first + half)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first - 1;
}

// Floor of a receive window: three symbol periods, at least the given constant.
double window_floor(double constant) {
    const double br = get_br();
    return br > 0 ? max_double(3 / br, constant) : constant;
}

} // namespace

double bits_to_ms(long long bits, int unenc) {
    const double r = timing_rate(unenc);
    if (!(r > 0)) return 0.0;
    // In double: 1000 * bits must not wrap for large counts (exact below 2^53 / 1000 bits).
    return 1000.0 * static_cast<double>(bits) / r;
}

double ms_to_bits(double ms, int unenc) {
    return ms * timing_rate(unenc) / 1000;
}

uint32_t time_to_periods(double t, double f) {
    return ui::convert_number<uint32_t>(period_count(t, f));
}

uint32_t time_to_periods_plus(double t, double f, uint32_t extra) {
    const uint32_t n = time_to_periods(t, f);
    return n > UINT32_MAX - extra ? UINT32_MAX : n + extra;
}

double granularize_time(double t, double f, double tolerance) {
    if (!(f > 0)) return t;
    return ui::convert_number<uint32_t>(period_count(t, f, tolerance)) / f;
}

bool exceeds_timer(double t, double f, double tolerance) {
    return f > 0 && period_count(t, f, tolerance) > UINT32_MAX;
}

double timer_max_time(double f) {
    return UINT32_MAX / f;
}

long long wakeup_preamble_bits(int ms, int unenc) {
    long long bits = ui::convert_number<int>(std::ceil(ms_to_bits(ms, unenc)));
    if (bits % 8 != 0) bits = (bits / 8) * 8 + 8;
    return bits;
}

bool wakeup_preamble_fits(int ms, int preamble_len, int unenc) {
    const long long total = wakeup_preamble_bits(ms, unenc) + preamble_len;
    return total >= 0 && total <= wakeup_preamble_total_max;
}

int max_wakeup_preamble_len_ms(int preamble_len, int unenc) {
    // The bits grow with the length (or shrink, at a rate that is not positive), so the
    // lengths that fit run from 0 up to the longest.
    const long long ms = longest_fitting(0, INT_MAX, [&](long long n) {
        return wakeup_preamble_fits(static_cast<int>(n), preamble_len, unenc);
    });
    return static_cast<int>(std::max(ms, 0LL));
}

int max_ms_in_periods(double f, uint32_t max) {
    if (!(f > 0)) return INT_MAX;
    const long long ms =
        longest_fitting(0, INT_MAX, [&](long long n) { return period_count(n * 0.001, f) <= max; });
    return static_cast<int>(std::max(ms, 0LL));
}

int held_channelstate_per_ms(int ms) {
    const double f = get_wtimer_frequency_slave();
    if (time_to_periods(ms * 0.001, f) <= UINT16_MAX) return ms;
    return max_ms_in_periods(f, UINT16_MAX);
}

uint32_t sync_slave_maxperiod(double t, double ppm, double f) {
    return time_to_periods_plus(2 * t * ppm * 1e-6 * 32, f, sync_maxperiod_base);
}

bool sync_packetperiod_fits(double t, double f, double ppm) {
    return period_count(t, f) <= UINT32_MAX && sync_slave_maxperiod(t, ppm, f) <= INT16_MAX;
}

double max_sync_packetperiod(double f, double ppm) {
    if (!(f > 0)) return std::numeric_limits<double>::infinity();
    const long long ms = longest_fitting(
        1, INT_MAX, [&](long long n) { return sync_packetperiod_fits(n * 0.001, f, ppm); });
    return static_cast<double>(std::max(ms, 1LL)) / 1000;
}

int max_resync_timeout(double period, double f) {
    const long long n = longest_fitting(0, INT_MAX, [&](long long k) {
        return !exceeds_timer(period * static_cast<double>(k), f);
    });
    return static_cast<int>(std::max(n, 0LL));
}

double get_preamble_len_ms(int minimal) {
    double t = bits_to_ms(state_get_preamble_len(), state_get_preamble_unenc()) +
               bits_to_ms(state_get_preamble_appendbits(), 0);
    if (state_get_rxmode() == RXMODE_WOR && minimal != 1) t += state_get_wakeup_preamble_len_ms();
    return t;
}

double get_synclen_ms() {
    const double br_wire = get_br_wire();
    if (!(br_wire > 0)) return 0.0;
    double t = 1000.0 * state_get_syncword_len() / br_wire;
    // The wire rate counts Manchester; an unencoded sync word takes half the time.
    if (state_get_sync_unenc() && (get_encoding() & ENC_MANCH)) t /= 2;
    return t;
}

double compute_total_packetlen_ms(int minimal) {
    const int mode = state_get_framingmode();
    if (mode != FRAMINGMODE_HDLC && !sync_framed(mode))
        std::printf("compute_total_packetlen_ms:: framing mode not implemented\n");
    double t = get_preamble_len_ms(minimal);
    const int payload =
        minimal == 1 ? get_minpayloadlen() : static_cast<int>(state_get_payloadlen());
    int bits = 8 * state_get_maclen() + get_crclen() + 8 * payload + 2;
    if (mode == FRAMINGMODE_HDLC) bits += 32;
    if (get_phy_fec()) bits += 4;
    if (mode == FRAMINGMODE_PN9_COMPAT) bits += 16;
    const double br_wire = get_br_wire();
    if (br_wire > 0) t += bits / br_wire * 1000;
    if (sync_framed(mode)) t += get_synclen_ms();
    return t;
}

int compute_min_preamble_len() {
    const double br = get_br();
    // 64 bits and a saturating start: an expert gain can make the settling time huge.
    long long n = ui::convert_number<int>(compute_afc_settling_time() * br) + 10LL;
    if (get_phy_fec()) n += 56;
    const bool fsk4 = get_modulation() == MOD_4FSK;
    if (fsk4) n *= 2;
    if (get_manch() && !state_get_preamble_unenc()) n = (n + 1) / 2;
    if (get_scram()) n = fsk4 ? n * 2 : n + 17;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

int get_minpayloadlen() {
    return state_get_address_enabled() &&
                   state_get_addrpos() + state_get_addrlen() >= state_get_maclen() &&
                   state_get_crcmode() != CRCMODE_OFF
               ? 1
               : 0;
}

double get_ack_delay_ms() {
    return ack_delay_ms;
}

double compute_ack_timeout_ms() {
    return get_ack_delay_ms() + 1.1 * compute_total_packetlen_ms(1) + bits_to_ms(40, 0) + 1.5;
}

double get_dt_timestamp() {
    const double br = get_br();
    const bool hdlc = state_get_framingmode() == FRAMINGMODE_HDLC;
    const double framed_ms =
        hdlc ? get_preamble_len_ms(0) : get_preamble_len_ms(0) + get_synclen_ms();
    const int symbols = hdlc ? timestamp_symbols_hdlc : timestamp_symbols;
    return framed_ms * 0.001 + (br > 0 ? symbols / br : 0.0);
}

void set_framingmode_default() {
    const uint8_t mode = state_get_framingmode();
    const bool compat = is_compat_framingmode(mode);
    state_set_syncword_len(32);
    state_set_syncword_as_uint(compat ? 0x930B51DE : 0x33553355);
    state_set_len_byte_enabled(1);
    state_set_addrlen(compat ? 1 : 2);
    state_set_maclen(compat ? 2 : 3);
    state_set_msb_first(compat ? 1 : 0);
    state_set_crc_skip_first(0);
    state_set_crcmode(CRCMODE_CRC16);
    state_set_crcinit(0xFFFFFFFF);
}

unsigned get_wtimer_clksrc_master() {
    return state_get_txmode() == TXMODE_PERIODIC_LPXOSC ? WTIMER_CLKSRC_LPXOSC
                                                        : WTIMER_CLKSRC_LPOSC;
}

unsigned get_wtimer_clksrc_slave() {
    return state_get_rxmode() == RXMODE_SYNC ? WTIMER_CLKSRC_LPXOSC : WTIMER_CLKSRC_LPOSC;
}

double get_wtimer_frequency(unsigned src) {
    switch (src) {
    case WTIMER_CLKSRC_LPOSC:
        return val_lposcfreq;
    case WTIMER_CLKSRC_LPXOSC:
        return get_lpxoscfrequency();
    default:
        return 0.0;
    }
}

double get_wtimer_frequency_master() {
    return get_wtimer_frequency(get_wtimer_clksrc_master());
}

double get_wtimer_frequency_slave() {
    return get_wtimer_frequency(get_wtimer_clksrc_slave());
}

std::string get_clksrcname(unsigned src) {
    switch (src) {
    case WTIMER_CLKSRC_LPOSC:
        return "CLKSRC_LPOSC";
    case WTIMER_CLKSRC_LPXOSC:
        return "CLKSRC_LPXOSC";
    default:
        return "CLKSRC_NOT_IMPLEMENTED_IN_WAVELORE";
    }
}

std::string get_wtimer_clksrcname_master() {
    return get_clksrcname(get_wtimer_clksrc_master());
}

std::string get_wtimer_clksrcname_slave() {
    return get_clksrcname(get_wtimer_clksrc_slave());
}

double compute_rxmargin(double t, double f, double ppm) {
    return window_floor(0.0003) + 0.1 * (2 * ppm * 1e-6 * t) +
           0.0001 * std::sqrt(timer_wraps(t, f));
}

double compute_rxmargin_after_resync(double t, double f, double ppm) {
    return window_floor(0.0013) + 2 * ppm * 1e-6 * t + 0.0002 * timer_wraps(t, f);
}
