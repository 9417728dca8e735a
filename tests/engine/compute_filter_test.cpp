/*
 * Tests the filter and IF computations at a 48 MHz reference and 10 kS/s. They cover transmit
 * bandwidth by modulation, rounding of the channel spacing, the IF curves and IF placement on the
 * channel grid for FSK and ASK, and the baseband tuning code. They also cover the maximum RF
 * offset, the frequency-loop gains and the AFC settling time. Setters write the panel and state,
 * and the compute functions read them back, so each case sets every input it checks.
 * lift_rate_ranges lets out-of-range values through, and expert_freqgaind overrides one register
 * entry in qm7310_regs.
 */
#include "engine/compute_filter.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"
#include "engine/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Index of the qm7310_regs entry that expert_freqgaind overrides.
constexpr int reg_freqgaind = 0x12A;

// The radio fixture at 48 MHz and 10 kS/s, with 15 (a code outside 0 to 14) on the ring.
class FilterTest : public testsupport::RadioFixture {
  protected:
    void SetUp() override {
        testsupport::RadioFixture::SetUp();
        InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "code 15", 15);
        set_xtal_frequency(48e6);
        set_br(10000.0);
    }
    // As the extended mode does, so that absurd rates reach the computations.
    static void lift_rate_ranges() {
        SetCtrlAttribute(PhyPnlNum, PHY_BR, ATTR_CHECK_RANGE, 0);
        SetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_CHECK_RANGE, 0);
    }
    // Writes the value and sets usexpertvalue. AfcSettlingTest calls it only when a row gives a
    // gain other than -1.
    static void expert_freqgaind(uint8_t g) {
        qm7310_regs[reg_freqgaind].xpertvalue = g;
        qm7310_regs[reg_freqgaind].usexpertvalue = 1;
    }
};

// The exact text compute_txbw prints for a modulation it lacks; cases compare the captured output
// to it.
const char* const txbw_message = "compute_txwb:: modulation not implemented!\n";

// message marks the rows where compute_txbw prints txbw_message and returns 0.
struct TxbwCase {
    int modulation;
    double h;
    double expected; // Hz
    bool message;
};

class TxbwTest : public FilterTest, public ::testing::WithParamInterface<TxbwCase> {};

// 10 kS/s; AFSK tones 1.2 and 2.2 kHz with 0.5 kHz deviation.
TEST_P(TxbwTest, BandwidthByModulation) {
    const TxbwCase& c = GetParam();
    // The expected values match these sums: code 7 at h 0.5 gives 10000 × 1.5; code 10 at h 2/3
    // gives 10000 × 5/3; code 12 gives 2 × (2200 + 500) from the space tone and the deviation.
    modulation(c.modulation);
    set_modh(c.h);
    set_afsk_mark(1200.0);
    set_afsk_space(2200.0);
    set_halfdev(500.0);
    ::testing::internal::CaptureStdout();
    EXPECT_DOUBLE_EQ(compute_txbw(), c.expected);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message ? txbw_message : "");
}

INSTANTIATE_TEST_SUITE_P(
    Modulations, TxbwTest,
    ::testing::Values(TxbwCase{0, 0.5, 10000.0, false}, TxbwCase{5, 0.5, 10000.0, false},
                      TxbwCase{7, 0.5, 15000.0, false},
                      TxbwCase{10, 2.0 / 3, 16666.666666666668, false},
                      TxbwCase{11, 0.5, 25000.0, false}, TxbwCase{12, 0.5, 5400.0, false},
                      TxbwCase{13, 0.5, 25000.0, false}, TxbwCase{14, 0.5, 25000.0, false},
                      TxbwCase{6, 0.5, 0.0, true}, TxbwCase{15, 0.5, 0.0, true}));

// Spacings round up to the next step: 0 becomes the 12.5 kHz minimum and 25001 Hz becomes 50 kHz.
// 1 MHz and 1.2 MHz are kept as they are.
TEST(ChannelSpacingSteps, CeilingOfTheSteps) {
    const struct {
        double x, expected;
    } cases[] = {{0.0, 12500.0},     {12500.0, 12500.0}, {25000.0, 25000.0},
                 {25001.0, 50000.0}, {1e6, 1e6},         {1.2e6, 1.2e6}};
    for (const auto& c : cases)
        EXPECT_EQ(ceil_chbw(c.x), c.expected) << c.x;
}

// Below about 3 kHz both curves stop at 3125 Hz, and at 200 kHz they meet at 71440 Hz. At 15 kHz
// the conservative IF is 12500 Hz against a minimum of 8680.6 Hz.
TEST(IfCurves, MinimumAndConservative) {
    const struct {
        double bw, fmin, fcons;
    } cases[] = {
        {0.0, 3125.0, 3125.0},
        {3000.0, 3125.0, 3125.0},
        {15000.0, 8680.5555, 12499.9995},
        {63501.1604, 36748.3565, 52917.6315},
        {100000.0, 57870.37, 57870.3839},
        {200000.0, 71440.0, 71440.0},
        {600000.0, 125718.52, 125718.4642},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(compute_fif_min(c.bw), c.fmin, 1e-3) << c.bw;
        EXPECT_NEAR(compute_fif_min_conservative(c.bw), c.fcons, 1e-3) << c.bw;
    }
}

struct ChbwCase {
    int modulation;
    double br, h, bw;
    double txbw, img, expected;
};

class DefaultChbwTest : public FilterTest, public ::testing::WithParamInterface<ChbwCase> {};

// The default spacing is the larger of the signal bandwidth and the image minimum, rounded up by
// ceil_chbw. For example, max(16666.7, 34722.2) gives 50 kHz, 340038.5 gives 500 kHz, and 2.5 MHz
// stays as it is.
TEST_P(DefaultChbwTest, LargerOfSignalAndImage) {
    const ChbwCase& c = GetParam();
    modulation(c.modulation);
    set_br(c.br);
    set_modh(c.h);
    set_bw(c.bw);
    EXPECT_NEAR(compute_txbw(), c.txbw, 0.1);
    EXPECT_NEAR(compute_min_chbw_img(), c.img, 0.1);
    EXPECT_EQ(compute_default_chbw(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DefaultChbwTest,
    ::testing::Values(ChbwCase{10, 10000.0, 2.0 / 3, 15000.0, 16666.7, 34722.2, 50000.0},
                      ChbwCase{0, 100000.0, 0.5, 15000.0, 100000.0, 34722.2, 100000.0},
                      ChbwCase{8, 10000.0, 0.5, 300000.0, 15000.0, 340038.5, 500000.0},
                      ChbwCase{11, 1000000.0, 0.5, 15000.0, 2500000.0, 34722.2, 2500000.0}));

struct IfCase {
    double bw, chbw, expected;
};

// FSK and ASK placement share one row type, but each has its own rule and instantiation.
class FskIfTest : public FilterTest, public ::testing::WithParamInterface<IfCase> {};
class AskIfTest : public FilterTest, public ::testing::WithParamInterface<IfCase> {};

TEST_P(FskIfTest, Placement) {
    const IfCase& c = GetParam();
    set_bw(c.bw);
    set_chbw(c.chbw);
    // compute_fif_fsk writes the IF into the state; state_get_fif reads it back.
    compute_fif_fsk();
    EXPECT_DOUBLE_EQ(state_get_fif(), c.expected);
}

TEST_P(AskIfTest, Placement) {
    const IfCase& c = GetParam();
    set_bw(c.bw);
    set_chbw(c.chbw);
    compute_fif_ask();
    EXPECT_DOUBLE_EQ(state_get_fif(), c.expected);
}

// 0.8333333 x 15 kHz lies just below the first candidate of 12.5 kHz, so a 50 kHz spacing
// also takes the conservative value. Spacings without a grid (zero, negative, too fine to
// count) give the minimum IF; a 1 Hz grid is solved without stepping from k = 0.
INSTANTIATE_TEST_SUITE_P(
    Grids, FskIfTest,
    ::testing::Values(IfCase{15000.0, 25000.0, 18750.0}, IfCase{15000.0, 50000.0, 12499.9995},
                      IfCase{15000.0, 100000.0, 12499.9995}, IfCase{600000.0, 300000.0, 75000.0},
                      IfCase{15000.0, 1.0, 8680.75}, IfCase{15000.0, 0.0, 8680.5555},
                      IfCase{15000.0, -25000.0, 8680.5555}, IfCase{15000.0, 1e-12, 8680.5555}));

// For ASK, a grid puts the IF at 18750 Hz for a 25 kHz spacing and 37500 Hz for a 50 kHz spacing.
// A zero or negative spacing gives the 15 kHz bandwidth itself.
INSTANTIATE_TEST_SUITE_P(Grids, AskIfTest,
                         ::testing::Values(IfCase{15000.0, 25000.0, 18750.0},
                                           IfCase{15000.0, 50000.0, 37500.0},
                                           IfCase{200000.0, 1e6, 107500.0},
                                           IfCase{15000.0, 0.0, 15000.0},
                                           IfCase{15000.0, -25000.0, 15000.0}));

TEST_F(FilterTest, IfRuleFollowsModulationUnlessManual) {
    set_bw(15000.0);
    set_chbw(50000.0);
    const struct {
        int modulation, manual;
        double expected;
    } cases[] = {{0, 0, 37500.0},    {3, 0, 37500.0},     {4, 0, 12499.9995},
                 {8, 0, 12499.9995}, {12, 0, 12499.9995}, {8, 1, 33333.0}};
    for (const auto& c : cases) {
        modulation(c.modulation);
        state_set_manualfif(c.manual);
        // The IF is rewritten on each pass, so a kept value cannot come from the previous case.
        state_set_fif(33333.0);
        compute_fifs();
        EXPECT_DOUBLE_EQ(state_get_fif(), c.expected) << c.modulation;
    }
}

TEST(BasebandTuning, CodeOfBandwidth) {
    const struct {
        double f;
        int expected;
    } cases[] = {{36750.0, 15}, {120000.0, 10}, {150000.0, 7}, {200000.0, 3},
                 {280000.0, 0}, {-1e300, 15},   {1e300, 0},    {std::nan(""), 0}};
    // The code falls as the bandwidth rises, from 15 at 36.75 kHz to 0 at 280 kHz. Extremes clamp
    // to 15 and 0, and NaN gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(bw6db_to_bbtune(c.f), c.expected) << c.f;
}

TEST_F(FilterTest, BasebandTuningFromIfAndBandwidth) {
    state_set_fif(50000.0);
    set_bw(100000.0); // 1.4 x 100 kHz
    // The result equals bw6db_to_bbtune's code for 150 kHz.
    EXPECT_EQ(compute_bbtune(), 7);
}

TEST_F(FilterTest, MaxRfOffset) {
    lift_rate_ranges();
    const struct {
        double maxafc, xtal;
        uint32_t expected;
    } cases[] = {{17366.0, 48e6, 6070},
                 {3e6, 48e6, 1048575},
                 {0.0, 48e6, 0},
                 {-17366.0, 48e6, 0},
                 {17366.0, 0.0, 0}};
    for (const auto& c : cases) {
        state_set_maxafc_outer(c.maxafc);
        set_xtal_frequency(c.xtal);
        EXPECT_EQ(compute_MAXRFOFFSET(), c.expected) << c.maxafc << " " << c.xtal;
    }
}

struct GainDCase {
    int modulation;
    double br;
    unsigned encoding;
    int fec;
    int expected;
};

class FreqGainDTest : public FilterTest, public ::testing::WithParamInterface<GainDCase> {};

TEST_P(FreqGainDTest, ByModulation) {
    const GainDCase& c = GetParam();
    lift_rate_ranges();
    modulation(c.modulation);
    set_br(c.br);
    set_encoding(c.encoding);
    set_phy_fec(c.fec);
    // At 10 kS/s code 8 gives 8, code 11 gives 10 and code 12 gives 11. The scrambler adds 2,
    // Manchester adds nothing, and codes 7 and 13 give 31.
    EXPECT_EQ(compute_freqgaind(), c.expected);
}

// 48 MHz: k = 8 at 10 kS/s, 15 at 100 S/s. A zero rate gives k = 0.
INSTANTIATE_TEST_SUITE_P(
    Modulations, FreqGainDTest,
    ::testing::Values(GainDCase{8, 10000.0, 0, 0, 8}, GainDCase{11, 10000.0, 0, 0, 10},
                      GainDCase{12, 10000.0, 0, 0, 11}, GainDCase{0, 10000.0, 0, 0, 8},
                      GainDCase{7, 10000.0, 0, 0, 31}, GainDCase{13, 10000.0, 0, 0, 31},
                      GainDCase{8, 10000.0, ENC_SCRAM, 0, 10}, GainDCase{9, 10000.0, 0, 1, 10},
                      GainDCase{11, 10000.0, ENC_SCRAM, 0, 12}, GainDCase{15, 10000.0, 0, 1, 10},
                      GainDCase{8, 10000.0, ENC_MANCH, 0, 8}, GainDCase{2, 100.0, 0, 0, 13},
                      GainDCase{10, 100.0, ENC_SCRAM, 0, 13}, GainDCase{8, 0.0, 0, 0, 0},
                      GainDCase{0, 0.0, 0, 0, 0}));

TEST_F(FilterTest, FreqGainsAandB) {
    const struct {
        int modulation, a, b;
    } cases[] = {{1, 0x56, 0x0A}, {3, 0x56, 0x0A},  {4, 0x46, 0x0A}, {5, 0x46, 0x0A},
                 {6, 0x26, 0x0A}, {7, 0x26, 0x0A},  {0, 0x0F, 0x1F}, {2, 0x0F, 0x1F},
                 {8, 0x0F, 0x1F}, {12, 0x0F, 0x1F}, {15, 0x0F, 0x1F}};
    // B is 0x0A for codes 1 to 7 and 0x1F otherwise. A is 0x56, 0x46 or 0x26 for the pairs 1 and
    // 3, 4 and 5, 6 and 7, and 0x0F for the rest, including code 15.
    for (const auto& c : cases) {
        modulation(c.modulation);
        EXPECT_EQ(compute_freqgaina(), c.a) << c.modulation;
        EXPECT_EQ(compute_freqgainb(), c.b) << c.modulation;
    }
}

struct AfcCase {
    int modulation;
    double br, halfdev, maxafc;
    int expert_g;    // -1: computed
    double expected; // s
};

class AfcSettlingTest : public FilterTest, public ::testing::WithParamInterface<AfcCase> {};

TEST_P(AfcSettlingTest, Time) {
    const AfcCase& c = GetParam();
    lift_rate_ranges();
    modulation(c.modulation);
    set_br(c.br);
    set_halfdev(c.halfdev);
    state_set_maxafc_outer(c.maxafc);
    // A gain set in expert mode replaces the computed one. Expert 9 doubles the 2.225 ms that gain
    // 8 gives, and 31 gives 0.
    if (c.expert_g >= 0) expert_freqgaind(static_cast<uint8_t>(c.expert_g));
    const double t = compute_afc_settling_time();
    // A zero rate or crystal must not yield an infinite or NaN time; those rows expect 0.
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_NEAR(t, c.expected, 1e-9);
}

// 48 MHz. GFSK with 3.333 kHz deviation and 17.366 kHz AFC range: g = 8, r = 26.05.
INSTANTIATE_TEST_SUITE_P(Modulations, AfcSettlingTest,
                         ::testing::Values(AfcCase{10, 10000.0, 3333.3, 17366.0, -1, 0.0022254861},
                                           AfcCase{10, 10000.0, 3333.3, 17366.0, 9, 0.0044509722},
                                           AfcCase{10, 10000.0, 3333.3, 17366.0, 31, 0.0},
                                           AfcCase{10, 10000.0, 3333.3, 666.6, -1, 0.0},
                                           AfcCase{11, 10000.0, 6666.6, 17366.0, 8, 0.0022254861},
                                           AfcCase{0, 10000.0, 0.0, 17366.0, -1, 0.0024218702},
                                           AfcCase{7, 10000.0, 0.0, 0.0, -1, 0.0256},
                                           AfcCase{13, 10000.0, 3333.3, 17366.0, -1, 0.0},
                                           AfcCase{8, 10000.0, 0.0, 17366.0, -1, 0.0},
                                           AfcCase{0, 0.0, 0.0, 17366.0, -1, 0.0},
                                           AfcCase{5, 0.0, 0.0, 0.0, -1, 0.0}));

TEST_F(FilterTest, AfcSettlingWithoutCrystalIsZero) {
    lift_rate_ranges();
    modulation(10);
    set_halfdev(3333.3);
    state_set_maxafc_outer(17366.0);
    set_xtal_frequency(0.0);
    // Compared exactly, because with no crystal the time is exactly 0.
    EXPECT_EQ(compute_afc_settling_time(), 0.0);
}

} // namespace
