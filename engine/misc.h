#pragma once
// Numeric and bit helpers shared by every computation.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace sys {
struct Command;
struct RunResult;
struct WaitHooks;
} // namespace sys

int min_int(int a, int b);
int max_int(int a, int b);
double min_double(double a, double b); // on equality the second argument
double max_double(double a, double b); // on equality the second argument
// Clamps: v when lo <= v <= hi, else lo when v < lo, else hi (also when lo > hi).
int limit_int(int v, int lo, int hi);
unsigned limit_unsigned_int(unsigned v, unsigned lo, unsigned hi);
double limit_double(double v, double lo, double hi);

uint8_t mirror_byte(uint8_t b);
uint16_t rev16(uint16_t v);
uint32_t rev32(uint32_t v);
unsigned hweight32(uint32_t v);

// Base-2 logarithm as ln(x) / ln(2.0); kept apart from the C library's log2.
namespace qmw {
double log2(double x);
}

// Timing code: bits 7-5 exponent e, bits 4-0 mantissa m, standing for m * 2^e (0 to 3968).
// to_log_35 gives the code of the smallest count not below n; 0xFF above 3968.
uint8_t to_log_35(unsigned n);
int from_log_35(uint8_t code);

// Text scanning as the C library's scanf forms see it (C locale).
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// The value of a hexadecimal digit, -1 for any other character.
inline int hex_digit(char c) {
    static constexpr auto values = [] {
        std::array<int8_t, 256> v{};
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<int8_t>(i >= '0' && i <= '9'   ? i - '0'
                                       : i >= 'a' && i <= 'f' ? i - 'a' + 10
                                       : i >= 'A' && i <= 'F' ? i - 'A' + 10
                                                              : -1);
        return v;
    }();
    return values[static_cast<unsigned char>(c)];
}
inline void skip_space(std::string_view& s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
}

// "%s": leading white space skipped, then the characters up to the next white space. s is
// advanced past the token; no value when no character is left.
std::optional<std::string_view> scan_token(std::string_view& s);

// How a hexadecimal number is written where it is read. "%x" is {true, true, Optional, 0},
// "0x%02X" is {false, false, Required, 2}.
struct HexForm {
    enum class Prefix {
        None,     // digits only
        Optional, // 0x or 0X skipped when a digit follows it
        Required, // the text starts with 0x exactly
    };
    bool leading_space = false; // white space before the number is skipped
    bool sign = false;          // a + or - may come first
    Prefix prefix = Prefix::None;
    std::size_t max_digits = 0; // 0: any number of digits
};

struct HexNumber {
    bool negative = false; // a minus sign came first
    uint32_t value = 0;    // the magnitude; UINT32_MAX for any magnitude above it
    uint8_t low8 = 0;      // the low 8 bits of the exact number, negated after a minus sign
};

// A hexadecimal number from the front of s in the given form, advancing s past it; no value
// without a digit. Always inline: a state file holds tens of thousands, each read in a
// constant form, and a call would return the number through memory.
[[gnu::always_inline]] inline std::optional<HexNumber> scan_hex(std::string_view& s,
                                                                const HexForm& form) {
    std::string_view t = s;
    if (form.leading_space) skip_space(t);
    bool negative = false;
    if (form.sign && !t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (form.prefix == HexForm::Prefix::Required) {
        if (t.size() < 2 || t[0] != '0' || t[1] != 'x') return std::nullopt;
        t.remove_prefix(2);
    } else if (form.prefix == HexForm::Prefix::Optional && t.size() >= 3 && t[0] == '0' &&
               (t[1] == 'x' || t[1] == 'X') && hex_digit(t[2]) >= 0) {
        t.remove_prefix(2);
    }
    const std::size_t limit = form.max_digits == 0 ? t.size() : std::min(t.size(), form.max_digits);
    uint64_t magnitude = 0;
    unsigned low8 = 0;
    std::size_t n = 0;
    for (int d; n < limit && (d = hex_digit(t[n])) >= 0; ++n) {
        magnitude =
            std::min<uint64_t>(magnitude * 16 + static_cast<unsigned>(d), UINT32_MAX + 1ull);
        low8 = low8 * 16 + static_cast<unsigned>(d);
    }
    if (n == 0) return std::nullopt;
    s = t.substr(n);
    return HexNumber{negative, static_cast<uint32_t>(std::min<uint64_t>(magnitude, UINT32_MAX)),
                     static_cast<uint8_t>(negative ? 0u - low8 : low8)};
}

// "0x" and at least min_digits upper-case hexadecimal digits of v at p ("0x%02X" with 2,
// "0x%X" with 1; room for 10 characters); the end of the text.
inline char* put_hex(char* p, unsigned v, int min_digits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    int n = 1;
    while (n < 8 && v >> 4 * n != 0)
        ++n;
    if (n < min_digits) n = min_digits;
    *p++ = '0';
    *p++ = 'x';
    for (int i = n - 1; i >= 0; --i)
        *p++ = digits[v >> 4 * i & 0xF];
    return p;
}

// The C locale, for numbers that must not follow the user's locale (no decimal comma).
locale_t c_locale();

// Append the bits of a byte as text to buffer (never clear it), least significant first,
// followed by two blanks. print_byte: all 8 bits, "'" after the fourth. print_residual:
// the bits below the highest set bit (of mirror_byte(b) when mirror is nonzero), "'"
// before the last four; without a set bit above bit 0 it reports an error on stdout.
void print_byte(std::string& buffer, uint8_t b);
void print_residual(std::string& buffer, uint8_t b, int mirror);

// Runs the command (program and arguments, never a shell) and blocks until it ends; what is
// shown in the busy notice meanwhile. The result's exit code is 0 only when it ran and exited
// with 0; nonzero also when it could not be started or waited for, or was ended by a signal,
// and then the result's error says why. When the tool ends meanwhile (ui::end_tool), the
// child's process group is ended and ui::Terminated thrown.
sys::RunResult myrun(const sys::Command& cmd, const std::string& what);

// The busy notice what, shown while the tool waits for a child; it stops the wait when the
// tool ends, and its end then throws ui::Terminated.
sys::WaitHooks busy_notice(const std::string& what);
