#include "engine/compute_defaults.h"

#include "engine/compute_timing.h"
#include "engine/panel_hooks.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"

#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

int check_phy_calls = 0;
int xtalcap_pf_calls = 0;

// Fresh panels, with counting hooks for the panel refreshes. Without an outer AFC range the AFC
// settling time is 0, so the minimum preamble is 10 bits before FEC, 4-FSK, Manchester and the
// scrambler.
class DefaultsTest : public testsupport::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        check_phy_calls = 0;
        xtalcap_pf_calls = 0;
        panel_hooks.check_phy = [] { ++check_phy_calls; };
        panel_hooks.compute_xtalcap_pf = [] { ++xtalcap_pf_calls; };
        state_set_maxafc_outer(0.0);
    }
    // Lists the modulation codes that only the extended mode or no panel offers.
    static void offer_all_modulations() {
        for (int code : {1, 3, 4, 5, 6, 7, 12, 13, 14})
            ASSERT_EQ(InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "code", code), 0);
    }
};

TEST_F(DefaultsTest, LoopFilterAndChargePumpCodes) {
    ASSERT_EQ(InsertListItem(PincfgPnlNum, PINCFG_VCO, -1, "unknown", 3), 0);
    const struct {
        int vcomode;
        int rfdiv;
        double fxtal;
        double chbw;
        int lf;
        int cpi_tx, cpi_rx, flt_tx, flt_rx;
    } cases[] = {
        {0, 0, 48e6, 25000, 0, 18, 8, 7, 7}, // 25 kHz is narrow
        {0, 0, 48e6, 50000, 0, 2, 8, 9, 7},
        {0, 0, 48e6, 150000, 0, 2, 8, 9, 7}, // receive limit 150 kHz in the high band
        {0, 0, 48e6, 200000, 0, 2, 1, 9, 9},
        {0, 1, 48e6, 25000, 0, 16, 16, 11, 11},
        {0, 1, 48e6, 140000, 0, 2, 16, 9, 11}, // 140 kHz is narrow
        {0, 1, 48e6, 150000, 0, 2, 1, 9, 9},
        {1, 0, 48e6, 25000, 0, 32, 32, 11, 11},
        {1, 0, 30e6, 25000, 0, 32, 32, 11, 11}, // 30 MHz is a fast reference
        {1, 0, 29.9e6, 25000, 0, 16, 16, 10, 10},
        {1, 0, 16e6, 50000, 0, 2, 16, 9, 10},
        {1, 0, 16e6, 200000, 0, 2, 1, 9, 9},
        {2, 0, 48e6, 25000, 0, 1, 1, 1, 1},
        {3, 0, 48e6, 25000, 0, 1, 1, 1, 1},
        {0, 0, 48e6, 25000, 1, 18, 8, 4, 4}, // external loop filter
        {2, 0, 48e6, 25000, 1, 1, 1, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "VCO mode " << c.vcomode << ", rfdiv " << c.rfdiv << ", " << c.fxtal
                     << " Hz reference, " << c.chbw << " Hz spacing, lf " << c.lf);
        set_vcomode(c.vcomode);
        set_rfdiv(c.rfdiv);
        set_xtal_frequency(c.fxtal);
        set_chbw(c.chbw);
        set_lf(c.lf);
        set_default_cpi();
        set_default_filt();
        EXPECT_EQ(get_cpi_tx(), c.cpi_tx);
        EXPECT_EQ(get_cpi_rx(), c.cpi_rx);
        EXPECT_EQ(get_filt_tx(), c.flt_tx);
        EXPECT_EQ(get_filt_rx(), c.flt_rx);
    }
}

TEST_F(DefaultsTest, SynthesizerPredicates) {
    const struct {
        int vcomode;
        int rfdiv;
        int vco1, vco2, is868;
    } cases[] = {
        {0, 0, 1, 0, 1},
        {0, 1, 1, 0, 0},
        {1, 0, 0, 1, 0},
        {2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "VCO mode " << c.vcomode << ", rfdiv " << c.rfdiv);
        set_vcomode(c.vcomode);
        set_rfdiv(c.rfdiv);
        EXPECT_EQ(is_vco1(), c.vco1);
        EXPECT_EQ(is_vco2(), c.vco2);
        EXPECT_EQ(is_868(), c.is868);
    }
}

TEST_F(DefaultsTest, FrequencyPossible) {
    const struct {
        double f;
        int vcomode;
        int rfdiv;
        int possible;
    } cases[] = {
        {434e6, 0, 1, 1}, // 868 MHz at the VCO
        {434e6, 0, 0, 0},    {800e6, 0, 0, 1}, {1050e6, 0, 0, 1}, {799.9e6, 0, 0, 0},
        {1050.1e6, 0, 0, 0}, {169e6, 1, 0, 1}, {140e6, 1, 0, 1},  {525e6, 1, 0, 1},
        {525.1e6, 1, 0, 0},  {300e6, 1, 1, 0}, // 600 MHz at the VCO
        {1e3, 2, 0, 1},      {868e6, 3, 0, 0}, {868e6, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.f << " Hz, VCO mode " << c.vcomode << ", rfdiv " << c.rfdiv);
        EXPECT_EQ(frequency_possible(c.f, c.vcomode, c.rfdiv), c.possible);
    }
}

// Every case starts from bandwidth 1234 Hz, index 0.3 and deviation 5000 Hz, so that a value
// left alone shows. Every ASK and PSK code takes one symbol rate of bandwidth and no
// deviation; the inner-loop FSK and a code outside 0 to 14 keep their values.
TEST_F(DefaultsTest, OptimalDeviationAndBandwidth) {
    offer_all_modulations();
    ASSERT_EQ(InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "code 15", 15), 0);
    const struct {
        int modulation;
        double br;
        double modh, bw, halfdev;
    } cases[] = {
        {9, 50000, 2.0 / 3.0, 75000, 50000 / 3.0},
        {9, 100000, 0.5, 150000, 25000},
        {8, 1300, 5.0 / 6.0, 1950, 1300 * 5.0 / 12.0},
        {10, 60000, 2.0 / 3.0, 90000, 20000},
        {11, 9600, 2.0 / 3.0, 24000, 3200},
        {7, 10000, 0.5, 15000, 2500},
        {0, 10000, 0.0, 10000, 0.0},
        {1, 10000, 0.0, 10000, 0.0},
        {2, 10000, 0.0, 10000, 0.0},
        {3, 10000, 0.0, 10000, 0.0},
        {4, 10000, 0.0, 10000, 0.0},
        {5, 10000, 0.0, 10000, 0.0},
        {6, 10000, 0.3, 1234, 5000},   // nothing changes
        {15, 10000, 0.3, 1234, 5000},  // nothing changes
        {12, 10000, 0.0, 25000, 5000}, // the deviation is kept
        {13, 10000, 0.0, 25000, 0.0},
        {14, 10000, 0.0, 25000, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "modulation " << c.modulation << ", " << c.br << " symbols/s");
        set_modulation(c.modulation);
        set_br(c.br);
        set_bw(1234);
        set_modh(0.3);
        set_halfdev(5000);
        check_phy_calls = 0;
        set_optimal_dev_and_bw();
        EXPECT_DOUBLE_EQ(get_modh(), c.modh);
        EXPECT_DOUBLE_EQ(get_bw(), c.bw);
        EXPECT_NEAR(get_halfdev(), c.halfdev, 1e-9);
        EXPECT_EQ(check_phy_calls, 1);
    }
}

TEST_F(DefaultsTest, EmpiricalIndexAtTheSymbolRateLimits) {
    set_modulation(8);
    const struct {
        double br;
        double modh;
    } cases[] = {{1300, 5.0 / 6.0}, {1301, 2.0 / 3.0}, {60000, 2.0 / 3.0}, {60001, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.br << " symbols/s");
        set_br(c.br);
        EXPECT_EQ(get_empirical_optimal_modh(), c.modh);
    }
}

TEST_F(DefaultsTest, ModulationIndexFromTheDeviation) {
    set_br(50000);
    set_halfdev(12500);
    adjust_modh();
    EXPECT_DOUBLE_EQ(get_modh(), 0.5);
}

// A zero symbol rate (possible once the extended mode lifts the range) leaves the index.
TEST_F(DefaultsTest, ModulationIndexWithoutASymbolRateIsKept) {
    SetCtrlAttribute(PhyPnlNum, PHY_BR, ATTR_CHECK_RANGE, 0);
    set_br(0.0);
    set_halfdev(12500);
    set_modh(0.7);
    adjust_modh();
    EXPECT_EQ(get_modh(), 0.7);
}

TEST_F(DefaultsTest, DefaultPreamble) {
    const struct {
        unsigned encoding;
        int fec;
        int modulation;
        int unenc;
        uint8_t preamble_char;
        int appendbits;
        uint8_t appendpattern;
        int len; // from a minimum of: 10 bits, +56 FEC, x2 4-FSK, halved by Manchester when
                 // encoded, x2 (4-FSK) or +17 by the scrambler
    } cases[] = {
        {0, 0, 8, 1, 0xAA, 0, 0x00, 32},
        {0, 0, 11, 1, 0x88, 0, 0x00, 256},
        {ENC_MANCH, 0, 8, 0, 0x88, 4, 0xC0, 32},
        {ENC_SCRAM, 0, 8, 0, 0xAA, 4, 0xC0, 32},
        {ENC_MANCH | ENC_SCRAM, 0, 8, 0, 0x88, 4, 0xC0, 32},
        {0, 1, 8, 1, 0x7E, 0, 0x00, 72},                  // minimum 66
        {ENC_MANCH, 1, 8, 1, 0x7E, 4, 0xC0, 72},          // unencoded: Manchester does not halve
        {ENC_SCRAM, 1, 8, 1, 0x7E, 4, 0xC0, 88},          // minimum 83
        {0, 1, 11, 1, 0x7E, 0, 0x00, 256},                // minimum 132
        {ENC_SCRAM, 1, 11, 1, 0x7E, 4, 0xC0, 264},        // minimum 264
        {ENC_DIFF | ENC_INV, 0, 8, 1, 0xAA, 0, 0x00, 32}, // no bearing on the preamble
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << ", FEC " << c.fec
                                        << ", modulation " << c.modulation);
        set_encoding(c.encoding);
        set_phy_fec(c.fec);
        set_modulation(c.modulation);
        state_set_preamble_appendbits(9);
        state_set_preamble_appendpattern(0x55);
        set_default_preamble();
        EXPECT_EQ(state_get_preamble_unenc(), c.unenc);
        EXPECT_EQ(state_get_preamble_char(), c.preamble_char);
        EXPECT_EQ(state_get_preamble_appendbits(), c.appendbits);
        EXPECT_EQ(state_get_preamble_appendpattern(), c.appendpattern);
        EXPECT_EQ(state_get_preamble_len(), c.len);
    }
}

// A settling time that dwarfs every preamble saturates the minimum at INT_MAX; rounding it
// up to a multiple of 8 must not overflow, and the preamble is the longest multiple of 8 that
// its control (0 to 65535 bits) holds.
TEST_F(DefaultsTest, HugeMinimumPreambleStaysAMultipleOfEight) {
    SetCtrlAttribute(PhyPnlNum, PHY_BR, ATTR_CHECK_RANGE, 0);
    set_modulation(8);
    set_br(1e15);
    set_halfdev(1000);
    state_set_maxafc_outer(1e6);
    ASSERT_EQ(compute_min_preamble_len(), INT_MAX);
    adjust_prealen();
    EXPECT_EQ(state_get_preamble_len(), 65528);
}

TEST_F(DefaultsTest, WireBitRate) {
    const struct {
        int modulation;
        double br;
        unsigned encoding;
        int fec;
        double wire;
    } cases[] = {
        {11, 9600, 0, 0, 19200},
        {11, 9600, ENC_MANCH, 0, 9600},
        {8, 10000, 0, 0, 10000},
        {8, 10000, ENC_MANCH, 0, 5000},
        {8, 10000, 0, 1, 5000},
        {8, 10000, ENC_MANCH, 1, 5000}, // halved once
        {8, 10000, ENC_SCRAM | ENC_DIFF | ENC_INV, 0, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "modulation " << c.modulation << ", encoding "
                                        << c.encoding << ", FEC " << c.fec);
        set_modulation(c.modulation);
        set_br(c.br);
        set_encoding(c.encoding);
        set_phy_fec(c.fec);
        update_br_wire();
        EXPECT_DOUBLE_EQ(get_br_wire(), c.wire);
    }
}

TEST_F(DefaultsTest, CrystalLoadCapacitor) {
    const struct {
        int refosc;
        uint8_t xtalcap;
    } cases[] = {{0, 12}, {1, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "refosc " << c.refosc);
        set_xtalcap(99);
        xtalcap_pf_calls = 0;
        set_default_xtalcap(c.refosc);
        EXPECT_EQ(get_xtalcap(), c.xtalcap);
        EXPECT_EQ(xtalcap_pf_calls, 1);
    }
}

} // namespace
