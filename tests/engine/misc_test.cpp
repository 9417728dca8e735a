#include "engine/misc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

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
    EXPECT_FALSE(std::signbit(min_double(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max_double(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(max_double(-0.0, 0.0)));
}

struct LimitCase {
    int v, lo, hi, expected;
};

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

TEST(Log2, BaseTwo) {
    EXPECT_DOUBLE_EQ(qmw::log2(8.0), 3.0);
    EXPECT_DOUBLE_EQ(qmw::log2(0.5), -1.0);
    EXPECT_DOUBLE_EQ(qmw::log2(10.0), std::log(10.0) / std::log(2.0));
}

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
    EXPECT_EQ(from_log_35(0x20), 0);
}

// Every count up to 3968 maps to the smallest representable count not below it.
TEST(TimingCode, NeverBelowAndNoLargerThanNeeded) {
    for (unsigned n = 0; n <= 3968; ++n) {
        int best = INT_MAX;
        for (int code = 0; code < 256; ++code) {
            const int count = from_log_35(static_cast<uint8_t>(code));
            if (count >= static_cast<int>(n) && count < best) best = count;
        }
        ASSERT_EQ(from_log_35(to_log_35(n)), best) << n;
    }
}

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
