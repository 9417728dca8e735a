/*
 * Exercises the receive front end. It covers the ADC divider in the low two bits of 0xF35, how
 * decimation_setup picks the divider, decimation and channel filter for a bandwidth, the
 * intermediate-frequency word from set_ifreg, and the helpers behind the AGC and tracking loops.
 * The RxFrontEnd accessors decode those fields from the register image the RadioFixture resets for
 * each test. Crystal and divider choice are set before any computation that reads them.
 */
#include "engine/qm7310_plain_rxfe.h"

#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"
#include "engine/state.h"

#include <gtest/gtest.h>

namespace {

// Divider choice that lets the code pick the divider; choices 0, 1 and 2 fix codes 0, 1 and 2.
constexpr int auto_div = 3;

class RxFrontEnd : public testsupport::RadioFixture {
  protected:
    static uint8_t divider() { return reg(0xF35) & 0x03; }
    static uint8_t decimation() { return reg(0x102) & 0x7F; }
    static uint8_t filter() { return reg(0x126) >> 6; }
};

TEST_F(RxFrontEnd, AdcDividerFromChoiceOrCrystal) {
    const struct {
        double xtal;
        int choice;
        uint8_t code;
        double f_adc;
    } cases[] = {
        {16e6, auto_div, 0, 1e6},      // 1 MHz already below 1.55 MHz
        {48e6, auto_div, 1, 1.5e6},    // 3 MHz, then 1.5 MHz
        {50e6, auto_div, 2, 781250.0}, // 1.5625 MHz is not below the limit yet
        {24.8e6, auto_div, 1, 775000}, // exactly 1.55 MHz at /1 is not below it
        {48e6, 0, 0, 3e6},
        {16e6, 1, 1, 500000.0},
        {16e6, 2, 2, 250000.0},
    };
    for (const auto& c : cases) {
        // The high bits are preset to 1, so any change outside the divider field shows.
        Write_QM12_Reg(0xF35, 0xFC);
        set_xtal_frequency(c.xtal);
        set_adcclkdiv(c.choice);
        set_adc_frequency();
        EXPECT_EQ(reg(0xF35), 0xFC | c.code) << c.xtal << " " << c.choice;
        EXPECT_EQ(get_adc_frequency(), c.f_adc) << c.xtal << " " << c.choice;
    }
}

TEST_F(RxFrontEnd, DividerCodeThreeHasNoRate) {
    Write_QM12_Mask(0xF35, 3, 0x03);
    EXPECT_EQ(get_adc_frequency(), 0.0);
}

// The code steps up by one, and the call returns 1, only when the choice is automatic and the code
// is below 2. Otherwise the call returns 0 and leaves the code as it was.
TEST_F(RxFrontEnd, ReduceOnlyAutomaticAndBelowCodeTwo) {
    const struct {
        int choice;
        uint8_t code_before;
        int result;
        uint8_t code_after;
    } cases[] = {
        {auto_div, 0, 1, 1}, {auto_div, 1, 1, 2}, {auto_div, 2, 0, 2}, {0, 0, 0, 0}, {1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        set_adcclkdiv(c.choice);
        Write_QM12_Mask(0xF35, c.code_before, 0x03);
        EXPECT_EQ(reduce_adc_frequency(), c.result) << c.choice << " " << int(c.code_before);
        EXPECT_EQ(divider(), c.code_after) << c.choice << " " << int(c.code_before);
    }
}

// Only indices 0..3 have a factor; any other index gives 0.0.
TEST(RxFrontEndTables, Filter3dBBandwidths) {
    EXPECT_EQ(get_filter_3dB_bandwidth(0), 0.121399);
    EXPECT_EQ(get_filter_3dB_bandwidth(3), 0.221497);
    EXPECT_EQ(get_filter_3dB_bandwidth(4), 0.0);
    EXPECT_EQ(get_filter_3dB_bandwidth(1000), 0.0);
}

struct DecimationCase {
    double xtal;
    int choice;
    double bw;
    uint8_t code, dec, filter;
};

class Decimation : public RxFrontEnd, public ::testing::WithParamInterface<DecimationCase> {};

// The filter field lands identically in sets 0, 1 and 3. For example, floor(0.221497 * 1 MHz /
// 16.5 kHz) = floor(13.42) = 13.
TEST_P(Decimation, DividerDecimationAndFilter) {
    const DecimationCase& c = GetParam();
    set_xtal_frequency(c.xtal);
    set_adcclkdiv(c.choice);
    EXPECT_EQ(decimation_setup(c.bw), c.dec);
    EXPECT_EQ(divider(), c.code);
    EXPECT_EQ(decimation(), c.dec);
    EXPECT_EQ(filter(), c.filter);
    EXPECT_EQ(reg(0x136) >> 6, c.filter);
    EXPECT_EQ(reg(0x156) >> 6, c.filter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decimation,
    ::testing::Values(
        // 955.9 Hz > 500 Hz at 1 MHz: the divider goes to /2; 221 clamps to 127.
        DecimationCase{16e6, auto_div, 500.0, 1, 127, 1},
        DecimationCase{16e6, auto_div, 16500.0, 0, 13, 3},
        DecimationCase{16e6, auto_div, 22000.0, 0, 10, 3},
        DecimationCase{16e6, auto_div, 27500.0, 0, 8, 3},
        DecimationCase{16e6, auto_div, 60000.0, 0, 3, 2},
        DecimationCase{16e6, auto_div, 150000.0, 0, 1, 2},
        // Decimation 0 clamps to 1, and no filter reaches 1 MHz: the widest one.
        DecimationCase{16e6, auto_div, 1e6, 0, 1, 3},
        // No bandwidth: largest decimation, the ADC rate lowered as far as it goes.
        DecimationCase{16e6, auto_div, 0.0, 2, 127, 0},
        DecimationCase{16e6, auto_div, -1000.0, 2, 127, 0},
        // A fixed divider stays, however narrow the bandwidth.
        DecimationCase{16e6, 0, 500.0, 0, 127, 0}, DecimationCase{48e6, 1, 100.0, 1, 127, 0}));

// A narrow bandwidth raises the automatic divider, and a later wider one must bring it back to
// code 0.
TEST_F(RxFrontEnd, AutomaticDividerIsRecomputedEachTime) {
    decimation_setup(500.0);
    ASSERT_EQ(divider(), 1);
    decimation_setup(16500.0);
    EXPECT_EQ(divider(), 0);
    EXPECT_EQ(decimation(), 13);
}

// All other bits are preset, so the test sees that only bits 0..6 of 0x102, bits 6..7 of 0x126 and
// the divider bits change, and that set 2 is not written.
TEST_F(RxFrontEnd, DecimationWritesOnlyItsFields) {
    qm7310_regs[0x102].value = 0x80;
    qm7310_regs[0x126].value = 0x3F;
    qm7310_regs[0xF35].value = 0xFC;
    const uint8_t set2 = reg(0x146);
    decimation_setup(16500.0);
    EXPECT_EQ(reg(0x102), 0x80 | 13);
    EXPECT_EQ(written(0x102), 0x7F);
    EXPECT_EQ(reg(0x126), 0xC0 | 0x3F);
    EXPECT_EQ(written(0x126), 0xC0);
    EXPECT_EQ(reg(0xF35), 0xFC);
    EXPECT_EQ(written(0xF35), 0x03);
    EXPECT_EQ(reg(0x146), set2);
    EXPECT_EQ(written(0x146), 0);
}

// The IF word is fif * 65536 / ADC rate, rounded, so 100 kHz at 1 MHz gives 6553.6 and then 6554.
// 0x189 is written fully to 0xFF, and 0x12F, 0x13F and 0x15F are written fully to 0.
TEST_F(RxFrontEnd, IfWord) {
    const struct {
        double fif;
        uint16_t word;
    } cases[] = {
        {100000.0, 6554},   // 6553.6
        {7.62939453125, 1}, // exactly 0.5 rounds up
        {0.0, 0},
    };
    for (const auto& c : cases) {
        // 16.5 kHz leaves the divider at code 0, so the ADC rate is 1 MHz in every case.
        decimation_setup(16500.0); // 1 MHz
        state_set_fif(c.fif);
        Write_QM12_Reg(0x189, 0x88);
        set_ifreg();
        EXPECT_EQ(word(0x100, 2), c.word) << c.fif;
        EXPECT_EQ(reg(0x189), 0xFF);
        for (uint16_t r : {0x12F, 0x13F, 0x15F}) {
            EXPECT_EQ(reg(r), 0) << std::hex << r;
            EXPECT_EQ(written(r), 0xFF) << std::hex << r;
        }
    }
}

// With divider code 3 there is no ADC rate, and the word must come out 0.
TEST_F(RxFrontEnd, IfWordWithoutAdcRateIsZero) {
    state_set_fif(100000.0);
    Write_QM12_Mask(0xF35, 3, 0x03); // as a state file may leave it
    set_ifreg();
    EXPECT_EQ(word(0x100, 2), 0);
}

// Decimations 0 and 1 share the largest shift.
TEST(RxFrontEndTables, CicShift) {
    const struct {
        unsigned dec;
        uint8_t shift;
    } cases[] = {{0, 28}, {1, 28}, {2, 26}, {8, 18}, {13, 15}, {16, 14}, {64, 6}, {127, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(cic_shift(c.dec), c.shift) << c.dec;
}

// Slower corners give larger exponents. min acts as a floor: 100 kHz gives 1 with min -5 but 3
// with min 3, and a min above 14 gives 14. A zero corner gives 14, and a zero rate gives min.
TEST(RxFrontEndTables, AgcExponent) {
    const struct {
        double f;
        int min;
        double fs;
        uint8_t e;
    } cases[] = {
        {100000, 3, 1e6, 3}, {10000, 3, 1e6, 4}, {2400, 3, 1e6, 7},
        {1000, 3, 1e6, 8},   {100, 3, 1e6, 11},  {100000, -5, 1e6, 1}, // min below 0
        {100, 20, 1e6, 14},                                            // min above 14
        {0, 3, 1e6, 14},                                               // no corner: slowest
        {1000, 3, 0.0, 3},                                             // no sample rate
    };
    for (const auto& c : cases)
        EXPECT_EQ(agc_value(c.f, c.min, c.fs), c.e) << c.f << " " << c.min << " " << c.fs;
}

TEST(RxFrontEndTables, PseudoFloatTruncates) {
    const struct {
        unsigned v;
        uint8_t code;
    } cases[] = {{0, 0x00},       {15, 0xF0},      {16, 0x81},   {31, 0xF1},
                 {32, 0x82},      {100, 0xC3},     {1000, 0xF6}, {4096, 0x89},
                 {0x7FFFF, 0xFF}, {0x80000, 0xFF}, {~0u, 0xFF}};
    for (const auto& c : cases)
        EXPECT_EQ(cfgreg_int_to_log(c.v), c.code) << c.v;
}

// A decimation of 0 gives 0, whatever the shift.
TEST(RxFrontEndTables, AgcReferenceWithCicShift) {
    const struct {
        unsigned dec;
        int ref;
    } cases[] = {{1, 137}, {2, 125}, {3, 123}, {13, 126}, {100, 122}, {127, 126}};
    for (const auto& c : cases)
        EXPECT_EQ(get_agcref(c.dec, cic_shift(c.dec)), c.ref) << c.dec;
    EXPECT_EQ(get_agcref(0, 0), 0);
    EXPECT_EQ(get_agcref(0, 28), 0);
}

// Both loops give 0 for k of 0, 1 and 31 and for a zero sample rate; between those, the bandwidth
// falls as k grows.
TEST(RxFrontEndTables, TrackingLoopBandwidths) {
    const struct {
        unsigned k;
        double rf, freq; // at fs 62.5 kHz, fx 16 MHz
    } cases[] = {
        {0, 0.0, 0.0}, // c = 3
        {1, 0.0, 0.0}, // a = 1 in the RF loop
        {2, 7189.17, 7189.17}, {5, 642.20, 642.20}, {6, 315.84, 315.84}, {31, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(get_trkrffrequency_bandwidth(c.k, 62500, 16e6), c.rf, 0.01) << c.k;
        EXPECT_NEAR(get_trkfrequency_bandwidth_1(c.k, 62500), c.freq, 0.01) << c.k;
    }
    EXPECT_EQ(get_trkrffrequency_bandwidth(3, 0.0, 16e6), 0.0);
    EXPECT_EQ(get_trkfrequency_bandwidth_1(3, 0.0), 0.0);
}

} // namespace
