/*
 * Tests the signed power-of-two term routines of output/csd.h. int_to_csd encodes an integer,
 * csd_round picks a nearby value with few terms, csd_ldexp shifts exponents, csd_to_double sums
 * the terms, and csd_to_func writes shift-and-add statements into a string. Output arrays are
 * prefilled with a sentinel term, so each check shows exactly which slots a routine wrote. Terms
 * with sign 0 act as empty slots, which the later routines skip.
 */
#include "output/csd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// EXPECT_EQ on terms and on vectors of terms needs this equality and this printer to compile and
// to show both fields on failure.
static bool operator==(const csd_term& a, const csd_term& b) {
    return a.exponent == b.exponent && a.sign == b.sign;
}

static void PrintTo(const csd_term& t, std::ostream* os) {
    *os << "{" << t.exponent << ", " << t.sign << "}";
}

namespace {

// A term no routine produces in these cases, so finding it after a call means the slot was not
// written.
constexpr csd_term garbage{99, 7};

struct EncodeCase {
    const char* label;
    int32_t value;
    unsigned capacity; // slots handed over; the array has two more, which must stay untouched
    std::vector<csd_term> expected; // the handed-over slots
    // The return value expected: the total digit count, even when fewer than that fit in capacity.
    unsigned count;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.label;
}

class IntToCsd : public ::testing::TestWithParam<EncodeCase> {};

// For example, 85 is 1+4+16+64, four digits. With capacity 2, only {0,1} and {2,1} are stored and
// 4 is returned. Slots past the last digit are cleared to {0,0}.
TEST_P(IntToCsd, StoresWhatFitsAndCountsAll) {
    const EncodeCase& c = GetParam();
    std::vector<csd_term> out(c.capacity + 2, garbage);
    EXPECT_EQ(int_to_csd(out.data(), c.capacity, c.value), c.count);
    EXPECT_EQ(std::vector<csd_term>(out.begin(), out.begin() + c.capacity), c.expected);
    EXPECT_EQ(out[c.capacity], garbage);
    EXPECT_EQ(out[c.capacity + 1], garbage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntToCsd,
    ::testing::Values(
        EncodeCase{"seven", 7, 2, {{0, -1}, {3, 1}}, 2},
        EncodeCase{"minus_seven", -7, 2, {{0, 1}, {3, -1}}, 2},
        EncodeCase{"zero_clears_slots", 0, 3, {{0, 0}, {0, 0}, {0, 0}}, 0},
        EncodeCase{"spare_slots_cleared", 7, 3, {{0, -1}, {3, 1}, {0, 0}}, 2},
        EncodeCase{"capacity_2_of_4_digits", 85, 2, {{0, 1}, {2, 1}}, 4},
        EncodeCase{"capacity_0", 85, 0, {}, 4},
        EncodeCase{"int32_min", std::numeric_limits<int32_t>::min(), 1, {{31, -1}}, 1},
        EncodeCase{"int32_max", std::numeric_limits<int32_t>::max(), 2, {{0, -1}, {31, 1}}, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// A null array stores nothing but still returns the full digit count.
TEST(IntToCsdNull, CountsWithoutStoring) {
    EXPECT_EQ(int_to_csd(nullptr, 4, 85), 4u);
}

// The non-adjacent form is the only signed-digit form with no two neighbouring digits, and
// its digit count is the popcount of x ^ 3x.
TEST(IntToCsdForm, NonAdjacentMinimalAndExact) {
    std::vector<int32_t> values = {1,
                                   -1,
                                   2,
                                   3,
                                   0x55555555,
                                   -0x55555555,
                                   0x2AAAAAAB,
                                   std::numeric_limits<int32_t>::max(),
                                   std::numeric_limits<int32_t>::min() + 1};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min() + 1,
                                               std::numeric_limits<int32_t>::max());
    for (int i = 0; i < 2000; ++i)
        values.push_back(any(rng));
    for (const int32_t v : values) {
        SCOPED_TRACE(v);
        csd_term out[16];
        const unsigned n = int_to_csd(out, 16, v);
        // The magnitude is taken in 64 bits so that negation cannot overflow; the random range
        // also excludes INT32_MIN.
        const uint64_t x = v < 0 ? -int64_t{v} : v;
        // For 7, 3x is 21 and 7 ^ 21 is 0b10010, whose popcount is 2, matching the terms {0,-1}
        // and {3,1}.
        ASSERT_EQ(n, static_cast<unsigned>(std::popcount(x ^ (3 * x))));
        int64_t sum = 0;
        for (unsigned k = 0; k < n; ++k) {
            ASSERT_TRUE(out[k].sign == 1 || out[k].sign == -1);
            if (k > 0) {
                // Exponents must rise by at least 2, which means no two digits are adjacent.
                ASSERT_GE(out[k].exponent, out[k - 1].exponent + 2);
            }
            sum += out[k].sign * (int64_t{1} << out[k].exponent);
        }
        // The terms must reconstruct v exactly, summed in 64 bits.
        EXPECT_EQ(sum, v);
    }
}

struct RoundCase {
    const char* label;
    int32_t value;
    unsigned maxdigits;
    std::vector<csd_term> expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.label;
}

class CsdRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CsdRound, Terms) {
    const RoundCase& c = GetParam();
    std::vector<csd_term> out(c.maxdigits, garbage);
    // Only the n returned terms are compared. For nearest_92, 91 becomes 128-32-4 = 92 within
    // three terms. For the tie case, 3 is equally far from 2 and 4, and the larger one is taken.
    const unsigned n = csd_round(out.data(), c.value, c.maxdigits);
    EXPECT_EQ(std::vector<csd_term>(out.begin(), out.begin() + n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsdRound,
    ::testing::Values(RoundCase{"fits_already", 1000, 3, {{3, 1}, {5, -1}, {10, 1}}},
                      RoundCase{"nearest_92", 91, 3, {{2, -1}, {5, -1}, {7, 1}}},
                      RoundCase{"nearest_672", 683, 3, {{5, 1}, {7, 1}, {9, 1}}},
                      RoundCase{"nearest_21504", 21845, 3, {{10, 1}, {12, 1}, {14, 1}}},
                      RoundCase{"value_kept_though_neighbour_shorter", 7, 2, {{0, -1}, {3, 1}}},
                      RoundCase{"distance_tie_takes_larger", 3, 1, {{2, 1}}},
                      RoundCase{"negative", -91, 3, {{2, 1}, {5, 1}, {7, -1}}},
                      RoundCase{"zero", 0, 3, {}},
                      // No value within 8191 has few enough digits: the first neighbour with the
                      // fewest (180224, before 172032 at the same count) cut to its leading digits.
                      RoundCase{"search_fails_one_digit", 176362, 1, {{18, 1}}},
                      RoundCase{"search_fails_two_digits", 176362, 2, {{16, -1}, {18, 1}}},
                      RoundCase{
                          "near_int32_max", std::numeric_limits<int32_t>::max() - 5, 1, {{31, 1}}}),
    [](const auto& info) { return std::string(info.param.label); });

// The sign-0 term keeps its exponent, and a null list with a nonzero count is ignored.
TEST(CsdLdexp, ShiftsUsedTermsOnly) {
    csd_term terms[3] = {{0, -1}, {5, 0}, {3, 1}};
    csd_ldexp(terms, 3, -16);
    EXPECT_EQ(terms[0], (csd_term{-16, -1}));
    EXPECT_EQ(terms[1], (csd_term{5, 0}));
    EXPECT_EQ(terms[2], (csd_term{-13, 1}));
    csd_ldexp(nullptr, 3, 4);
}

// Sign-0 terms add nothing; a count of 0 and a null list both give 0.
TEST(CsdToDouble, SumsUsedTerms) {
    const csd_term seven[3] = {{0, -1}, {7, 0}, {3, 1}};
    const csd_term scaled[2] = {{-16, -1}, {-13, 1}};
    EXPECT_EQ(csd_to_double(seven, 3), 7.0);
    EXPECT_EQ(csd_to_double(scaled, 2), 7.0 / 65536.0);
    EXPECT_EQ(csd_to_double(seven, 0), 0.0);
    EXPECT_EQ(csd_to_double(nullptr, 3), 0.0);
}

struct FuncCase {
    const char* label;
    std::vector<csd_term> terms;
    const char* in;
    std::string expected;
};

void PrintTo(const FuncCase& c, std::ostream* os) {
    *os << c.label;
}

class CsdToFunc : public ::testing::TestWithParam<FuncCase> {};

TEST_P(CsdToFunc, Statements) {
    const FuncCase& c = GetParam();
    std::string buf = "previous text";
    // An empty list, not a null one.
    const csd_term* terms = c.terms.empty() ? &garbage : c.terms.data();
    const auto n = static_cast<unsigned>(c.terms.size());
    // The returned reference must be buf itself. Normal output replaces the earlier text, while a
    // null input name appends "0" after it.
    EXPECT_EQ(&csd_to_func(buf, c.in, "r", terms, n), &buf);
    EXPECT_EQ(buf, c.expected);
}

// In seven, r = -f, then f <<= 3 and r += f, giving 7f. In the scaled cases each shift is the step
// from the previous term's exponent: seven_scaled takes the -13 term first with f >>= 13, then
// shifts 3 more to reach -16.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsdToFunc,
    ::testing::Values(
        FuncCase{"seven", {{0, -1}, {3, 1}}, "f", "\tr = -f;\n\tf <<= 3;\n\tr += f;\n"},
        FuncCase{"seven_scaled",
                 {{-16, -1}, {-13, 1}},
                 "f",
                 "\tf >>= 13;\n\tr = f;\n\tf >>= 3;\n\tr -= f;\n"},
        FuncCase{"timer_2148_scaled",
                 {{-14, 1}, {-11, -1}, {-9, 1}, {-5, 1}},
                 "dt",
                 "\tdt >>= 5;\n\tr = dt;\n\tdt >>= 4;\n\tr += dt;\n\tdt >>= 2;\n\tr -= dt;\n"
                 "\tdt >>= 3;\n\tr += dt;\n"},
        FuncCase{"unit_only", {{0, 1}}, "f", "\tr = f;\n"},
        FuncCase{"unit_term_first",
                 {{-3, 1}, {0, -1}, {4, -1}},
                 "f",
                 "\tr = -f;\n\tf <<= 4;\n\tr -= f;\n\tf >>= 7;\n\tr += f;\n"},
        FuncCase{"empty_slots_skipped",
                 {{0, 0}, {-16, -1}, {9, 0}, {-13, 1}},
                 "f",
                 "\tf >>= 13;\n\tr = f;\n\tf >>= 3;\n\tr -= f;\n"},
        FuncCase{"no_terms", {}, "f", ""},
        FuncCase{"null_input_appends_zero", {{0, 1}}, nullptr, "previous text0"}),
    [](const auto& info) { return std::string(info.param.label); });

// A null list, even with a nonzero count, appends "0" to the existing text.
TEST(CsdToFuncNull, NullListAppendsZero) {
    std::string buf = "x = ";
    csd_to_func(buf, "f", "r", nullptr, 2);
    EXPECT_EQ(buf, "x = 0");
}

} // namespace
