/*
 * Checks set_tx through the words it leaves in the register image: the 24-bit deviation at 0x161,
 * the 24-bit rate at 0x165, and the 16-bit AFSK space and mark tones at 0x1110 and 0x1112.
 * Transmitter reads these words back and tells whether each byte was fully written or untouched,
 * so a zero write differs from no write. Further tests cover clamping, raw mode, the shaping
 * fields each modulation selects, and a zero crystal.
 */
#include "engine/qm7310_plain_tx.h"

#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Transmitter : public testsupport::RadioFixture {
  protected:
    static uint32_t deviation() { return word(0x161, 3); }
    static uint32_t rate() { return word(0x165, 3); }
    static uint32_t space() { return word(0x1110, 2); }
    static uint32_t mark() { return word(0x1112, 2); }
    // True only if each of the n bytes from `from` had all eight bits written.
    static bool whole_bytes_written(uint16_t from, int n) {
        for (int i = 0; i < n; ++i)
            if (written(static_cast<uint16_t>(from + i)) != 0xFF) return false;
        return true;
    }
    static bool untouched(uint16_t from, int n) {
        for (int i = 0; i < n; ++i)
            if (written(static_cast<uint16_t>(from + i)) != 0) return false;
        return true;
    }
};

struct WordCase {
    const char* name;
    int modulation;
    double dev, br;
    double freq; // carrier, Hz: fixes the reference divider of the tones
    uint32_t deviation, rate, space, mark;
};

class TransmitWords : public Transmitter, public ::testing::WithParamInterface<WordCase> {};

// The carrier range check is off, so set_freq accepts a carrier below the crystal.
TEST_P(TransmitWords, At16MHz) {
    const WordCase& c = GetParam();
    SetCtrlAttribute(PhyPnlNum, PHY_FREQ, ATTR_CHECK_RANGE, 0);
    set_freq(c.freq);
    set_tx(c.dev, c.br, c.modulation, 1200.0, 2200.0);
    EXPECT_EQ(deviation(), c.deviation);
    EXPECT_TRUE(whole_bytes_written(0x161, 3));
    EXPECT_EQ(rate(), c.rate);
    if (c.modulation == MOD_AFSK) {
        EXPECT_EQ(space(), c.space);
        EXPECT_EQ(mark(), c.mark);
        EXPECT_TRUE(whole_bytes_written(0x1110, 4));
    } else {
        EXPECT_TRUE(untouched(0x1110, 4));
    }
}

// Deviation and rate scale by 2^23 / 16 MHz and are rounded, so 20 kHz gives 10485.76 and then
// 10486. 250 kHz clamps to 200 kHz, which gives 104858.
INSTANTIATE_TEST_SUITE_P(
    Examples, TransmitWords,
    ::testing::Values(
        WordCase{"Fsk", MOD_FSK, 20000, 10000, 868.3e6, 10486, 10486, 0, 0},
        WordCase{"Gfsk", MOD_GFSK_BT03, 20000, 10000, 868.3e6, 10486, 10486, 0, 0},
        WordCase{"AfskRefdiv0", MOD_AFSK, 20000, 10000, 868.3e6, 9005, 10486, 20, 36},
        // Carrier below the crystal: reference divider code 3.
        WordCase{"AfskRefdiv3", MOD_AFSK, 20000, 10000, 10e6, 9005, 10486, 157, 288},
        // Clamps: dev to 0 .. 200 kHz, br to 100 .. 200000.
        WordCase{"DevAboveRange", MOD_FSK, 250000, 10000, 868.3e6, 104858, 10486, 0, 0},
        WordCase{"NegativeDev", MOD_FSK, -5, 10000, 868.3e6, 0, 10486, 0, 0},
        WordCase{"RateBelowRange", MOD_FSK, 20000, 50, 868.3e6, 10486, 105, 0, 0},
        WordCase{"RateAboveRange", MOD_FSK, 20000, 1e6, 868.3e6, 10486, 209715, 0, 0}),
    [](const auto& info) { return info.param.name; });

// Raw mode stores 20 kHz * 2^24 / 16 MHz = 20971.52, rounded to 20972. It leaves the rate bytes
// unwritten and writes zero tone words.
TEST_F(Transmitter, RawModeDoublesDeviationAndKeepsRate) {
    const uint32_t rate_reset = rate();
    set_tx(20000, 10000, MOD_RAW, 1200.0, 2200.0);
    EXPECT_EQ(deviation(), 20972u); // 0x51EC
    EXPECT_EQ(rate(), rate_reset);
    EXPECT_TRUE(untouched(0x165, 3));
    EXPECT_EQ(space(), 0u);
    EXPECT_EQ(mark(), 0u);
    EXPECT_TRUE(whole_bytes_written(0x1110, 4));
}

struct ShapingCase {
    int modulation;
    uint8_t code, bit2;
    int shaping; // -1: 0x160 not written
};

class Shaping : public Transmitter, public ::testing::WithParamInterface<ShapingCase> {};

// Each field starts as the complement of its expected value, with the other bits set. A missed
// write, or a write outside bits 0..4 of 0x010, bit 2 of 0x164 or bits 0..1 of 0x160, therefore
// fails.
TEST_P(Shaping, OnlyTheirBitsChange) {
    const ShapingCase& c = GetParam();
    qm7310_regs[0x010].value = 0xE0 | static_cast<uint8_t>(~c.code & 0x1F);
    qm7310_regs[0x164].value = static_cast<uint8_t>(~c.bit2 & 0x04) | 0xFB;
    qm7310_regs[0x160].value = 0xFC | static_cast<uint8_t>(~c.shaping & 0x03);
    set_tx(20000, 10000, c.modulation, 1200.0, 2200.0);
    EXPECT_EQ(reg(0x010), 0xE0 | c.code);
    EXPECT_EQ(written(0x010), 0x1F);
    EXPECT_EQ(reg(0x164), 0xFB | c.bit2);
    EXPECT_EQ(written(0x164), 0x04);
    if (c.shaping < 0) {
        EXPECT_EQ(written(0x160), 0);
    } else {
        EXPECT_EQ(reg(0x160), 0xFC | c.shaping);
        EXPECT_EQ(written(0x160), 0x03);
    }
}

// Modulation -1 is included as well. A shaping of -1 marks the modulations that leave 0x160
// unwritten.
INSTANTIATE_TEST_SUITE_P(Modulations, Shaping,
                         ::testing::Values(ShapingCase{-1, 0, 0, -1}, ShapingCase{0, 0, 0, -1},
                                           ShapingCase{1, 1, 0, -1}, ShapingCase{2, 0, 4, -1},
                                           ShapingCase{3, 1, 4, -1}, ShapingCase{4, 4, 4, -1},
                                           ShapingCase{5, 4, 4, -1}, ShapingCase{6, 6, 4, 0},
                                           ShapingCase{7, 7, 4, 0}, ShapingCase{8, 8, 4, 0},
                                           ShapingCase{9, 8, 4, 2}, ShapingCase{10, 8, 4, 3},
                                           ShapingCase{11, 9, 4, 0}, ShapingCase{12, 10, 4, 0},
                                           ShapingCase{13, 2, 4, -1}, ShapingCase{14, 11, 4, -1},
                                           ShapingCase{15, 11, 4, -1}));

// The crystal range check is off, so 0.0 is accepted, and every word then comes out 0.
TEST_F(Transmitter, NoCrystalFrequencyGivesZeroWords) {
    SetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_CHECK_RANGE, 0);
    set_xtal_frequency(0.0);
    set_tx(20000, 10000, MOD_AFSK, 1200.0, 2200.0);
    EXPECT_EQ(deviation(), 0u);
    EXPECT_EQ(rate(), 0u);
    EXPECT_EQ(space(), 0u);
    EXPECT_EQ(mark(), 0u);
}

} // namespace
