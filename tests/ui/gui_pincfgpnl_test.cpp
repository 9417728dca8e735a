// Pin configuration panel and the loop-filter code check of the physical-layer panel,
// driven through the headless front-end.
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "support/tool_fixture.h"
#include "ui/gui_pincfgpnl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts at -1 so that a control that gives back no value reads as -1 rather than as an
// uninitialised int.
int ring(int control) {
    int v = -1;
    GetCtrlVal(PincfgPnlNum, control, &v);
    return v;
}

std::string text(int control) {
    std::string s;
    GetCtrlVal(PincfgPnlNum, control, &s);
    return s;
}

// The fixture sets wlstate to Saved after InitPincfgPnl, so any Modified that a test sees comes
// from the commit under test and not from set-up.
class PinConfig : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal failure in the base set-up ends SetUp before the panel is initialised.
        if (HasFatalFailure()) return;
        register_gui_pincfgpnl_callbacks();
        InitPincfgPnl();
        set_wlstate(WlState::Saved);
        DisplayPanel(PincfgPnlNum);
    }

    // The kit panel's choice, then a housekeeping pass.
    static void use_kit(int kittype) {
        set_hwcfg_kittype(kittype);
        pincfg_housekeeping_gui();
    }

    // Tests compare these results with the kit type and its negation, so they are expected to be
    // exactly 0 or 1.
    static int pin_visible(int control) { return visible(PincfgPnlNum, control); }
    static int pin_dimmed(int control) { return dimmed(PincfgPnlNum, control); }
};

// The first half checks the settings record's defaults. The second half shows that kit 1 makes the
// G508 rings refuse the default function 1: the power-amp ring, left alone, shows 7, and the
// antenna ring keeps the 6 it was given before re-init.
TEST_F(PinConfig, SetUpValuesAndTheMiniKitsRingsThatRefuseCode1) {
    const pinconfig plain = get_pinconfig();
    EXPECT_EQ(plain.refosc, 1);
    EXPECT_EQ(plain.vcocal, 0);
    EXPECT_EQ(plain.pa, 1);
    EXPECT_EQ(plain.lf, 0);
    EXPECT_EQ(plain.vcomode, 0);
    EXPECT_EQ(plain.pinfuncantsel, 1);
    EXPECT_EQ(plain.pinfuncpwramp, 1);
    EXPECT_EQ(plain.pinfuncirq, 3);
    EXPECT_EQ(plain.pinfuncsysclk, 1);
    EXPECT_EQ(plain.pinfuncdclk, 1);
    EXPECT_EQ(plain.pinfuncdata, 1);
    EXPECT_EQ(plain.dacconfig, 0);
    EXPECT_EQ(plain.dacvalue, 0);

    // Only the kit type changes, with no housekeeping pass, so InitPincfgPnl by itself has to take
    // the kit into account.
    set_hwcfg_kittype(1);
    SetCtrlVal(PincfgPnlNum, PINCFG_PFANTSELG508, 6);
    InitPincfgPnl();
    EXPECT_EQ(ring(PINCFG_PFANTSELG508), 6);
    EXPECT_EQ(ring(PINCFG_PFPWRAMPG508), 7);
}

TEST_F(PinConfig, HousekeepingAdaptsThePanelToTheKit) {
    struct Case {
        int kittype;
        const char* irq;
        const char* sysclk;
        const char* dclk;
        const char* data;
        const char* vco;
        const char* lf;
        const char* refosc;
        const char* vcocal;
    };
    // Kit 1 has no IRQ pin and blank DCLK and DATA labels. Kit 1 runs first, so the kit-0 row also
    // checks that a second housekeeping pass undoes the mini-kit layout.
    const Case cases[] = {
        {1, "not available", "Pin 12", " ", " ", "Pin 10, 11", "Pin 9", "Pin 39, 40",
         "Pin 37, 38, 9"},
        {0, "Pin 19", "Pin 13", "Pin 12", "Pin 11", "Pin 9, 10", "Pin 8", "Pin 27, 28",
         "Pin 25, 26, 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kittype);
        use_kit(c.kittype);
        // The kit type is also the expected flag. Kit 1 shows the G508 rings and picture and dims
        // the DCLK, DATA and pull-up controls, and kit 0 does the reverse.
        const int g = c.kittype;
        EXPECT_EQ(text(PINCFG_TXTIRQ), c.irq);
        EXPECT_EQ(text(PINCFG_TXTSYSCLK), c.sysclk);
        EXPECT_EQ(text(PINCFG_TXTDCLK), c.dclk);
        EXPECT_EQ(text(PINCFG_TXTDATA), c.data);
        EXPECT_EQ(text(PINCFG_TXTVCO), c.vco);
        EXPECT_EQ(text(PINCFG_TXTLF), c.lf);
        EXPECT_EQ(text(PINCFG_TXTREFOSC), c.refosc);
        EXPECT_EQ(text(PINCFG_TXTVCOCAL), c.vcocal);
        EXPECT_EQ(pin_visible(PINCFG_PFANTSELG508), g);
        EXPECT_EQ(pin_visible(PINCFG_PFANTSEL), !g);
        EXPECT_EQ(pin_visible(PINCFG_PFPWRAMPG508), g);
        EXPECT_EQ(pin_visible(PINCFG_PFPWRAMP), !g);
        EXPECT_EQ(pin_visible(PINCFG_QMG508PIC), g);
        EXPECT_EQ(pin_visible(PINCFG_QM7310PIC), !g);
        for (int ctl : {PINCFG_PFDCLK, PINCFG_PU_PFDCLK, PINCFG_PI_PFDCLK, PINCFG_PFDATA,
                        PINCFG_PU_PFDATA, PINCFG_PI_PFDATA, PINCFG_PU_PFANTSEL, PINCFG_PU_PFPWRAMP})
            EXPECT_EQ(pin_dimmed(ctl), g) << ctl;
        // The IRQ and SYSCLK controls stay usable on both kits.
        for (int ctl : {PINCFG_PU_PFIRQ, PINCFG_PI_PFIRQ, PINCFG_PU_PFSYSCLK})
            EXPECT_EQ(pin_dimmed(ctl), 0) << ctl;
    }
}

TEST_F(PinConfig, MiniKitInvertBoxFollowsTheFunction) {
    struct Case {
        int ring;
        int invert;
        int function;
        int invert_dimmed;
    };
    // On the mini kit, function 2 dims the invert box and functions 6 and 7 free it, while the
    // matching pull-up box stays dimmed whatever the function.
    const Case cases[] = {
        {PINCFG_PFANTSELG508, PINCFG_PI_PFANTSEL, 2, 1},
        {PINCFG_PFANTSELG508, PINCFG_PI_PFANTSEL, 6, 0},
        {PINCFG_PFPWRAMPG508, PINCFG_PI_PFPWRAMP, 2, 1},
        {PINCFG_PFPWRAMPG508, PINCFG_PI_PFPWRAMP, 7, 0},
    };
    use_kit(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // commit_value runs the control's callback, unlike SetCtrlVal, and that callback is what
        // re-dims the boxes.
        fe_.commit_value(PincfgPnlNum, c.ring, c.function);
        EXPECT_EQ(pin_dimmed(c.invert), c.invert_dimmed);
        EXPECT_EQ(
            pin_dimmed(c.invert == PINCFG_PI_PFANTSEL ? PINCFG_PU_PFANTSEL : PINCFG_PU_PFPWRAMP),
            1);
    }
    // The plain kit's boxes are always usable.
    use_kit(0);
    // The same function 2 that dims the invert box on kit 1 leaves it usable on the plain kit.
    fe_.commit_value(PincfgPnlNum, PINCFG_PFANTSEL, 2);
    EXPECT_EQ(pin_dimmed(PINCFG_PI_PFANTSEL), 0);
}

TEST_F(PinConfig, MiniKitForcesDclkAndDataToFunction1) {
    // DCLK and DATA are each given a non-1 function plus a high bit. After the mini-kit pass, both
    // rings read 1 and the invert and pull-up boxes read 0.
    set_dclk(4 | 0x40);
    set_data(5 | 0x80);
    use_kit(1);
    EXPECT_EQ(ring(PINCFG_PFDCLK), 1);
    EXPECT_EQ(ring(PINCFG_PI_PFDCLK), 0);
    EXPECT_EQ(ring(PINCFG_PFDATA), 1);
    EXPECT_EQ(ring(PINCFG_PU_PFDATA), 0);
    // Data function 5 would show the broken-TX warning (see the warnings test), but once it is
    // forced to 1 the warning stays hidden.
    EXPECT_EQ(pin_visible(PINCFG_PFDATATXBROKENMSG), 0);

    // The plain kit keeps what was chosen.
    use_kit(0);
    // Back on kit 0, DCLK is set to 4 again, and a housekeeping pass leaves the ring at 4.
    set_dclk(4);
    pincfg_housekeeping_gui();
    EXPECT_EQ(ring(PINCFG_PFDCLK), 4);
}

TEST_F(PinConfig, DacControlsShowWhileAPinOutputsTheDac) {
    const int dac_controls[] = {PINCFG_DACTITLE, PINCFG_DACINPUT, PINCFG_DACVALUE, PINCFG_DACCLK2,
                                PINCFG_DACPWM};
    struct Step {
        int ring;
        int function;
        int shown;
    };
    // The DAC controls show while either ring is at function 5. For example, the pair (antenna 5,
    // power-amp 6) shows them because of the antenna ring, and moving the antenna ring to 4 hides
    // them, since 6 alone does not count.
    const Step steps[] = {
        {PINCFG_PFPWRAMP, 5, 1}, {PINCFG_PFPWRAMP, 1, 0}, {PINCFG_PFANTSEL, 5, 1},
        {PINCFG_PFPWRAMP, 5, 1}, {PINCFG_PFPWRAMP, 6, 1}, {PINCFG_PFANTSEL, 4, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.ring << " " << s.function);
        fe_.commit_value(PincfgPnlNum, s.ring, s.function);
        for (int c : dac_controls)
            EXPECT_EQ(pin_visible(c), s.shown) << c;
        EXPECT_EQ(wlstate, WlState::Modified);
        // wlstate goes back to Saved so that the next step's Modified check belongs to that step's
        // own commit.
        set_wlstate(WlState::Saved);
    }
}

TEST_F(PinConfig, WarningsFollowDataFunctionAndVcoCalibrationHardware) {
    struct Case {
        int data;
        int broken_shown;
    };
    // Data functions 4 and 5 show the broken-TX warning, and 7 and 2 hide it again.
    const Case cases[] = {{4, 1}, {5, 1}, {7, 0}, {2, 0}};
    for (const Case& c : cases) {
        fe_.commit_value(PincfgPnlNum, PINCFG_PFDATA, c.data);
        EXPECT_EQ(pin_visible(PINCFG_PFDATATXBROKENMSG), c.broken_shown) << c.data;
    }
    for (int v : {1, 0}) {
        fe_.commit_value(PincfgPnlNum, PINCFG_VCOCAL, v);
        EXPECT_EQ(pin_visible(PINCFG_MSGVCOCAL1), v);
        EXPECT_EQ(pin_visible(PINCFG_MSGVCOCAL2), v);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

TEST_F(PinConfig, VcoModeMovesTheCarrierAndSwitchesTheRfDividerOff) {
    struct Case {
        int mode;
        double freq;
    };
    // Mode 1 gives 169.4 MHz, and modes 2 and 0 give 868.3 MHz. The order 1, 2, 1, 0 makes each
    // case move the carrier away from the previous one.
    const Case cases[] = {{1, 169.4e6}, {2, 868.3e6}, {1, 169.4e6}, {0, 868.3e6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The RF divider is switched on again before every case, so each commit is seen clearing
        // it.
        set_rfdiv(1);
        set_wlstate(WlState::Saved);
        fe_.commit_value(PincfgPnlNum, PINCFG_VCO, c.mode);
        EXPECT_DOUBLE_EQ(get_freq(), c.freq);
        EXPECT_EQ(get_rfdiv(), 0);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

TEST_F(PinConfig, ReferenceOscillatorSetsItsDefaults) {
    struct Case {
        int refosc;
        int xtalcap;
        double afc_ppm;
    };
    // Oscillator 0 gives crystal capacitance 12 and 10 ppm, and oscillator 1 gives 0 and 1 ppm.
    // The outer AFC limit is carrier × 1e-6 × 2 × ppm; for example, 868.3 MHz at 10 ppm gives
    // 17366 Hz.
    const Case cases[] = {{0, 12, 10.0}, {1, 0, 1.0}};
    // The callback reads the inner-loop flag before its chain runs: settle it first.
    modified();
    ASSERT_EQ(state_get_useinnerafcloop(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refosc);
        set_wlstate(WlState::Saved);
        fe_.commit_value(PincfgPnlNum, PINCFG_REFOSC, c.refosc);
        EXPECT_EQ(get_xtalcap(), c.xtalcap);
        EXPECT_DOUBLE_EQ(state_get_maxafc_outer(), get_freq() * 1e-6 * 2.0 * c.afc_ppm);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

TEST_F(PinConfig, InternalLoopFilterRaisesFilterCode0To1) {
    struct Case {
        int lf;
        int control;
        int kept;
    };
    // With the internal loop filter (lf 0), a filter code of 0 committed on either direction is
    // raised to 1, and with lf 1 it stays at 0.
    const Case cases[] = {
        {0, PHY_FLTRX, 1},
        {0, PHY_FLTTX, 1},
        {1, PHY_FLTRX, 0},
        {1, PHY_FLTTX, 0},
    };
    DisplayPanel(PhyPnlNum);
    for (int c : {PHY_FLTTX, PHY_FLTRX})
        SetCtrlAttribute(PhyPnlNum, c, ATTR_VISIBLE, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lf << " " << c.control);
        fe_.commit_value(PincfgPnlNum, PINCFG_LF, c.lf);
        // Saved is set between the two commits, so the Modified check belongs to the filter commit
        // alone.
        set_wlstate(WlState::Saved);
        fe_.commit_value(PhyPnlNum, c.control, 0);
        EXPECT_EQ(c.control == PHY_FLTRX ? get_filt_rx() : get_filt_tx(), c.kept);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

} // namespace
