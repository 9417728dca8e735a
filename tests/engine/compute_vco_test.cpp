#include "engine/compute_vco.h"

#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"

#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int reg_iref = 0xF0D;

// Fresh panels.
class VcoTest : public testsupport::PanelFixture {
  protected:
    // Carrier and reference beyond the ranges that the panel enforces outside the extended
    // mode.
    static void lift_ranges() {
        SetCtrlAttribute(PhyPnlNum, PHY_FREQ, ATTR_CHECK_RANGE, 0);
        SetCtrlAttribute(PhyPnlNum, PHY_FXTAL, ATTR_CHECK_RANGE, 0);
    }
    // A calibration whose borders are those of the internal VCO at IREF 3, with the VCOI line
    // of range 10 at IREF 3 (a = a(10), b = b(10)).
    static vcocalib iref3_like_calibration() {
        vcocalib c{};
        c.minfreq = 800e6;
        c.maxfreq = 1000e6;
        for (int i = 0; i < 3; ++i)
            c.rangeborderpoly[i] = vco1_rangeborder_poly[3][i];
        c.vcoipoly[10][0] = polyevalint(vco1_vcoi_poly[3][0], 6, 10);
        c.vcoipoly[10][1] = polyevalint(vco1_vcoi_poly[3][1], 6, 10);
        return c;
    }
};

// B(9) and B(10) of IREF 3: 876,513,345 Hz and 858,857,500 Hz; B(14) 799,915,020 Hz;
// B(0) 1,087,980,000 Hz.
TEST_F(VcoTest, InternalVcoRangeAndCurrentStartValues) {
    const struct {
        double f;
        int rfdiv;
        unsigned iref;
        uint8_t rng;
        uint8_t vcoi;
    } cases[] = {
        {868.3e6, 0, 3, 10, 0x99},     // worked example: v = 24.787
        {434.15e6, 1, 3, 10, 0x99},    // searched at 868.3 MHz
        {876513345.0, 0, 3, 10, 0x98}, // exactly B(9): r = 9 qualifies
        {876513346.0, 0, 3, 9, 0x99},  // just above B(9)
        {799915020.0, 0, 3, 15, 0x9B}, // exactly B(14)
        {1.2e9, 0, 3, 0, 0x8D},        // above B(0)
        {5e8, 0, 3, 15, 0xBF},         // v = 76.2, clamped to 63
        {5e8, 0, 0, 15, 0x80},         // v = -12.6, clamped to 0
        {868.3e6, 0, 7, 8, 0x8B},      {868.3e6, 0, 1, 10, 0xA2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz, rfdiv " << c.rfdiv << ", iref " << c.iref);
        EXPECT_EQ(compute_vco1_rng_startval(c.f, c.rfdiv, c.iref), c.rng);
        EXPECT_EQ(compute_vco1_vcoi_startval(c.f, c.rfdiv, c.iref), c.vcoi);
    }
}

TEST_F(VcoTest, PolynomialsUseRunningPowers) {
    const double c[] = {1.0, 2.0, 3.0};
    EXPECT_EQ(polyeval(c, 3, 0.5), 2.75);
    EXPECT_EQ(polyeval(c, 0, 0.5), 0.0);
    EXPECT_EQ(polyevalint(c, 3, -2), 9.0);
    // The integer power wraps at 32 bits: 65536^2 is 0.
    const double square[] = {0.0, 0.0, 1.0};
    EXPECT_EQ(polyevalint(square, 3, 65536), 0.0);
}

TEST_F(VcoTest, ExternalInductorVcoFollowsTheStoredCalibration) {
    vcocalib_stored = vcocalib{};
    vcocalib_stored.minfreq = 800e6;
    vcocalib_stored.maxfreq = 900e6;
    vcocalib_stored.vcoipoly[10][0] = 20.0; // lines without borders count for nothing
    EXPECT_EQ(compute_vco2_rng_startval(868.3e6, 0), 0xFF);
    EXPECT_EQ(compute_vco2_vcoi_startval(868.3e6, 0), 0);

    vcocalib_stored = iref3_like_calibration();
    EXPECT_EQ(compute_vco2_rng_startval(868.3e6, 0), 10);
    EXPECT_EQ(compute_vco2_vcoi_startval(868.3e6, 0), 0x99);
    EXPECT_EQ(compute_vco2_rng_startval(434.15e6, 1), 10);
    EXPECT_EQ(compute_vco2_vcoi_startval(434.15e6, 1), 0x99);
    // Range 9 has no line.
    EXPECT_EQ(compute_vco2_rng_startval(880e6, 0), 9);
    EXPECT_EQ(compute_vco2_vcoi_startval(880e6, 0), 0);
}

TEST_F(VcoTest, StartValuesFollowTheVcoMode) {
    vcocalib_stored = iref3_like_calibration();
    const struct {
        int vcomode;
        unsigned iref;
        uint8_t rng;
        uint8_t vcoi;
    } cases[] = {
        {0, 3, 10, 0x99},
        {0, 7, 8, 0x8B},
        {1, 7, 10, 0x99}, // the calibration, whatever IREF
        {2, 3, 0xFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "VCO mode " << c.vcomode << ", iref " << c.iref);
        set_vcomode(c.vcomode);
        EXPECT_EQ(compute_rng_startval(868.3e6, 0, c.iref), c.rng);
        EXPECT_EQ(compute_vcoi_startval(868.3e6, 0, c.iref), c.vcoi);
    }
}

TEST_F(VcoTest, IrefIsTheLowBitsOfTheEffectiveRegisterValue) {
    qm7310_regs[reg_iref].value = 0xFB;
    qm7310_regs[reg_iref].usexpertvalue = 0;
    EXPECT_EQ(get_iref(), 3u);
    qm7310_regs[reg_iref].xpertvalue = 0x0D;
    qm7310_regs[reg_iref].usexpertvalue = 1;
    EXPECT_EQ(get_iref(), 5u);
}

TEST_F(VcoTest, PanelEstimate) {
    qm7310_regs[reg_iref].value = 3;
    qm7310_regs[reg_iref].usexpertvalue = 0;
    const struct {
        int vcomode;
        double f;
        int rfdiv;
        int vcoi;
    } cases[] = {
        {0, 868.3e6, 0, 25},                                           // E[10] + 7
        {0, 434.15e6, 1, 25}, {0, 1000e6, 0, 20},                      // range 4: E[4] + 7
        {1, 169e6, 0, 10},    {1, 433e6, 0, 42},  {1, 216.5e6, 1, 42}, // the VCO runs at 433 MHz
        {2, 868.3e6, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "VCO mode " << c.vcomode << ", " << c.f << " Hz");
        set_vcoi(50);
        set_vcomode(c.vcomode);
        set_freq(c.f);
        set_rfdiv(c.rfdiv);
        set_vcoi_estimate();
        EXPECT_EQ(get_vcoi(), c.vcoi);
    }
}

TEST_F(VcoTest, PanelEstimateLeavesAManualVcoiAlone) {
    set_vcoi(50);
    set_manual_vcoi(1);
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), 50);
}

// Only a state file could bring a VCO mode that the ring does not list; the estimate then
// shows no current, as for the external VCO.
TEST_F(VcoTest, PanelEstimateWithAnUnknownVcoModeShowsZero) {
    ASSERT_EQ(InsertListItem(PincfgPnlNum, PINCFG_VCO, -1, "unknown", 3), 0);
    set_vcomode(3);
    ASSERT_EQ(get_vcomode(), 3);
    set_vcoi(50);
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), 0);
    EXPECT_EQ(compute_rng_startval(868.3e6, 0, 3), 0xFF);
    EXPECT_EQ(compute_vcoi_startval(868.3e6, 0, 3), 0);
}

TEST_F(VcoTest, PanelEstimateSurvivesAnAbsurdCarrier) {
    lift_ranges();
    set_vcomode(1);
    set_freq(1e300);
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), std::numeric_limits<int>::max());
    set_freq(std::nan(""));
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), 0);
}

TEST_F(VcoTest, RangingClock) {
    lift_ranges();
    const struct {
        double fxtal;
        uint8_t code;
    } cases[] = {
        {48e6, 5},  // log2(4800) - 8 = 4.23
        {16e6, 3},  // 2.64 rounded up
        {8e6, 3},   // 1.64 -> 2, clamped up
        {20e6, 3},  // 2.97
        {21e6, 4},  // 3.04
        {1e9, 7},   // 8.6 -> 9, clamped down
        {0.0, 3},   // no reference: log of 0
        {-16e6, 3}, // log of a negative number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fxtal << " Hz");
        set_xtal_frequency(c.fxtal);
        EXPECT_EQ(compute_pllrngclk(), c.code);
    }
}

TEST_F(VcoTest, ReferenceDividers) {
    lift_ranges();
    const struct {
        double fxtal;
        double f;
        int rfdiv;
        int vcomode;
        uint8_t rx;
        uint8_t tx;
    } cases[] = {
        {48e6, 433e6, 1, 0, 1, 0},                              // N = 18: the 33 MHz rule
        {16e6, 433e6, 1, 0, 0, 0},                              // reference below 33 MHz
        {33e6, 433e6, 1, 0, 1, 0},                              // at the corner frequency
        {48e6, 433e6, 1, 1, 0, 0},                              // not the internal VCO
        {48e6, 868.3e6, 0, 0, 0, 0}, {50e6, 200e6, 0, 0, 0, 0}, // N = 4
        {50e6, 150e6, 0, 0, 1, 1},                              // N = 3
        {50e6, 100e6, 0, 0, 1, 1},                              // N = 2
        {50e6, 90e6, 0, 0, 2, 2},                               // N = 1.8
        {50e6, 50e6, 0, 0, 2, 2},                               // N = 1
        {50e6, 40e6, 0, 0, 3, 3},                               // N = 0.8
        {0.0, 868.3e6, 0, 0, 0, 0},                             // no reference: no ratio
        {0.0, 433e6, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fxtal << " Hz reference, " << c.f << " Hz, rfdiv "
                                        << c.rfdiv << ", VCO mode " << c.vcomode);
        set_xtal_frequency(c.fxtal);
        set_freq(c.f);
        set_rfdiv(c.rfdiv);
        set_vcomode(c.vcomode);
        EXPECT_EQ(get_refdiv_rx(), c.rx);
        EXPECT_EQ(get_refdiv_tx(), c.tx);
    }
}

} // namespace
