// The physical-layer panel driven as a user would, on the settings of a new project
// (868.3 MHz, internal VCO, TCXO, GFSK at 10 kS/s).
#include "engine/applied_limits.h"
#include "engine/compute_filter.h"
#include "engine/qm7310_plain.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/set_registers.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "support/tool_fixture.h"
#include "ui/gui_phypnl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PhyPanel : public testsupport::ToolFixture {
  protected:
    // Saves the global state and register table before anything touches them, so TearDown can
    // restore them. Then it loads the template project and marks it Saved, so each test can see an
    // action move the project to Modified.
    void SetUp() override {
        ToolFixture::SetUp();
        saved_state_ = state;
        saved_regs_.assign(std::begin(qm7310_regs), std::end(qm7310_regs));
        register_gui_phypnl_callbacks();
        start();
        ASSERT_EQ(read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME), 0);
        set_wlstate(WlState::Saved);
        DisplayPanel(PhyPnlNum);
    }
    // Restores the state and registers saved in SetUp after the base fixture is torn down, so one
    // test's changes do not reach the next.
    void TearDown() override {
        ToolFixture::TearDown();
        state = saved_state_;
        std::copy(saved_regs_.begin(), saved_regs_.end(), std::begin(qm7310_regs));
    }

    // A setting of another panel changed there: the rules and refreshes follow.
    static void elsewhere(const std::function<void()>& change) {
        change();
        // The change must come first so that the rules and refreshes run on the new values.
        modified();
    }

    // Starts at -1, so a failed read returns -1 along with the expectation failure that names the
    // control.
    static double num(int control) {
        double v = -1;
        EXPECT_EQ(GetCtrlVal(PhyPnlNum, control, &v), 0) << control;
        return v;
    }
    static int box(int control) {
        int v = -1;
        EXPECT_EQ(GetCtrlVal(PhyPnlNum, control, &v), 0) << control;
        return v;
    }
    // Unlike num and box, this takes the panel, so it can read text shown on other panels too.
    static std::string text(int panel, int control) {
        std::string t;
        EXPECT_EQ(GetCtrlVal(panel, control, &t), 0) << control;
        return t;
    }
    // The return of GetCtrlAttribute is not checked, so a failed read gives an empty label.
    static std::string label(int control) {
        std::string t;
        GetCtrlAttribute(PhyPnlNum, control, ATTR_LABEL_TEXT, &t);
        return t;
    }
    // Only red or black is accepted as a text colour; any other colour fails the expectation. The
    // result is true only for red.
    static bool red(int panel, int control) {
        int c = -1;
        GetCtrlAttribute(panel, control, ATTR_TEXT_COLOR, &c);
        EXPECT_TRUE(c == VAL_RED || c == VAL_BLACK) << control << ": " << c;
        return c == VAL_RED;
    }
    static bool red(int control) { return red(PhyPnlNum, control); }
    static bool dim(int control) { return dimmed(PhyPnlNum, control) == 1; }
    static bool shown(int control) { return visible(PhyPnlNum, control) == 1; }

    // Goes through fe_ as a user entry would. The two overloads keep the value's type matching the
    // control: double for numeric fields, int for rings and counts.
    void commit(int control, double v) { fe_.commit_value(PhyPnlNum, control, v); }
    void commit(int control, int v) { fe_.commit_value(PhyPnlNum, control, v); }
    // Clicking toggles the box, so it is clicked only when its value differs; asking for the value
    // it already has does nothing.
    void set_box(int control, int v) {
        if (box(control) != v) fe_.click(PhyPnlNum, control);
    }
    static void extended_mode() { set_internalversion(); }

    // Snapshots taken in SetUp and written back in TearDown.
    StateRecord saved_state_{};
    std::vector<qm7310_reg> saved_regs_;
};

TEST_F(PhyPanel, NewProjectShowsTheReferenceType) {
    // TCXO in the template: no crystal load capacitor, precision of the TCXO.
    EXPECT_EQ(label(PHY_XTALPPM), "TCXO precision");
    EXPECT_TRUE(dim(PHY_XTALCAP));
    EXPECT_TRUE(dim(PHY_XTALCAPPFMSG));
    // Switches the reference to a crystal, as another panel would, and re-runs the show/hide of
    // the load capacitor. The label and the two capacitor controls must then follow.
    elsewhere([] {
        set_refosc(0);
        set_ppm_name(0);
        xtalcap_hide_show(0);
    });
    EXPECT_EQ(label(PHY_XTALPPM), "XTAL precision");
    EXPECT_FALSE(dim(PHY_XTALCAP));
    EXPECT_FALSE(dim(PHY_XTALCAPPFMSG));
}

// Gives the starting VCO mode and divider, the carrier typed in MHz, and the mode and divider the
// search must settle on.
struct CarrierCase {
    int vcomode;
    int rfdiv;
    double mhz;
    int want_vcomode;
    int want_rfdiv;
    // When not empty, the text of the one Warning the commit must raise.
    const char* popup; // "" for none
};

class CarrierSearch : public PhyPanel, public ::testing::WithParamInterface<CarrierCase> {};

TEST_P(CarrierSearch, TakesTheFirstVcoAndDividerThatReachTheCarrier) {
    const CarrierCase& c = GetParam();
    elsewhere([&] {
        set_vcomode(c.vcomode);
        set_rfdiv(c.rfdiv);
        set_cpi_tx(63);
    });
    // The message is expected only when the case names one; its first character tells an empty
    // text apart.
    if (*c.popup) fe_.expect_message("Warning", c.popup);
    commit(PHY_FREQ, c.mhz);
    EXPECT_EQ(get_vcomode(), c.want_vcomode);
    EXPECT_EQ(get_rfdiv(), c.want_rfdiv);
    EXPECT_DOUBLE_EQ(num(PHY_FREQ), c.mhz);
    EXPECT_NE(get_cpi_tx(), 63); // charge pumps follow the new synthesizer setting
    EXPECT_EQ(wlstate, WlState::Modified);
}

const char* const to_external = "VCO mode has been changed to \"external inductor\".";
const char* const to_internal = "VCO mode has been changed to \"internal\".";

// Internal mode (0) at 868.3 MHz ends on divider 0, and at 433.92 MHz on divider 1. At 169.4 and
// 100 MHz the search moves to external mode (1) with a Warning. Mode 1 at 868.3 MHz goes back to
// internal, also with a Warning. Mode 2 is kept in both its cases without a message.
INSTANTIATE_TEST_SUITE_P(Candidates, CarrierSearch,
                         ::testing::Values(CarrierCase{0, 1, 868.3, 0, 0, ""},
                                           CarrierCase{0, 0, 433.92, 0, 1, ""},
                                           CarrierCase{0, 0, 169.4, 1, 0, to_external},
                                           CarrierCase{0, 0, 100.0, 1, 1, to_external},
                                           CarrierCase{1, 0, 100.0, 1, 1, ""},
                                           CarrierCase{1, 1, 868.3, 0, 0, to_internal},
                                           CarrierCase{2, 1, 169.4, 2, 0, ""},
                                           CarrierCase{2, 0, 1000.0, 2, 0, ""}));

// What the panels show of a carrier's synthesizer set-up, currents and channels.
std::vector<double> carrier_display() {
    // Each control of the list below is read in a fixed order, so two calls can be compared as
    // whole vectors. A failed read is stored as -1.
    std::vector<double> shown;
    const std::pair<int, int> controls[] = {
        {PhyPnlNum, PHY_CPITX},     {PhyPnlNum, PHY_CPIRX},     {PhyPnlNum, PHY_FLTTX},
        {PhyPnlNum, PHY_FLTRX},     {PhyPnlNum, PHY_VCOI},      {PhyPnlNum, PHY_FREQMAXCHN},
        {PhyPnlNum, PHY_MAXAFC},    {PhyPnlNum, PHY_RFDIV},     {PincfgPnlNum, PINCFG_VCO},
        {MainPnlNum, MAINPNL_TXI},  {MainPnlNum, MAINPNL_TXIA}, {MainPnlNum, MAINPNL_RXI},
        {MainPnlNum, MAINPNL_RXIA},
    };
    for (const auto& [panel, control] : controls) {
        double v = -1;
        EXPECT_EQ(GetCtrlVal(panel, control, &v), 0) << control;
        shown.push_back(v);
    }
    return shown;
}

// The VCO chosen for a new carrier is told once the panels show what the carrier gives, in the
// one Warning of the action, with what else its rules limited.
TEST_F(PhyPanel, VcoModeChangeIsToldWhenThePanelsShowTheNewCarrier) {
    elsewhere([] {
        // WOR receive at 2 MS/s with three channels, so that the carrier change moves the
        // currents, filters and topmost channel shown.
        state_set_rxmode(RXMODE_WOR);
        set_br(2e6);
        state_set_preamble_len(32);
        set_phy_nrchannels(3);
    });
    const std::vector<double> before = carrier_display();
    // Beyond what the firmware counts at 2 MS/s, waiting for the rules of the next action.
    state_set_wakeup_preamble_len_ms(100000);
    std::vector<double> told;
    fe_.expect_message("Warning",
                       std::string(to_external) +
                           "\n\nThe wake-up preamble is longer than the firmware can count.\n"
                           "It has been limited to 8388 ms.",
                       [&] { told = carrier_display(); });
    // The count before the commit checks that the commit raises exactly one popup, which carries
    // both the VCO change and the preamble limit.
    const std::size_t popups = fe_.popups().size();
    commit(PHY_FREQ, 169.4);
    EXPECT_EQ(fe_.popups().size(), popups + 1);
    EXPECT_EQ(get_vcomode(), VCOMODE_VCO2);
    const std::vector<double> after = carrier_display();
    // Checked so that told == after is not met trivially by an unchanged display.
    EXPECT_NE(after, before);
    EXPECT_EQ(told, after);
}

TEST_F(PhyPanel, UnreachableCarrierIsReportedAndKept) {
    elsewhere([] {
        set_rfdiv(1);
        set_cpi_tx(63);
    });
    fe_.expect_message("Error", "The selected carrier frequency is not supported.");
    // With divider 1 and internal mode, 600 MHz is not reached. The field keeps the typed value,
    // while the divider, mode and charge pump stay as they were and the topmost channel is shown
    // red.
    commit(PHY_FREQ, 600.0);
    EXPECT_DOUBLE_EQ(num(PHY_FREQ), 600.0);
    EXPECT_EQ(get_rfdiv(), 1);
    EXPECT_EQ(get_vcomode(), 0);
    EXPECT_EQ(get_cpi_tx(), 63);
    EXPECT_TRUE(red(PHY_FREQMAXCHN));
    EXPECT_EQ(wlstate, WlState::Modified);
}

// A VCO mode and carrier to set, the divider before the click, and whether the click may toggle
// it.
struct RfdivCase {
    int vcomode;
    double mhz;
    int rfdiv_before;
    bool accepted;
};

class RfDivider : public PhyPanel, public ::testing::WithParamInterface<RfdivCase> {};

TEST_P(RfDivider, IsRefusedSilentlyWhenTheCarrierBecomesUnreachable) {
    const RfdivCase& c = GetParam();
    elsewhere([&] {
        set_vcomode(c.vcomode);
        set_freq(c.mhz * 1e6);
        set_rfdiv(c.rfdiv_before);
    });
    // Reset after the setup so that a refused click leaves the project Saved and an accepted one
    // makes it Modified.
    set_wlstate(WlState::Saved);
    fe_.click(PhyPnlNum, PHY_RFDIV);
    // The divider is 0 or 1, so an accepted click gives !rfdiv_before.
    EXPECT_EQ(get_rfdiv(), c.accepted ? !c.rfdiv_before : c.rfdiv_before);
    EXPECT_EQ(wlstate, c.accepted ? WlState::Modified : WlState::Saved);
}

// With the internal VCO, toggling the divider at 868.3 or 433.92 MHz would lose the carrier, so it
// is refused. The external mode at 200 MHz takes both directions, and mode 2 takes the toggle at
// 868.3 MHz.
INSTANTIATE_TEST_SUITE_P(Toggles, RfDivider,
                         ::testing::Values(RfdivCase{0, 868.3, 0, false},
                                           RfdivCase{0, 433.92, 1, false},
                                           RfdivCase{1, 200.0, 0, true},
                                           RfdivCase{1, 200.0, 1, true},
                                           RfdivCase{2, 868.3, 0, true}));

TEST_F(PhyPanel, SymbolRateIsLimitedByModulation) {
    extended_mode();
    struct Case {
        int modulation;
        // Both values in kS/s. 4FSK is held to 50 and AFSK to 25, while lower rates and FSK at 500
        // pass unchanged.
        double entered, want; // kS/s
    } cases[] = {{MOD_4FSK, 100.0, 50.0},
                 {MOD_4FSK, 40.0, 40.0},
                 {MOD_AFSK, 30.0, 25.0},
                 {MOD_AFSK, 20.0, 20.0},
                 {MOD_FSK, 500.0, 500.0}};
    for (const Case& c : cases) {
        commit(PHY_MODULATION, c.modulation);
        // Read after the modulation commit, so only the effect of the rate is measured.
        const double bw_before = get_bw();
        commit(PHY_BR, c.entered);
        EXPECT_DOUBLE_EQ(num(PHY_BR), c.want) << c.modulation << " " << c.entered;
        if (c.modulation == MOD_FSK) { // receiver bandwidth follows the symbol rate
            EXPECT_GT(get_bw(), bw_before);
        }
    }
    EXPECT_EQ(wlstate, WlState::Modified);
}

// Rounds to the nearest 0.5, with halves going up (7.25 gives 7.5 and -9.75 gives -9.5). It is
// held to -10 .. 15, so 20 gives 15 and -12 gives -10.
TEST_F(PhyPanel, TransmitPowerSnapsToHalfDecibels) {
    const struct {
        double entered, want;
    } cases[] = {{7.3, 7.5},   {7.2, 7.0},     {7.25, 7.5},   {7.0, 7.0},   {14.8, 15.0},
                 {20.0, 15.0}, {-12.0, -10.0}, {-9.8, -10.0}, {-9.75, -9.5}};
    for (const auto& c : cases) {
        commit(PHY_TXPWR, c.entered);
        EXPECT_DOUBLE_EQ(get_txpwr(), c.want) << c.entered;
    }
}

TEST_F(PhyPanel, ModulationAppliesItsDefaults) {
    extended_mode();
    ASSERT_EQ(get_diff(), 0);
    // Shaped PSK turns on differential encoding and the inner AFC loop, and sets the outer AFC
    // range to 0.
    commit(PHY_MODULATION, MOD_PSK_SHAPED);
    EXPECT_EQ(get_diff(), 1);
    EXPECT_EQ(state_get_useinnerafcloop(), 1);
    EXPECT_DOUBLE_EQ(state_get_maxafc_outer(), 0.0);
    EXPECT_TRUE(dim(PHY_MAXAFC)); // the inner loop sets the AFC range

    // AFSK brings a half deviation of 1.5, drops the inner loop and gives the outer loop a range
    // again.
    commit(PHY_MODULATION, MOD_AFSK);
    EXPECT_DOUBLE_EQ(num(PHY_HALFDEV), 1.5);
    EXPECT_EQ(state_get_useinnerafcloop(), 0);
    EXPECT_GT(state_get_maxafc_outer(), 0.0);
    EXPECT_FALSE(dim(PHY_MAXAFC));
}

TEST_F(PhyPanel, GreyingFollowsTheModulation) {
    extended_mode();
    // Two codes without a named modulation are added to the ring so they can be committed; both
    // grey the rate and deviation fields.
    for (int code : {13, 14})
        InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "code " + std::to_string(code), code);
    const struct {
        int code;
        bool br_dimmed, modh_dimmed, halfdev_dimmed, afsk;
    } cases[] = {
        {MOD_ASK, false, true, true, false},
        {MOD_ASK_SHAPED, false, true, true, false},
        {MOD_MSK, false, true, true, false},
        {MOD_AFSK, false, true, false, true},
        {13, true, true, true, false},
        {14, true, true, true, false},
        {MOD_PSK_SHAPED, false, false, false, false},
        {MOD_FSK, false, false, false, false},
        {MOD_GFSK_BT03, false, false, false, false},
        {MOD_4FSK, false, false, false, false},
    };
    for (const auto& c : cases) {
        commit(PHY_MODULATION, c.code);
        EXPECT_EQ(dim(PHY_BR), c.br_dimmed) << c.code;
        EXPECT_EQ(dim(PHY_BR_WIRE), c.br_dimmed) << c.code;
        EXPECT_EQ(dim(PHY_MODH), c.modh_dimmed) << c.code;
        EXPECT_EQ(dim(PHY_DEVMSG), c.modh_dimmed) << c.code;
        EXPECT_EQ(dim(PHY_HALFDEV), c.halfdev_dimmed) << c.code;
        // The three AFSK controls are shown and active only for AFSK, and hidden and greyed for
        // every other code.
        for (int t : {PHY_TXTAFSK, PHY_AFSK_MARK, PHY_AFSK_SPACE}) {
            EXPECT_EQ(shown(t), c.afsk) << c.code;
            EXPECT_EQ(dim(t), !c.afsk) << c.code;
        }
    }
}

TEST_F(PhyPanel, VcoCurrentIsEditableOnlyWhenSetByHand) {
    extended_mode();
    int mode = -1;
    // An indicator cannot be edited; VAL_HOT makes it an entry field once the manual box is
    // ticked.
    GetCtrlAttribute(PhyPnlNum, PHY_VCOI, ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(mode, VAL_INDICATOR);
    set_box(PHY_MANUALVCOI, 1);
    GetCtrlAttribute(PhyPnlNum, PHY_VCOI, ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(mode, VAL_HOT);
    commit(PHY_VCOI, 0x21);
    commit(PHY_FXTAL, 16.0); // the estimate leaves a hand-set value alone
    EXPECT_EQ(get_vcoi(), 0x21);
}

// The estimate of a new project is the start value that the computation would write.
TEST_F(PhyPanel, ManualVcoCurrentOnANewProjectStartsFromTheComputedValue) {
    extended_mode();
    set_box(PHY_MANUALVCOI, 1);
    // The field shows 25 as soon as the box is ticked. Writing the registers must then give
    // register 0x180 the value the computation writes for that start.
    EXPECT_EQ(num(PHY_VCOI), 25);
    set_rxtx_registers();
    EXPECT_EQ(qm7310_regs[0x180].value, 0x99);
}

TEST_F(PhyPanel, ListenBeforeTalk) {
    EXPECT_TRUE(dim(PHY_LBTRETRIES));
    EXPECT_TRUE(dim(PHY_CHNSTATEPER));
    // Ticking the box fills in 3 retries and enables the four related controls.
    set_box(PHY_LBT, 1);
    EXPECT_EQ(get_phy_lbt_retries(), 3);
    for (int c : {PHY_LBTRETRIES, PHY_LBTFORCETX, PHY_CHNSTATEPER, PHY_CHANBUSYTHR})
        EXPECT_FALSE(dim(c)) << c;
    // Zero retries is taken as turning LBT off: the box is cleared and the controls are greyed
    // again.
    commit(PHY_LBTRETRIES, 0);
    EXPECT_EQ(box(PHY_LBT), 0);
    for (int c : {PHY_LBTRETRIES, PHY_LBTFORCETX, PHY_CHNSTATEPER, PHY_CHANBUSYTHR})
        EXPECT_TRUE(dim(c)) << c;
}

TEST_F(PhyPanel, GreyingFollowsOtherSettings) {
    extended_mode();
    EXPECT_FALSE(dim(PHY_ACQCHNSTATE));
    set_box(PHY_ACQCHNSTATE, 1);
    EXPECT_FALSE(dim(PHY_CHNSTATEPER));
    // Receive mode 1 greys the acquisition box and clears it, which in turn greys the period
    // field.
    elsewhere([] { state_set_rxmode(1); });
    EXPECT_TRUE(dim(PHY_ACQCHNSTATE));
    EXPECT_TRUE(dim(PHY_CHNSTATEPER)); // the rules cleared the channel-state box

    for (int c : {PHY_ENC_MANCH, PHY_ENC_SCRAM, PHY_ENC_DIFF, PHY_ENC_INV})
        EXPECT_FALSE(dim(c)) << c;
    // Each compatible framing mode greys all four encoding boxes.
    for (int mode : {FRAMINGMODE_PN9_COMPAT, FRAMINGMODE_SYNC_COMPAT}) {
        elsewhere([mode] { state_set_framingmode(static_cast<uint8_t>(mode)); });
        for (int c : {PHY_ENC_MANCH, PHY_ENC_SCRAM, PHY_ENC_DIFF, PHY_ENC_INV})
            EXPECT_TRUE(dim(c)) << mode << " " << c;
    }
}

TEST_F(PhyPanel, FecSwitchesToHdlcWithItsPreamble) {
    set_box(PHY_ENC_SCRAM, 1);
    set_box(PHY_FEC, 1);
    EXPECT_EQ(state_get_framingmode(), 2);
    // Framing mode 2 brings the HDLC flag byte as preamble character.
    EXPECT_EQ(state_get_preamble_char(), 0x7E);
    EXPECT_EQ(get_encoding(), 0u);
    for (int c : {PHY_ENC_MANCH, PHY_ENC_SCRAM, PHY_ENC_DIFF, PHY_ENC_INV})
        EXPECT_TRUE(dim(c)) << c;
    set_box(PHY_FEC, 0);
    for (int c : {PHY_ENC_MANCH, PHY_ENC_SCRAM, PHY_ENC_DIFF, PHY_ENC_INV})
        EXPECT_FALSE(dim(c)) << c;
    EXPECT_EQ(wlstate, WlState::Modified);
}

TEST_F(PhyPanel, AfcWarningsCompareTheRangeWithTheBandwidths) {
    const double B = get_bw(), T = compute_txbw();
    ASSERT_GT(T, 0.0);
    // The AFC range D is typed in kHz and stored in Hz. The warning compares 2 x D with 0.5 x (B +
    // T), so D reaches the limit at 0.25 x (B + T) / 1000 kHz. The test commits 10 % above and
    // below that limit.
    const double limit_khz = 0.25 * (B + T) / 1000.0; // 2 x D against 0.5 x (B + T)
    commit(PHY_MAXAFC, limit_khz * 1.1);
    EXPECT_DOUBLE_EQ(state_get_maxafc_outer(), limit_khz * 1.1 * 1000.0);
    EXPECT_TRUE(shown(PHY_AFC_MSG1));
    EXPECT_TRUE(red(PHY_AFC_MSG1));
    EXPECT_TRUE(red(PHY_MAXAFC));
    EXPECT_TRUE(red(PHY_XTALPPM));
    EXPECT_FALSE(shown(PHY_AFC_MSG2));
    // std::to_string prints six decimals, so the expected text rebuilds the message in the same
    // form, with 2*df in Hz.
    const std::string expected = "0.5*(RXBW+TXBW) = " + std::to_string(0.5 * (B + T)) +
                                 "       2*df=" + std::to_string(2.0 * limit_khz * 1.1 * 1000.0) +
                                 "\n";
    EXPECT_EQ(text(PhyPnlNum, PHY_AFC_BWMSG), expected);

    commit(PHY_MAXAFC, limit_khz * 0.9);
    EXPECT_FALSE(shown(PHY_AFC_MSG1));
    EXPECT_FALSE(red(PHY_MAXAFC));

    // Triggered on energy, the receiver bandwidth alone counts.
    elsewhere([] { state_set_wor_trigger_on_energy(1); });
    EXPECT_FALSE(shown(PHY_AFC_MSG1));
    EXPECT_EQ(shown(PHY_AFC_MSG2), 2.0 * limit_khz * 0.9 * 1000.0 > 0.5 * B);
    commit(PHY_MAXAFC, 0.25 * B / 1000.0 * 1.1);
    EXPECT_TRUE(shown(PHY_AFC_MSG2));
    // The WOR panel carries its own copy of the second message, which follows the physical-layer
    // one.
    EXPECT_EQ(visible(WORPnlNum, WORPNL_AFC_MSG2), 1);
    EXPECT_TRUE(red(WORPnlNum, WORPNL_AFC_MSG2));
    EXPECT_TRUE(red(PHY_MAXAFC));
    commit(PHY_MAXAFC, 0.25 * B / 1000.0 * 0.9);
    EXPECT_FALSE(shown(PHY_AFC_MSG2));
    EXPECT_EQ(visible(WORPnlNum, WORPNL_AFC_MSG2), 0);
}

TEST_F(PhyPanel, NarrowSettingsAreShownRed) {
    // With no AFC range nothing is red, and the recommendation prints the default spacing in kHz
    // with one decimal.
    commit(PHY_MAXAFC, 0.0);
    for (int c : {PHY_BW, PHY_MODH, PHY_HALFDEV, PHY_CHBW, PHY_XTALPPM, PHY_MAXAFC})
        EXPECT_FALSE(red(c)) << c;
    std::ostringstream recommended;
    recommended << "recommended " << std::fixed << std::setprecision(1)
                << compute_default_chbw() / 1000.0 << "kHz";
    EXPECT_EQ(text(PhyPnlNum, PHY_MINCHBWMSG), recommended.str());

    // At 1 kHz the bandwidth is too narrow for the signal, so the deviation fields turn red along
    // with it.
    commit(PHY_BW, 1.0); // spacing follows the bandwidth; the bandwidth is too narrow
    EXPECT_TRUE(red(PHY_BW));
    EXPECT_TRUE(red(PHY_MODH));
    EXPECT_TRUE(red(PHY_HALFDEV));

    commit(PHY_BW, 100.0);
    // A 12.5 kHz spacing under a 100 kHz bandwidth reds the spacing, not the bandwidth.
    commit(PHY_CHBW, 12.5); // spacing below the bandwidths
    EXPECT_TRUE(red(PHY_CHBW));
    EXPECT_FALSE(red(PHY_BW));
    EXPECT_TRUE(red(PHY_XTALPPM)); // spacing below signal plus AFC range
}

TEST_F(PhyPanel, TopmostChannel) {
    commit(PHY_NRCHANNELS, 3);
    // Three channels 25 kHz apart from 868.3 MHz put the topmost one at 868.3 + 2 x 0.025 = 868.35
    // MHz.
    EXPECT_NEAR(num(PHY_FREQMAXCHN), 868.35, 1e-9);
    EXPECT_FALSE(red(PHY_FREQMAXCHN));
    EXPECT_EQ(wlstate, WlState::Modified);

    commit(PHY_FREQ, 1049.0);
    commit(PHY_NRCHANNELS, 100);
    // From 1049 MHz, 100 channels reach 1049 + 99 x 0.025 = 1051.475 MHz, which is shown red.
    EXPECT_NEAR(num(PHY_FREQMAXCHN), 1049.0 + 99 * 0.025, 1e-9);
    EXPECT_TRUE(red(PHY_FREQMAXCHN));
}

// The firmware holds the count in a uint8_t: whatever is typed, or comes from a state file,
// is held to 1 .. 255, and the topmost channel follows the count that is kept.
TEST_F(PhyPanel, NumberOfChannelsIsHeldToWhatTheFirmwareCounts) {
    const struct {
        int typed, kept;
    } cases[] = {{1, 1},     {255, 255},     {0, 1},       {-5, 1},
                 {256, 255}, {1000000, 255}, {INT_MIN, 1}, {INT_MAX, 255}};
    for (const auto& c : cases) {
        // The same value goes in twice: typed into the panel here, then written into a copy of the
        // template file below.
        commit(PHY_NRCHANNELS, c.typed);
        EXPECT_EQ(get_phy_nrchannels(), c.kept) << c.typed;
        EXPECT_NEAR(num(PHY_FREQMAXCHN), 868.3 + (c.kept - 1) * 0.025, 1e-9) << c.typed;

        std::string file =
            sys::read_text_file(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME)
                .value_or("");
        const std::string one = "<nrchannels>1</nrchannels>";
        ASSERT_NE(file.find(one), std::string::npos);
        file.replace(file.find(one), one.size(),
                     "<nrchannels>" + std::to_string(c.typed) + "</nrchannels>");
        dir_.put("opened.xml", file);
        // Set to a value none of the cases keep, so the count checked after reading can only come
        // from the file.
        set_phy_nrchannels(7);
        ASSERT_EQ(read_xml(dir_ / "opened.xml"), 0);
        EXPECT_EQ(get_phy_nrchannels(), c.kept) << "read " << c.typed;
        // A value inside the range adds no text; a clamped one must leave exactly this notice with
        // the kept count.
        EXPECT_EQ(take_applied_limits().text(),
                  c.typed == c.kept ? ""
                                    : "The number of channels of the project lies beyond what the "
                                      "physical-layer panel holds (1 to 255).\nIt has been "
                                      "limited to " +
                                          std::to_string(c.kept) + ".")
            << "read " << c.typed;
        EXPECT_NEAR(num(PHY_FREQMAXCHN), 868.3 + (c.kept - 1) * 0.025, 1e-9) << c.typed;
    }
}

TEST_F(PhyPanel, CrystalLoadCapacitance) {
    // A crystal reference enables the load-capacitor field.
    elsewhere([] {
        set_refosc(0);
        xtalcap_hide_show(0);
    });
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "3.0pF"}, {1, "9.0pF"}, {12, "14.5pF"}, {255, "136.0pF"}};
    for (const auto& c : cases) {
        fe_.commit_value(PhyPnlNum, PHY_XTALCAP, c.code);
        EXPECT_EQ(text(PhyPnlNum, PHY_XTALCAPPFMSG), c.text) << c.code;
    }
}

TEST_F(PhyPanel, IfFieldTakesEditsOnlyWhenSetByHand) {
    extended_mode();
    const double fif = state_get_fif();
    // While the IF is computed, a typed value is dropped. The field returns to the stored Hz value
    // in kHz, and the project stays Saved.
    commit(PHY_FIF, 30.0);
    EXPECT_DOUBLE_EQ(num(PHY_FIF), fif / 1000.0);
    EXPECT_DOUBLE_EQ(state_get_fif(), fif);
    EXPECT_EQ(wlstate, WlState::Saved);

    set_box(PHY_MANUALFIF, 1);
    EXPECT_EQ(state_get_manualfif(), 1);
    // Once manual, the entry in kHz is stored as 30000 Hz and marks the project Modified.
    commit(PHY_FIF, 30.0);
    EXPECT_DOUBLE_EQ(state_get_fif(), 30000.0);
    EXPECT_DOUBLE_EQ(num(PHY_FIF), 30.0);
    EXPECT_EQ(wlstate, WlState::Modified);
}

TEST_F(PhyPanel, ReceiverBandwidthOfTheRegisters) {
    // The filter code in the upper bits of register 0x126 gives a 3 dB bandwidth. This is scaled
    // by the ADC frequency over the decimation in register 0x102, then shown in kHz.
    const double want = get_filter_3dB_bandwidth(xprtpnl_get_regval(0x126) >> 6) *
                        get_adc_frequency() / xprtpnl_get_regval(0x102) / 1000.0;
    ASSERT_GT(want, 0.0);
    EXPECT_DOUBLE_EQ(num(PHY_BWTRUE), want);
    // A decimation of 0 gives no bandwidth rather than an infinite one.
    qm7310_regs[0x102].xpertvalue = 0;
    qm7310_regs[0x102].usexpertvalue = 1;
    modified();
    EXPECT_DOUBLE_EQ(num(PHY_BWTRUE), 0.0);
}

TEST_F(PhyPanel, InitialValuesLeaveChannelsDividerFecAndLbtAlone) {
    extended_mode();
    commit(PHY_MODULATION, MOD_FSK);
    commit(PHY_BR, 50.0);
    commit(PHY_TXPWR, 5.0);
    commit(PHY_NRCHANNELS, 5);
    set_box(PHY_FEC, 1);
    set_box(PHY_LBT, 1);
    set_box(PHY_MANUALVCOI, 1);
    commit(PHY_ADCCLKDIV, 1);
    elsewhere([] {
        set_rfdiv(1);
        set_afsk_mark(5000.0);
        set_encoding(ENC_INV);
    });
    // Resets the panel's settings to the template's values: carrier, spacing, rate, modulation,
    // ADC divider, crystal, power, encoding, AFSK tones and VCO current mode. It leaves the
    // channel count, divider, FEC and LBT retries as they were set above.
    InitPhyPnl();
    EXPECT_DOUBLE_EQ(get_freq(), 868.3e6);
    EXPECT_DOUBLE_EQ(get_chbw(), 25000.0);
    EXPECT_DOUBLE_EQ(get_br(), 10000.0);
    EXPECT_EQ(get_modulation(), MOD_GFSK_BT05);
    EXPECT_EQ(get_adcclkdiv(), 3);
    EXPECT_DOUBLE_EQ(get_xtal_frequency(), 48e6);
    EXPECT_DOUBLE_EQ(get_txpwr(), 15.0);
    EXPECT_EQ(get_encoding(), 0u);
    EXPECT_DOUBLE_EQ(get_afsk_mark(), 1200.0);
    EXPECT_DOUBLE_EQ(get_afsk_space(), 2200.0);
    EXPECT_EQ(get_manual_vcoi(), 0);
    EXPECT_GT(get_bw(), 0.0);
    EXPECT_EQ(get_nrchannels(), 5);
    EXPECT_EQ(get_rfdiv(), 1);
    EXPECT_EQ(get_phy_fec(), 1);
    EXPECT_EQ(get_phy_lbt_retries(), 3);
}

} // namespace
