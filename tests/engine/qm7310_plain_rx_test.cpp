/*
 * Drives the receive setup set_rx through a RadioFixture and checks the register image it leaves
 * behind. Receiver::run sets the panel modulation and rate before set_rx, because the gain
 * computations read them. The parameterised suites compare chosen registers with expected bytes
 * for worked examples and for raw mode. The fixed tests check input clamping, which registers each
 * modulation writes, and how register sets 1, 2 and 3, at offsets 0x10, 0x20 and 0x30, follow set
 * 0. InitRegisters(0) restores the reset image between runs within one test.
 */
#include "engine/qm7310_plain_rx.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_filter.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class Receiver : public testsupport::RadioFixture {
  protected:
    // Panel modulation and rate as the gain computations read them, then the computation.
    static void run(double bw, double br, int mod, double space = 1200, double mark = 2200) {
        modulation(mod);
        set_br(br);
        set_rx(bw, br, mod, space, mark);
    }
    // Snapshot of every register value in table order, so that two runs can be compared in full.
    static std::vector<uint8_t> values() {
        std::vector<uint8_t> v;
        for (const qm7310_reg& r : qm7310_regs)
            v.push_back(r.value);
        return v;
    }
};

struct Expect {
    uint16_t index;
    uint8_t value;
};

struct ExampleCase {
    const char* name;
    int modulation;
    double bw, br, space, mark;
    std::vector<Expect> expected;
};

class Examples : public Receiver, public ::testing::WithParamInterface<ExampleCase> {};

// Only the listed registers are checked, so unlisted ones may hold anything.
TEST_P(Examples, ReproduceRegisters) {
    const ExampleCase& c = GetParam();
    run(c.bw, c.br, c.modulation, c.space, c.mark);
    for (const Expect& e : c.expected)
        EXPECT_EQ(reg(e.index), e.value) << std::hex << "0x" << e.index;
}

INSTANTIATE_TEST_SUITE_P(
    At16MHz, Examples,
    ::testing::Values(
        ExampleCase{"Fsk",
                    MOD_FSK,
                    15000,
                    10000,
                    1200,
                    2200,
                    {{0x102, 13},   {0x126, 0xC3}, {0xF35, 0x00},  {0x120, 0xB4}, {0x10C, 0x00},
                     {0x10D, 0xA6}, {0x10E, 0xFF}, {0x10F, 0x5A},  {0x103, 0x00}, {0x104, 0x3D},
                     {0x105, 0x89}, {0x124, 0xF8}, {0x125, 0xF2},  {0x134, 0xF6}, {0x135, 0xF1},
                     {0x154, 0xF5}, {0x155, 0xF0}, {0x3006, 0xFA}, {0x010, 0x08}, {0x121, 0x84},
                     {0xF23, 0x84}, {0x12B, 0x06}, {0x150, 0xFF},  {0x115, 0x00}, {0x130, 0xB4}}},
        ExampleCase{"Ask",
                    MOD_ASK,
                    20000,
                    2000,
                    1200,
                    2200,
                    {{0x102, 10},
                     {0x120, 0xE7},
                     {0x103, 0x01},
                     {0x104, 0x90},
                     {0x105, 0x00},
                     {0x124, 0xCB},
                     {0x125, 0xC5},
                     {0x115, 0x03},
                     {0x126, 0xC0}, // low nibble 0 for ASK
                     {0x12B, 0xC2},
                     {0x13B, 0xC2},
                     {0x15B, 0xC8}}},
        ExampleCase{"Afsk",
                    MOD_AFSK,
                    25000,
                    1200,
                    1200,
                    2200,
                    {{0x102, 8},
                     {0x2110, 0x00},
                     {0x2111, 0x27},
                     {0x2112, 0x00},
                     {0x2113, 0x48},
                     {0x114, 12},
                     {0x10C, 0},
                     {0x10D, 0},
                     {0x10E, 0},
                     {0x10F, 0}}},
        // Receive tone words truncate: 42.6 and 68.8 give 42 and 68.
        ExampleCase{"AfskTonesTruncate",
                    MOD_AFSK,
                    25000,
                    1200,
                    1300,
                    2100,
                    {{0x2110, 0x00}, {0x2111, 0x2A}, {0x2112, 0x00}, {0x2113, 0x44}}},
        // log2(1 MHz / (2 * 100 kS/s * 8)) is negative: the detector code floors at 1.
        ExampleCase{"AfskDetectorFloor", MOD_AFSK, 25000, 100000, 1200, 2200, {{0x114, 1}}},
        // Below the symbol rate: ex = -0.1, so the window is -25 and +25.
        ExampleCase{"FskNegativeWindow",
                    MOD_FSK,
                    9000 / 1.1,
                    10000,
                    1200,
                    2200,
                    {{0x10C, 0xFF}, {0x10D, 0xE7}, {0x10E, 0x00}, {0x10F, 0x19}}},
        // Window from the modulation index 0.5: 288. T / 4 in 0x124 and 0x134 alike.
        ExampleCase{"FourFsk",
                    MOD_4FSK,
                    15000,
                    10000,
                    1200,
                    2200,
                    {{0x010, 0x09},
                     {0x10C, 0x01},
                     {0x10D, 0x20},
                     {0x10E, 0xFE},
                     {0x10F, 0xE0},
                     {0x124, 0xF6},
                     {0x134, 0xF6},
                     {0x12E, 0},
                     {0x13E, 0},
                     {0x15E, 0}}},
        // ASK whose first filter corner (8.8 kHz at 76.9 kHz) is already below the rate.
        ExampleCase{"AskFilterNone", MOD_ASK, 15000, 15000, 1200, 2200, {{0x115, 0x00}}},
        // ASK gains and AGC, no filter search.
        ExampleCase{"Mod13",
                    MOD_ASK_AGC,
                    20000,
                    2000,
                    1200,
                    2200,
                    {{0x010, 0x02},
                     {0x120, 0xE7},
                     {0x115, 0x00},
                     {0x12B, 0xC2},
                     {0x13B, 0xC2},
                     {0x15B, 0xC8}}}),
    [](const auto& info) { return info.param.name; });

// Each raw input must give exactly the register image of its clamped form. Bandwidth and rate are
// both held to 100 Hz .. 200 kHz.
TEST_F(Receiver, BandwidthAndRateAreClampedBeforeWidening) {
    const struct {
        double bw, br, bw_clamped, br_clamped;
    } cases[] = {{1e9, 10000, 200000, 10000},
                 {1, 10000, 100, 10000},
                 {20000, 50, 20000, 100},
                 {20000, 1e7, 20000, 200000}};
    modulation(MOD_FSK); // the gains read the panel's rate, which stays at its default
    for (const auto& c : cases) {
        set_rx(c.bw_clamped, c.br_clamped, MOD_FSK, 1200, 2200);
        // The image from the clamped inputs is taken first, then the registers are reset so that
        // the raw run starts from the same state.
        const std::vector<uint8_t> expected = values();
        InitRegisters(0);
        set_rx(c.bw, c.br, MOD_FSK, 1200, 2200);
        EXPECT_EQ(values(), expected) << c.bw << " " << c.br;
        // Reset again, so the next case's clamped run starts from the reset image.
        InitRegisters(0);
    }
    // 200 kHz works as 220 kHz: floor(0.221497 * 1 MHz / 220 kHz) = 1.
    run(200000, 10000, MOD_FSK);
    // Decimation is held in the low seven bits of 0x102, and the filter choice in the top two bits
    // of 0x126.
    EXPECT_EQ(reg(0x102) & 0x7F, 1);
    EXPECT_EQ(reg(0x126) >> 6, 3);
}

// The offset limit, with bit 23 forced on, spreads its bits 23 and 16..19 into bits 7 and 0..3 of
// 0x109 and its low 16 bits into the word at 0x10A. Gains a, b and d land in 0x127 to 0x12A, with
// d written twice.
TEST_F(Receiver, OffsetLimitAndGains) {
    run(15000, 10000, MOD_FSK);
    const uint32_t m = compute_MAXRFOFFSET() | 0x800000;
    EXPECT_EQ(written(0x109), 0x8F);
    EXPECT_EQ(reg(0x109) & 0x8F, (m >> 16) & 0x8F);
    EXPECT_EQ(word(0x10A, 2), m & 0xFFFF);
    EXPECT_EQ(reg(0x127), compute_freqgaina());
    EXPECT_EQ(reg(0x128), compute_freqgainb());
    EXPECT_EQ(reg(0x129), compute_freqgaind());
    EXPECT_EQ(reg(0x12A), compute_freqgaind());
    EXPECT_EQ(reg(0x126) & 0x0F, 3);
}

// Which registers each modulation writes: the deviation window, the AFSK detector, set 2.
TEST_F(Receiver, RegistersWrittenByModulation) {
    // Registers are reset for each modulation, so the written masks show only this run's writes.
    for (int mod = 0; mod <= MOD_RAW; ++mod) {
        InitRegisters(0);
        run(15000, 10000, mod);
        // The window registers are written only for modulation numbers from MOD_FSK through
        // MOD_AFSK.
        const bool window = mod >= MOD_FSK && mod <= MOD_AFSK;
        for (uint16_t r = 0x10C; r <= 0x10F; ++r)
            EXPECT_EQ(written(r), window ? 0xFF : 0) << mod << " " << std::hex << r;
        EXPECT_EQ(written(0x114), mod == MOD_AFSK || mod == MOD_RAW ? 0x1F : 0) << mod;
        EXPECT_EQ(written(0x115), 0x0F) << mod;
        // Only modulation 4 and MOD_PSK_SHAPED write 0xF5F, and they write it as 0xE1.
        EXPECT_EQ(written(0xF5F), mod == 4 || mod == MOD_PSK_SHAPED ? 0xFF : 0) << mod;
        if (mod == 4 || mod == MOD_PSK_SHAPED) {
            EXPECT_EQ(reg(0xF5F), 0xE1);
        }
        const bool afsk_words = mod == MOD_AFSK || mod == MOD_RAW;
        for (uint16_t r = 0x2110; r <= 0x2113; ++r)
            EXPECT_EQ(written(r), afsk_words ? 0xFF : 0) << mod << " " << std::hex << r;
        for (uint16_t r = 0x140; r <= 0x14F; ++r)
            EXPECT_EQ(written(r), mod == MOD_RAW ? 0xFF : 0) << mod << " " << std::hex << r;
        // Every modulation except raw writes 0x3006, while set 2 (0x140..0x14F) is written only in
        // raw mode.
        EXPECT_EQ(written(0x3006), mod == MOD_RAW ? 0 : 0xFF) << mod;
    }
}

// Set 1 (+0x10) copies set 0 except 0x124 and 0x125, and set 3 (+0x30) also differs at 0x120,
// 0x129 and 0x12A. The copies carry the computed 0xB4 rather than the expert 0x55.
TEST_F(Receiver, SetsOneAndThreeCopyComputedSetZero) {
    // An expert value of set 0 does not reach the copies; unwritten entries carry their reset.
    qm7310_regs[0x120].xpertvalue = 0x55;
    qm7310_regs[0x120].usexpertvalue = 1;
    const uint8_t reset_122 = qm7310_regs[0x122].resetvalue;
    run(15000, 10000, MOD_FSK);
    EXPECT_EQ(reg(0x130), reg(0x120));
    EXPECT_EQ(reg(0x130), 0xB4);
    EXPECT_EQ(reg(0x132), reset_122);
    EXPECT_EQ(reg(0x152), reset_122);
    for (uint16_t a = 0x120; a < 0x130; ++a) {
        if (a != 0x124 && a != 0x125) {
            EXPECT_EQ(reg(a + 0x10), reg(a)) << std::hex << a;
        }
        if (a != 0x120 && a != 0x124 && a != 0x125 && a != 0x129 && a != 0x12A) {
            EXPECT_EQ(reg(a + 0x30), reg(a)) << std::hex << a;
        }
    }
}

// Set 3's gain d is set 0's gain d plus a step that depends on the modulation: 4, 2 for 4FSK, 1
// for AFSK. The sum is clamped to val_MAXFREQGAIND and written to 0x159 and 0x15A. A step of 0, or
// a gain already at 31, leaves a plain copy.
TEST_F(Receiver, FreqGainDOfSetThree) {
    const struct {
        int mod, increment;
    } cases[] = {
        {0, 4},        {2, 4}, {MOD_FSK, 4}, {MOD_GFSK_BT03, 4}, {MOD_GFSK_BT05, 4}, {MOD_4FSK, 2},
        {MOD_AFSK, 1}, {1, 0}, {6, 0},       {MOD_ASK_AGC, 0}};
    for (const auto& c : cases) {
        InitRegisters(0);
        run(15000, 10000, c.mod);
        const int g = compute_freqgaind();
        if (c.increment == 0 || g == 31) {
            EXPECT_EQ(reg(0x159), reg(0x129)) << c.mod; // plain copy of set 0
        } else {
            EXPECT_EQ(reg(0x159), limit_int(g + c.increment, 0, val_MAXFREQGAIND)) << c.mod;
            EXPECT_EQ(reg(0x15A), reg(0x159)) << c.mod;
        }
    }
}

TEST_F(Receiver, FreqGainDOfSetThreeClampsAtMaximum) {
    // 16 MHz / 100 S/s: log2 gives k = 13 already, so +4 stays at the maximum.
    run(15000, 100, MOD_FSK);
    ASSERT_EQ(compute_freqgaind(), val_MAXFREQGAIND);
    EXPECT_EQ(reg(0x159), val_MAXFREQGAIND);
}

struct RawCase {
    const char* name;
    double bw;
    int choice;
    uint32_t rate;
    uint8_t rf_gain, freq_gain;
};

class RawMode : public Receiver, public ::testing::WithParamInterface<RawCase> {};

// The divider choice is set before set_rx, because decimation and loop rate follow it. 0x3006 is
// read first to show that raw mode leaves it alone.
TEST_P(RawMode, TrackingLoopsAndSets) {
    const RawCase& c = GetParam();
    set_adcclkdiv(c.choice);
    const uint8_t ref = reg(0x3006);
    run(c.bw, 10000, MOD_RAW);
    // This is the 24-bit loop-rate word. The gains in 0x12A and 0x128 follow from the loop
    // corners.
    EXPECT_EQ(word(0x103, 3), c.rate);
    EXPECT_EQ(reg(0x12A), c.rf_gain);
    EXPECT_EQ(reg(0x128), c.freq_gain);
    EXPECT_EQ(reg(0x124), 0);
    EXPECT_EQ(reg(0x125), 0);
    EXPECT_EQ(reg(0x010), 0x0B);
    EXPECT_EQ(reg(0x126) & 0x0F, 0x0F);
    EXPECT_EQ(reg(0x12E), 6);
    EXPECT_EQ(reg(0x114) & 0x1F, 0);
    EXPECT_EQ(reg(0x3006), ref);
    // In raw mode, sets 1, 2 and 3 each copy 0x121..0x12F of set 0, and set 1 also copies 0x120.
    // 0x140 and 0x150 end at 0xFF.
    for (uint16_t a = 0x121; a < 0x130; ++a)
        for (int n : {1, 2, 3})
            EXPECT_EQ(reg(a + 0x10 * n), reg(a)) << std::hex << a << " set " << n;
    EXPECT_EQ(reg(0x130), reg(0x120));
    EXPECT_EQ(reg(0x140), 0xFF);
    EXPECT_EQ(reg(0x150), 0xFF);
}

// Choice 3 lets the code pick the ADC divider, while choice 2 fixes it at /4.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawMode,
    ::testing::Values(
        // dec 4, r = 1, loop rate 125 kHz: corners nearest 400 Hz and 4 kHz.
        RawCase{"Dec4", 50000, 3, 0x1000, 6, 4}, RawCase{"Dec10", 20000, 3, 0x1000, 6, 3},
        // ADC /4 (250 kHz) and 110 kHz: r = 0, no loop rate. Gains keep their step values
        // (31 and 0x1F for this modulation) and the rate word is 0.
        RawCase{"NoLoopRate", 100000, 2, 0, 31, 0x1F}),
    [](const auto& info) { return info.param.name; });

} // namespace
