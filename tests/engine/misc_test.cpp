/*
 * Checks the small helpers from engine/misc.h: extrema, range limiting, bit reversal and counting,
 * base-two logarithm, the one-byte timing code, hexadecimal and token scanning, and the bit-text
 * printers. Each test calls the helpers directly with literal inputs, with no fixture and no
 * shared state. The scanners take a std::string_view by reference and advance it past what they
 * consume, so the tests compare the view afterwards to see where scanning stopped.
 */
#include "engine/misc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

TEST(Extrema, TieGoesToTheSecondArgument) {
    EXPECT_EQ(min_int(2, 3), 2);
    EXPECT_EQ(min_int(3, -2), -2);
    EXPECT_EQ(max_int(2, 3), 3);
    EXPECT_EQ(max_int(3, -2), 3);
    EXPECT_EQ(max_double(1.0, 3.0), 3.0);
    EXPECT_EQ(min_double(1.0, 3.0), 1.0);
    // 0.0 and -0.0 compare equal, so the sign shows which argument came back.
    EXPECT_TRUE(std::signbit(min_double(0.0, -0.0)));
    // min_double(-0.0, 0.0) returns +0.0, the second argument, so the sign bit is clear.
    EXPECT_FALSE(std::signbit(min_double(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max_double(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(max_double(-0.0, 0.0)));
}

struct LimitCase {
    int v, lo, hi, expected;
};

// Below lo gives lo, above hi gives hi, otherwise v. With crossed bounds no value is in range, so
// being below lo decides: 4 gives 5, while 5 and 6 give 3.
TEST(Limits, InRangeFirstThenLowerBound) {
    const LimitCase cases[] = {
        {5, 0, 31, 5},
        {-3, 0, 31, 0},
        {40, 0, 31, 31},
        {0, 0, 31, 0},
        {31, 0, 31, 31},
        // Crossed bounds: below lo gives lo, everything else hi.
        {4, 5, 3, 5},
        {6, 5, 3, 3},
        {5, 5, 3, 3},
        {3, 5, 3, 5},
    };
    // Each case is replayed for the double form shifted by 0.5 and for the unsigned form shifted
    // by 10. The shift of 10 keeps the smallest input, -3, at 7, so no unsigned argument wraps.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v << " in [" << c.lo << ", " << c.hi << "]");
        EXPECT_EQ(limit_int(c.v, c.lo, c.hi), c.expected);
        EXPECT_EQ(limit_double(c.v + 0.5, c.lo + 0.5, c.hi + 0.5), c.expected + 0.5);
        EXPECT_EQ(limit_unsigned_int(c.v + 10, c.lo + 10, c.hi + 10),
                  static_cast<unsigned>(c.expected + 10));
    }
    // Unsigned comparisons: the largest value is above any bound.
    EXPECT_EQ(limit_unsigned_int(UINT_MAX, 0, 31), 31u);
}

// Reversal reads the bits backwards: 0x2C is 0010'1100, which reversed is 0011'0100, or 0x34.
// hweight32 counts the set bits, three in 0x80000101.
TEST(BitHelpers, ReverseAndCount) {
    EXPECT_EQ(mirror_byte(0x01), 0x80);
    EXPECT_EQ(mirror_byte(0x2C), 0x34);
    EXPECT_EQ(mirror_byte(0xF0), 0x0F);
    EXPECT_EQ(rev16(0x0001), 0x8000);
    EXPECT_EQ(rev16(0x1234), 0x2C48);
    EXPECT_EQ(rev32(0x00000001u), 0x80000000u);
    EXPECT_EQ(rev32(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(hweight32(0), 0u);
    EXPECT_EQ(hweight32(0xFFFFFFFFu), 32u);
    EXPECT_EQ(hweight32(0x80000101u), 3u);
}

// The result must be exact at powers of two and must match the natural-log ratio elsewhere.
TEST(Log2, BaseTwo) {
    EXPECT_DOUBLE_EQ(qmw::log2(8.0), 3.0);
    EXPECT_DOUBLE_EQ(qmw::log2(0.5), -1.0);
    EXPECT_DOUBLE_EQ(qmw::log2(10.0), std::log(10.0) / std::log(2.0));
}

// Counts past what the code can hold, including 3937, which rounds up, and UINT_MAX, saturate at
// 0xFF. 0xFF decodes to 3968.
TEST(TimingCode, Examples) {
    struct Case {
        unsigned n;
        uint8_t code;
    };
    for (const Case c : {Case{0, 0x00}, Case{31, 0x1F}, Case{32, 0x30}, Case{33, 0x31},
                         Case{63, 0x50}, Case{65, 0x51}, Case{3937, 0xFF}, Case{3968, 0xFF},
                         Case{3969, 0xFF}, Case{UINT_MAX, 0xFF}}) {
        EXPECT_EQ(to_log_35(c.n), c.code) << c.n;
    }
    EXPECT_EQ(from_log_35(0xFF), 3968);
    EXPECT_EQ(from_log_35(0x31), 34);
    EXPECT_EQ(from_log_35(0x1F), 31);
    // Code 0x20 decodes to 0, the same count as code 0x00.
    EXPECT_EQ(from_log_35(0x20), 0);
}

// Every count up to 3968 maps to the smallest representable count not below it.
TEST(TimingCode, NeverBelowAndNoLargerThanNeeded) {
    // Brute force: for each n, search all 256 codes for the smallest decoded count not below n,
    // and require the round trip to land exactly on it.
    for (unsigned n = 0; n <= 3968; ++n) {
        int best = INT_MAX;
        for (int code = 0; code < 256; ++code) {
            const int count = from_log_35(static_cast<uint8_t>(code));
            if (count >= static_cast<int>(n) && count < best) best = count;
        }
        ASSERT_EQ(from_log_35(to_log_35(n)), best) << n;
    }
}

// Each caller's form of hexadecimal text: what it takes, the number it gives and where it
// stops.
TEST(TextScan, HexFormsTakeWhatTheirRulesAllow) {
    using P = HexForm::Prefix;
    // scanf_x allows leading space, a sign and an optional 0x prefix, and unsigned_x drops the
    // sign. byte_0x needs a lowercase 0x and stops after two digits, while pair takes at most two
    // bare digits.
    const HexForm scanf_x{.leading_space = true, .sign = true, .prefix = P::Optional};
    const HexForm unsigned_x{.leading_space = true, .prefix = P::Optional};
    const HexForm byte_0x{.prefix = P::Required, .max_digits = 2};
    const HexForm pair{.max_digits = 2};
    struct Case {
        const char* label;
        HexForm form;
        std::string text;
        bool taken;
        bool negative = false;
        uint32_t value = 0;
        uint8_t low8 = 0;
        std::string rest = "";
    };
    // In "0xg" the 0 is the only digit taken, which leaves "xg". An overlong number saturates
    // value at UINT32_MAX while low8 keeps the low byte of the digits.
    const Case cases[] = {
        {"plain", scanf_x, "5a rest", true, false, 0x5A, 0x5A, " rest"},
        {"space_and_prefix", scanf_x, " \t0XfF", true, false, 0xFF, 0xFF},
        {"prefix_without_digit_is_a_zero", scanf_x, "0xg", true, false, 0, 0, "xg"},
        {"minus", scanf_x, "-1", true, true, 1, 0xFF},
        {"plus_and_prefix", scanf_x, "+0x10", true, false, 0x10, 0x10},
        {"sign_alone", scanf_x, "-", false},
        {"empty", scanf_x, "", false},
        {"only_space", scanf_x, "   ", false},
        {"saturates_keeps_low_byte", scanf_x, "123456789AB", true, false, UINT32_MAX, 0xAB},
        {"largest_exact", scanf_x, "FFFFFFFF", true, false, UINT32_MAX, 0xFF},
        {"no_sign_in_this_form", unsigned_x, "-1", false},
        {"unsigned_space", unsigned_x, " 0x3014", true, false, 0x3014, 0x14},
        {"byte", byte_0x, "0xB0", true, false, 0xB0, 0xB0},
        {"byte_width", byte_0x, "0x123", true, false, 0x12, 0x12, "3"},
        {"byte_lower_digits", byte_0x, "0xf", true, false, 0x0F, 0x0F},
        {"byte_capital_x", byte_0x, "0X12", false},
        {"byte_space", byte_0x, " 0x12", false},
        {"byte_no_prefix", byte_0x, "12", false},
        {"byte_prefix_alone", byte_0x, "0x", false},
        {"pair", pair, "AB_", true, false, 0xAB, 0xAB, "_"},
        {"pair_one_digit", pair, "1Z", true, false, 1, 1, "Z"},
        {"pair_none", pair, "zz", false},
    };
    // A rejected scan must leave the view unchanged. A taken one is checked for its sign, value,
    // low byte and the unread rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string_view s = c.text;
        const std::optional<HexNumber> h = scan_hex(s, c.form);
        ASSERT_EQ(h.has_value(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(s, c.text); // nothing consumed
            continue;
        }
        EXPECT_EQ(h->negative, c.negative);
        EXPECT_EQ(h->value, c.value);
        EXPECT_EQ(h->low8, c.low8);
        EXPECT_EQ(s, c.rest);
    }
}

// Leading space of every kind is skipped, and a control byte such as \x01 stays in the token. If
// there is nothing but space, the result is nullopt and the space is still consumed.
TEST(TextScan, TokenIsTheRunUpToWhiteSpace) {
    struct Case {
        std::string text;
        std::optional<std::string> token;
        std::string rest;
    };
    const Case cases[] = {
        {"name 10 5", "name", " 10 5"}, {" \t\v\f\r\nname", "name", ""},
        {"a\x01b c", "a\x01b", " c"},   {"", std::nullopt, ""},
        {" \n ", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string_view s = c.text;
        const auto token = scan_token(s);
        ASSERT_EQ(token.has_value(), c.token.has_value()) << c.text;
        if (token) {
            EXPECT_EQ(*token, *c.token);
        }
        EXPECT_EQ(s, c.rest) << c.text;
    }
}

// Bits print from low to high, with an apostrophe after the fourth and two spaces after the
// eighth, so 0x0F gives 1111'0000.
TEST(BitText, PrintByteAppends) {
    std::string text = "S3: ";
    print_byte(text, 0x0F);
    print_byte(text, 0x80);
    EXPECT_EQ(text, "S3: 1111'0000  0000'0001  ");
}

struct ResidualCase {
    uint8_t b;
    int mirror;
    const char* text;
    bool error;
};

// The bits below the highest set bit print from low to high, grouped so the last group has four.
// 0x25 is 0010'0101, its highest set bit is bit 5, and bits 0 to 4 print as 1'0100. Mirror 1 or 7
// reverses the byte first, so 0xA4 gives the same text. 0x01, 0x00 and mirrored 0x80 print the
// error and append only the spaces.
TEST(BitText, PrintResidual) {
    const ResidualCase cases[] = {
        {0x25, 0, "1'0100  ", false}, {0xA4, 1, "1'0100  ", false},   {0xA4, 7, "1'0100  ", false},
        {0x1F, 0, "1111  ", false},   {0x80, 0, "000'0000  ", false}, {0x02, 0, "0  ", false},
        {0x01, 0, "  ", true},        {0x00, 0, "  ", true},          {0x80, 1, "  ", true},
    };
    for (const ResidualCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int{c.b} << " mirror " << c.mirror);
        std::string text = ">";
        ::testing::internal::CaptureStdout();
        print_residual(text, c.b, c.mirror);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  c.error ? "print_residual: error: no stop bit!\n" : "");
        EXPECT_EQ(text, std::string(">") + c.text);
    }
}

} // namespace
