/*
 * Tests the engine's current estimates for the default radio setup and its variations. These cover
 * the receiver, synthesizer and reference currents, a decimation-filter share, a VCO-frequency
 * line and the transmit current from the output power. They also cover averages over the packet
 * period, the synchronous-receive average, the listen-before-talk limit and the mini-kit pin
 * pass-through. Every CurrentTest case starts from the SetUp defaults and changes only the
 * settings its row names, so each expected value can be traced from those defaults.
 */
#include "engine/compute_current.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_timing.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/radio_fixture.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Reference oscillator codes for set_refosc. At 48 MHz the rows below expect 1123 µA of reference
// current with XTAL and 640 µA with TCXO.
constexpr int XTAL = 0;
constexpr int TCXO = 1;
// Decimation 10 at 16 MHz and 15 at 48 MHz: no decimation-filter share.
constexpr double narrow_bw = 20000;

// Internal VCO, high band, crystal, 16 MHz, 868.3 MHz, a bandwidth without filter share.
class CurrentTest : public testsupport::RadioFixture {
  protected:
    // The base SetUp runs first, so the radio defaults below are laid over the fixture's fresh
    // state.
    void SetUp() override {
        testsupport::RadioFixture::SetUp();
        set_vcomode(0);
        set_rfdiv(0);
        set_refosc(XTAL);
        set_freq(868.3e6);
        set_bw(narrow_bw);
    }
    // Decimation the engine picks for the current bandwidth widened by excess_bandwidth. Tests use
    // it to prove which filter-share case applies before they compare currents.
    static unsigned decimation() { return decimation_setup(get_bw() * excess_bandwidth); }
    // v starts at 0, so a control that GetCtrlVal does not fill reads as 0.
    static double mainpnl(int control) {
        double v = 0;
        GetCtrlVal(MainPnlNum, control, &v);
        return v;
    }
};

// One row of the reference-class table: divider, reference frequency and oscillator, with the
// three expected currents.
struct ReferenceCase {
    int rfdiv;
    double xtal;
    int refosc;
    double rx, synth, refosc_current; // µA
};

class ReferenceClassTest : public CurrentTest,
                           public ::testing::WithParamInterface<ReferenceCase> {};

// Each row isolates one table entry. At 48 MHz, for example, the receiver draws 11170 µA with a
// crystal against 10720 µA with a TCXO, and the divider lowers it to 10960 and 10500 µA.
TEST_P(ReferenceClassTest, InternalVcoTables) {
    const ReferenceCase& c = GetParam();
    set_rfdiv(c.rfdiv);
    set_xtal_frequency(c.xtal);
    set_refosc(c.refosc);
    // Stops the case if the bandwidth brought the decimation below 7, where a filter share would
    // be added to the bare table value.
    ASSERT_GE(decimation(), 7u);
    EXPECT_DOUBLE_EQ(get_rx_current(), c.rx);
    EXPECT_DOUBLE_EQ(get_synthrx_current(), c.synth);
    EXPECT_DOUBLE_EQ(get_refosc_current(), c.refosc_current);
}

// A slow reference ignores the oscillator type.
INSTANTIATE_TEST_SUITE_P(Classes, ReferenceClassTest,
                         ::testing::Values(ReferenceCase{0, 16e6, XTAL, 9990, 4790, 324},
                                           ReferenceCase{0, 16e6, TCXO, 9990, 4790, 324},
                                           ReferenceCase{0, 48e6, TCXO, 10720, 5250, 640},
                                           ReferenceCase{0, 48e6, XTAL, 11170, 5930, 1123},
                                           ReferenceCase{1, 16e6, XTAL, 9730, 5470, 324},
                                           ReferenceCase{1, 48e6, TCXO, 10500, 5940, 640},
                                           ReferenceCase{1, 48e6, XTAL, 10960, 6620, 1123}));

// rx is the table value plus the filter share. For example, 16 MHz at 150 kHz decimates by 1 and
// adds 634 µA to 9990 µA.
struct DecimationCase {
    double xtal, bw;
    unsigned decimation;
    double rx; // µA
};

class DecimationShareTest : public CurrentTest,
                            public ::testing::WithParamInterface<DecimationCase> {};

TEST_P(DecimationShareTest, AddsTheFilterShare) {
    const DecimationCase& c = GetParam();
    set_xtal_frequency(c.xtal);
    set_bw(c.bw);
    // Pins the decimation first, so a change in decimation_setup fails here rather than showing up
    // as a wrong current.
    ASSERT_EQ(decimation(), c.decimation);
    EXPECT_DOUBLE_EQ(get_rx_current(), c.rx);
    // The share goes to the receive current only; the synthesizer keeps the bare crystal entry,
    // 5930 µA above 30 MHz and 4790 µA below.
    EXPECT_DOUBLE_EQ(get_synthrx_current(), c.xtal > 30e6 ? 5930 : 4790);
}

INSTANTIATE_TEST_SUITE_P(Decimations, DecimationShareTest,
                         ::testing::Values(DecimationCase{16e6, 150000, 1, 9990 + 634},
                                           DecimationCase{48e6, 150000, 2, 11170 + 450},
                                           DecimationCase{48e6, 100000, 3, 11170 + 171},
                                           DecimationCase{16e6, 50000, 4, 9990 + 113},
                                           DecimationCase{48e6, 50000, 6, 11170 + 58},
                                           DecimationCase{48e6, 20000, 15, 11170}));

// The fixture reports nothing written to entry 0x102 before the call, and something after it.
TEST_F(CurrentTest, RxCurrentRewritesTheFrontEndEntries) {
    ASSERT_EQ(written(0x102), 0);
    get_rx_current();
    EXPECT_NE(written(0x102), 0);
}

// A row for a non-default VCO mode: carrier in Hz, expected currents in µA.
struct VcoLineCase {
    int vcomode, rfdiv;
    double carrier;   // Hz
    double rx, synth; // µA
};

class VcoLineTest : public CurrentTest, public ::testing::WithParamInterface<VcoLineCase> {};

TEST_P(VcoLineTest, LinearInTheVcoFrequency) {
    const VcoLineCase& c = GetParam();
    set_vcomode(c.vcomode);
    set_rfdiv(c.rfdiv);
    set_freq(c.carrier);
    ASSERT_GE(decimation(), 7u);
    // The line runs from 169.4 MHz (5050, 1620 µA) to 297 MHz (6400, 2220 µA), a rise of 1350 and
    // 600 µA over 127.6 MHz. At 433 MHz it extends by 263.6 MHz, so EXPECT_NEAR absorbs the
    // fractional result.
    EXPECT_NEAR(get_rx_current(), c.rx, 1e-3);
    EXPECT_NEAR(get_synthrx_current(), c.synth, 1e-3);
}

// 433 MHz and, with the RF divider, a VCO at 338.8 MHz lie beyond the second point.
INSTANTIATE_TEST_SUITE_P(Points, VcoLineTest,
                         ::testing::Values(VcoLineCase{1, 0, 169.4e6, 5050, 1620},
                                           VcoLineCase{1, 0, 297e6, 6400, 2220},
                                           VcoLineCase{2, 0, 297e6, 6400, 2220},
                                           VcoLineCase{1, 0, 433e6, 5050 + 1350 * 263.6 / 127.6,
                                                       1620 + 600 * 263.6 / 127.6},
                                           VcoLineCase{1, 1, 169.4e6, 5050 + 1350 * 169.4 / 127.6,
                                                       1620 + 600 * 169.4 / 127.6}));

// Output power in dBm and the expected transmit current in mA.
struct ItxCase {
    double txpwr; // dBm
    int vcomode;
    double ma;
};

class ItxTest : public CurrentTest, public ::testing::WithParamInterface<ItxCase> {};

// The VCO mode matters only at some powers. At 0 dBm mode 1 draws 2 mA less than mode 0, while at
// 15 dBm modes 0 and 2 give the same 50.234130 mA.
TEST_P(ItxTest, FromThePowerAndTheVco) {
    set_txpwr(GetParam().txpwr);
    set_vcomode(GetParam().vcomode);
    EXPECT_NEAR(compute_itx(), GetParam().ma, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Powers, ItxTest,
                         ::testing::Values(ItxCase{15, 0, 50.234130}, ItxCase{15, 2, 50.234130},
                                           ItxCase{0, 0, 7.398806}, ItxCase{0, 1, 5.398806},
                                           ItxCase{-10, 0, 6.139877}));

// 15 dBm, a 0.1 s packet period and a 10 ms packet give a 10 % transmit duty.
class UpdateItxTest : public CurrentTest {
  protected:
    void SetUp() override {
        CurrentTest::SetUp();
        set_txpwr(15);
        state_set_packetper(0.1);
        set_total_packetlen_ms(10);
    }
};

TEST_F(UpdateItxTest, AverageOverThePacketPeriod) {
    // With no acknowledgement, the average holds only the transmit share.
    gui_set_mainpnl_ack(0);
    update_itx();
    EXPECT_NEAR(mainpnl(MAINPNL_TXI), 50.234130, 1e-5);
    // 50.23 mA for 10 ms of every 100 ms, shown in µA.
    EXPECT_NEAR(mainpnl(MAINPNL_TXIA), 5023.4130, 1e-3);
}

TEST_F(UpdateItxTest, AcknowledgementAddsTheReceiveWindow) {
    gui_set_mainpnl_ack(1);
    // The receive window is the length compute_total_packetlen_ms gives for argument 1, plus 1 ms.
    // The receiver's 9990 µA is weighted by that window over the 100 ms period.
    const double window_ms = compute_total_packetlen_ms(1) + 1.0;
    update_itx();
    EXPECT_NEAR(mainpnl(MAINPNL_TXIA), 5023.4130 + 9990 * window_ms / 100, 1e-3);
}

TEST_F(UpdateItxTest, NoPacketPeriodGivesNoAverage) {
    // The period is written straight into the state. The peak current is still shown, but the
    // average reads exactly 0, even with an acknowledgement.
    state.mode_part.packetper = 0;
    gui_set_mainpnl_ack(1);
    update_itx();
    EXPECT_NEAR(mainpnl(MAINPNL_TXI), 50.234130, 1e-5);
    EXPECT_EQ(mainpnl(MAINPNL_TXIA), 0.0);
}

// Four phase codes, counted in ticks, and the expected average in µA.
struct SyncRxCase {
    uint8_t boost, settle, offsacq, coarseagc; // timing codes, ticks of 1 µs at 16 MHz
    double ua;
};

class SyncRxTest : public CurrentTest, public ::testing::WithParamInterface<SyncRxCase> {};

// Every 100 ms: 2 ms of crystal prestart, the start-up phases, 1 ms of margin and a 5 ms
// packet; receiver 9990 µA, synthesizer 4790 µA, reference 324 µA.
TEST_P(SyncRxTest, AverageOverThePacketPeriod) {
    const SyncRxCase& c = GetParam();
    state_set_packetper(0.1);
    set_radio_xtal_prestart(0.002);
    set_rx_margin(0.001);
    set_total_packetlen_ms(5);
    // In the first row, boost and settling together last 0.056 ms at 4790 µA. The coarse AGC's
    // 0.152 ms plus the 1 ms margin and the 5 ms packet give 6.152 ms at 9990 µA. The 6.48 term
    // equals 324 µA over 2 ms of 100 ms.
    state_set_tmgrxboost_B(c.boost);
    state_set_tmgrxsettle_B(c.settle);
    state_set_tmgrxoffsacq_B(c.offsacq);
    state_set_tmgrxcoarseagc_B(c.coarseagc);
    EXPECT_NEAR(compute_syncrx_current(), c.ua, 1e-6);
}

// 0x32 = 36, 0x14 = 20, 0x73 = 152 ticks. The coarse AGC and the offset acquisition count at
// the receiver current, boost and settling at the synthesizer current.
INSTANTIATE_TEST_SUITE_P(
    Phases, SyncRxTest,
    ::testing::Values(
        SyncRxCase{0x32, 0x14, 0x00, 0x73, 0.5 + 6.48 + 4790 * 0.056 / 100 + 9990 * 6.152 / 100},
        SyncRxCase{0x73, 0x14, 0x00, 0x00, 0.5 + 6.48 + 4790 * 0.172 / 100 + 9990 * 6.0 / 100},
        SyncRxCase{0x00, 0x00, 0x73, 0x73, 0.5 + 6.48 + 9990 * 6.304 / 100}));

TEST_F(CurrentTest, SyncRxWithoutPacketPeriodIsThePowerDownCurrent) {
    // With no period, the result must equal get_i_powerdown exactly, not merely come near it.
    state.mode_part.packetper = 0;
    EXPECT_EQ(compute_syncrx_current(), get_i_powerdown());
}

struct LbtCase {
    double bw; // Hz
    int dbm;
};

// No fixture: the limit depends only on the bandwidth argument.
class LbtLimitTest : public ::testing::TestWithParam<LbtCase> {};

TEST_P(LbtLimitTest, TableOrFormula) {
    // Rows below 6250 Hz, including 0, negative and 50 Hz, give -120 dBm. Rows at 1 MHz and above
    // give -80 dBm, and so does NaN.
    EXPECT_EQ(get_lbt_etsi_limit(GetParam().bw), GetParam().dbm);
}

// 20 kHz is where the table and the formula (-97) differ; 0 ends the table and is no entry.
INSTANTIATE_TEST_SUITE_P(Bandwidths, LbtLimitTest,
                         ::testing::Values(LbtCase{6250, -102}, LbtCase{20000, -96},
                                           LbtCase{20000.5, -97}, LbtCase{25000, -96},
                                           LbtCase{600000, -82}, LbtCase{10000, -100},
                                           LbtCase{150000, -88}, LbtCase{250000, -86},
                                           LbtCase{1000000, -80}, LbtCase{2000000, -80},
                                           LbtCase{50, -120}, LbtCase{0, -120}, LbtCase{-5, -120},
                                           LbtCase{std::numeric_limits<double>::quiet_NaN(), -80}));

struct PassThroughCase {
    int kittype;
    int antsel, pwramp; // pin functions
    int pass_antsel, pass_pwramp;
};

// Only the panels are needed here, so the lighter PanelFixture is used.
class PassThroughTest : public testsupport::PanelFixture,
                        public ::testing::WithParamInterface<PassThroughCase> {};

TEST_P(PassThroughTest, OnlyRadioFunctionsOnTheMiniKit) {
    const PassThroughCase& c = GetParam();
    set_hwcfg_kittype(c.kittype);
    set_antsel(c.antsel);
    set_pwramp(c.pwramp);
    // Checks that the low 3 bits of antsel and the low 4 bits of pwramp hold the function just
    // set. This keeps the pass-through results tied to those functions.
    ASSERT_EQ(get_antsel() & 7, c.antsel);
    ASSERT_EQ(get_pwramp() & 15, c.pwramp);
    // Kit type 0 passes neither pin. On kit type 1 a pin passes through unless its function is 2.
    EXPECT_EQ(pass_through_antsel(), c.pass_antsel);
    EXPECT_EQ(pass_through_pwramp(), c.pass_pwramp);
}

// Function 2 leaves a mini-kit pin to the microcontroller.
INSTANTIATE_TEST_SUITE_P(
    Kits, PassThroughTest,
    ::testing::Values(PassThroughCase{0, 6, 6, 0, 0}, PassThroughCase{0, 5, 7, 0, 0},
                      PassThroughCase{1, 6, 2, 1, 0}, PassThroughCase{1, 2, 7, 0, 1},
                      PassThroughCase{1, 4, 5, 1, 1}, PassThroughCase{1, 2, 2, 0, 0}));

} // namespace
