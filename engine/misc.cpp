/*
 * Shared numeric and text helpers: integer and double minimum, maximum and clamping, bit reversal
 * of bytes and words, a population count, a natural-log based base-2 logarithm, a whitespace token
 * scanner, a cached C locale, the timing code that packs a count as a 5-bit mantissa and 3-bit
 * exponent, bit-string printing for display buffers, and running a child process behind a busy
 * notice. The functions hold no state except the locale created on first use.
 */
#include "engine/misc.h"

#include "platform/sys/process.h"
#include "platform/ui/popups.h"

#include <bit>
#include <cmath>
#include <cstdio>

int min_int(int a, int b) {
    return a < b ? a : b;
}

int max_int(int a, int b) {
    return a < b ? b : a;
}

double min_double(double a, double b) {
    // A NaN in b fails the test and gives a; a NaN in a is returned as it stands.
    return b <= a ? b : a;
}

double max_double(double a, double b) {
    return b >= a ? b : a;
}

// The in-range test comes first, then the lower bound: with lo above hi a value below lo
// gives lo and every other value hi.
int limit_int(int v, int lo, int hi) {
    if (lo <= v && v <= hi) return v;
    return v < lo ? lo : hi;
}

unsigned limit_unsigned_int(unsigned v, unsigned lo, unsigned hi) {
    if (lo <= v && v <= hi) return v;
    return v < lo ? lo : hi;
}

double limit_double(double v, double lo, double hi) {
    if (lo <= v && v <= hi) return v;
    return v < lo ? lo : hi;
}

// Bit i moves to bit 7 - i: 0x01 gives 0x80, 0x06 gives 0x60.
uint8_t mirror_byte(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

uint16_t rev16(uint16_t v) {
    // Mirroring each byte and swapping the two reverses all 16 bits.
    return static_cast<uint16_t>(mirror_byte(static_cast<uint8_t>(v)) << 8 |
                                 mirror_byte(static_cast<uint8_t>(v >> 8)));
}

uint32_t rev32(uint32_t v) {
    return static_cast<uint32_t>(rev16(static_cast<uint16_t>(v))) << 16 |
           rev16(static_cast<uint16_t>(v >> 16));
}

unsigned hweight32(uint32_t v) {
    return static_cast<unsigned>(std::popcount(v));
}

namespace qmw {
double log2(double x) {
    return std::log(x) / std::log(2.0);
}
} // namespace qmw

std::optional<std::string_view> scan_token(std::string_view& s) {
    skip_space(s);
    std::size_t n = 0;
    while (n < s.size() && !is_space(s[n]))
        ++n;
    // An all-blank s is still left advanced past its blanks.
    if (n == 0) return std::nullopt;
    const std::string_view token = s.substr(0, n);
    s.remove_prefix(n);
    return token;
}

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

uint8_t to_log_35(unsigned n) {
    // 3968 is 31 << 7, the largest mantissa at the largest 3-bit exponent.
    if (n > 3968) return 0xFF;
    unsigned e = 0;
    // Halving with round-up keeps the decoded count from falling below n.
    while (n > 31) {
        // Example: 101 becomes 51, then 26 at e = 2, code 90, decoding to 104.
        n = (n + 1) / 2;
        ++e;
    }
    return static_cast<uint8_t>(e * 32 + n);
}

int from_log_35(uint8_t code) {
    return (code & 31) << (code >> 5);
}

void print_byte(std::string& buffer, uint8_t b) {
    for (int i = 0; i < 8; ++i) {
        buffer += (b >> i) & 1 ? '1' : '0';
        if (i == 3) buffer += '\'';
    }
    buffer += "  ";
}

void print_residual(std::string& buffer, uint8_t b, int mirror) {
    if (mirror) b = mirror_byte(b);
    // Index of the highest set bit: 0x13 gives 4 and prints "1100  ".
    const int n = b ? static_cast<int>(std::bit_width(b)) - 1 : 0;
    if (n == 0) std::fputs("print_residual: error: no stop bit!\n", stdout);
    for (int i = 0; i < n; ++i) {
        buffer += (b >> i) & 1 ? '1' : '0';
        if (n - i == 5) buffer += '\'';
    }
    buffer += "  ";
}

sys::RunResult myrun(const sys::Command& cmd, const std::string& what) {
    // The exit code is nonzero for every failure: -1 when the child did not start or was
    // lost, 128 + signal when signalled.
    return sys::run_and_wait(cmd, busy_notice(what));
}

sys::WaitHooks busy_notice(const std::string& what) {
    // The first hook captures what by value, so it stays valid after this call returns.
    return {.before = [what](const sys::Command&) { ui::begin_wait(what); },
            .during = [] { return ui::wait_tick(); },
            .after = [] { ui::end_wait(); }};
}
