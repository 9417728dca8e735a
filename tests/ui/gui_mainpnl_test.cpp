// Main panel: modes, packet period, acknowledgement, panel buttons, warnings and currents,
// driven through the headless front-end.
#include "ui/gui_mainpnl.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_current.h"
#include "engine/compute_timing.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "support/tool_fixture.h"
#include "ui/gui_xpertpnl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Registers the main panel's callbacks and resets the shared settings before start(). The project
// is left Modified, so tests can assert Modified after clicks or watch it move to another state.
class MainPanel : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_mainpnl_callbacks();
        // mode_part and compiler are global state. They get fixed values before start(), so the
        // first panel state does not depend on an earlier test.
        state.mode_part = {0, 0, 10.0, 0, 0, 10.0};
        state.compiler = 0;
        // The build buttons work in dir_/prj. TearDown clears projectdir, so later fixtures start
        // with no project folder.
        projectdir = dir_ / "prj";
        start();
        set_wlstate(WlState::Modified);
        modified();
    }
    void TearDown() override {
        projectdir.clear();
        ToolFixture::TearDown();
    }

    static int box(int control) {
        int v = -1;
        GetCtrlVal(MainPnlNum, control, &v);
        return v;
    }
    // Reads a numeric control as a double. The -1 start value fails every check below, which
    // expects 0, a typed period or a computed current.
    static double number(int control) {
        double v = -1;
        GetCtrlVal(MainPnlNum, control, &v);
        return v;
    }
    static std::string text(int panel, int control) {
        std::string t;
        GetCtrlVal(panel, control, &t);
        return t;
    }
    static std::string label(int control) {
        std::string t;
        GetCtrlAttribute(MainPnlNum, control, ATTR_LABEL_TEXT, &t);
        return t;
    }
    // Reads the text colour attribute as an int, so both warning labels can be compared with one
    // colour value.
    static int color(int panel, int control) {
        int v = -1;
        GetCtrlAttribute(panel, control, ATTR_TEXT_COLOR, &v);
        return v;
    }
};

// The three receive boxes behave as one radio choice: rxmode 0 is RXCONT, 1 is WOR and 2 is
// RXSYNC. RXSYNC dims TX_PERIODIC and TX_ONDEMAND but never TX_PERIODICX. The synchronous timing
// button is enabled only in RXSYNC.
TEST_F(MainPanel, ReceiveBoxesActAsOneChoice) {
    struct Case {
        int click;
        int rxmode;
        int boxes[3];  // RXCONT, WOR, RXSYNC
        int tx_dimmed; // TX_PERIODIC and TX_ONDEMAND
        int worbut_dimmed;
        int rxia_dimmed;
        int synctiming_dimmed;
        const char* note;
    };
    const Case cases[] = {
        {MAINPNL_WOR, 1, {0, 1, 0}, 0, 0, 0, 1, "(idle current)"},
        {MAINPNL_WOR, 1, {0, 1, 0}, 0, 0, 0, 1, "(idle current)"}, // clicked while set
        {MAINPNL_RXSYNC, 2, {0, 0, 1}, 1, 1, 0, 0, " "},
        {MAINPNL_RXCONT, 0, {1, 0, 0}, 0, 1, 1, 1, " "},
    };
    // Rows share one panel and run in order, so each starts from the previous row's mode. The
    // second WOR row shows that clicking an already set box leaves it set.
    for (const Case& c : cases) {
        fe_.click(MainPnlNum, c.click);
        EXPECT_EQ(state_get_rxmode(), c.rxmode) << c.click;
        EXPECT_EQ(box(MAINPNL_RXCONT), c.boxes[0]) << c.click;
        EXPECT_EQ(box(MAINPNL_WOR), c.boxes[1]) << c.click;
        EXPECT_EQ(box(MAINPNL_RXSYNC), c.boxes[2]) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_TX_PERIODIC), c.tx_dimmed) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_TX_ONDEMAND), c.tx_dimmed) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_TX_PERIODICX), 0) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_WORBUT), c.worbut_dimmed) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_RXIA), c.rxia_dimmed) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_SNYCTIMING), c.synctiming_dimmed) << c.click;
        EXPECT_EQ(text(MainPnlNum, MAINPNL_RXIAMSG), c.note) << c.click;
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

// The transmit boxes map to txmode 0 (periodic), 1 (periodic X) and 2 (on demand). On demand dims
// the packet gap and TXIA. Only periodic X shows the watch crystal message.
TEST_F(MainPanel, TransmitBoxesActAsOneChoice) {
    struct Case {
        int click;
        int txmode;
        int boxes[3];      // TX_PERIODIC, TX_PERIODICX, TX_ONDEMAND
        int period_dimmed; // PACKETGAP and TXIA
        int watch_crystal;
    };
    const Case cases[] = {
        {MAINPNL_TX_PERIODIC, 0, {1, 0, 0}, 0, 0}, // clicked while set
        {MAINPNL_TX_ONDEMAND, 2, {0, 0, 1}, 1, 0},
        {MAINPNL_TX_PERIODICX, 1, {0, 1, 0}, 0, 1},
        {MAINPNL_TX_PERIODIC, 0, {1, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        fe_.click(MainPnlNum, c.click);
        EXPECT_EQ(state_get_txmode(), c.txmode) << c.click;
        EXPECT_EQ(box(MAINPNL_TX_PERIODIC), c.boxes[0]) << c.click;
        EXPECT_EQ(box(MAINPNL_TX_PERIODICX), c.boxes[1]) << c.click;
        EXPECT_EQ(box(MAINPNL_TX_ONDEMAND), c.boxes[2]) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_PACKETGAP), c.period_dimmed) << c.click;
        EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_TXIA), c.period_dimmed) << c.click;
        EXPECT_EQ(visible(MainPnlNum, MAINPNL_MSGLPXOSC), c.watch_crystal) << c.click;
    }
}

// Synchronized receive forces txmode 1, and the boxes are updated to show it without a transmit
// click.
TEST_F(MainPanel, SynchronizedReceiveShowsTheForcedTransmitMode) {
    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    EXPECT_EQ(state_get_txmode(), 1);
    EXPECT_EQ(box(MAINPNL_TX_PERIODIC), 0);
    EXPECT_EQ(box(MAINPNL_TX_PERIODICX), 1);
    EXPECT_EQ(visible(MainPnlNum, MAINPNL_MSGLPXOSC), 1);
}

TEST_F(MainPanel, PacketPeriodIsStoredAndMirrored) {
    struct Case {
        double typed;
        double stored;
    };
    // Typed values at or below zero are stored as 1.0; for example 0.0 and -3.0 both become 1.0.
    // The stored value is written back to the control and to the synchronous packet period.
    const Case cases[] = {{2.5, 2.5}, {0.0, 1.0}, {-3.0, 1.0}, {60.0, 60.0}};
    for (const Case& c : cases) {
        fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, c.typed);
        EXPECT_EQ(state_get_packetper(), c.stored) << c.typed;
        EXPECT_EQ(number(MAINPNL_PACKETGAP), c.stored) << c.typed;
        EXPECT_EQ(get_sync_packetperiod(), c.stored) << c.typed;
        EXPECT_EQ(wlstate, WlState::Modified);
    }
    // None of these ordinary periods switches on the extended mode.
    EXPECT_EQ(is_internalversion(), 0);
}

TEST_F(MainPanel, AccessValueSwitchesExtendedModeAndKeepsThePeriod) {
    fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 2.5);
    // This value switches the extended mode on and shows PHY_MANUALFIF. The period already stored,
    // 2.5, is not replaced, neither in the state nor on the control.
    fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 9813.0);
    EXPECT_EQ(is_internalversion(), 1);
    EXPECT_EQ(visible(PhyPnlNum, PHY_MANUALFIF), 1);
    EXPECT_EQ(state_get_packetper(), 2.5);
    EXPECT_EQ(number(MAINPNL_PACKETGAP), 2.5);
    // Once on, the access value is again only a way back to the same period.
    fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 9813.0);
    EXPECT_EQ(state_get_packetper(), 2.5);
}

TEST_F(MainPanel, RetransmissionsFollowTheAcknowledgement) {
    // The retransmission count stays dimmed until acknowledgement is on. The count typed while it
    // was on, 3, is kept in both the state and the panel getter after acknowledgement is turned
    // off again.
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_ACKNRRETX), 1);
    fe_.click(MainPnlNum, MAINPNL_ACK);
    EXPECT_EQ(state_get_ack(), 1);
    EXPECT_EQ(box(MAINPNL_ACK), 1);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_ACKNRRETX), 0);
    fe_.commit_value(MainPnlNum, MAINPNL_ACKNRRETX, 3);
    EXPECT_EQ(state_get_ack_nr_retx(), 3);
    fe_.click(MainPnlNum, MAINPNL_ACK);
    EXPECT_EQ(state_get_ack(), 0);
    EXPECT_EQ(dimmed(MainPnlNum, MAINPNL_ACKNRRETX), 1);
    EXPECT_EQ(state_get_ack_nr_retx(), 3);
    EXPECT_EQ(gui_get_mainpnl_ack_nr_retx(), 3);
}

TEST_F(MainPanel, LposcWarningShowsOnBothPanelsForWakeOnRadioInItsBand) {
    struct Case {
        int mode_box;
        double fxtal_hz;
        int shown;
    };
    // Only WOR with a crystal from 33 MHz to 47 MHz shows the warning; both ends are included.
    // 32.9 MHz, 47.1 MHz and the other receive modes hide it.
    const Case cases[] = {
        {MAINPNL_WOR, 40e6, 1},    {MAINPNL_WOR, 33e6, 1},   {MAINPNL_WOR, 47e6, 1},
        {MAINPNL_WOR, 32.9e6, 0},  {MAINPNL_WOR, 47.1e6, 0}, {MAINPNL_RXCONT, 40e6, 0},
        {MAINPNL_RXSYNC, 40e6, 0},
    };
    for (const Case& c : cases) {
        set_xtal_frequency(c.fxtal_hz);
        fe_.click(MainPnlNum, c.mode_box);
        // The warning has a different control id on each panel. Its text colour is checked even
        // when it is hidden.
        for (int panel : {MainPnlNum, PhyPnlNum}) {
            const int control = panel == MainPnlNum ? MAINPNL_LPOSCUNCAL : PHY_LPOSCUNCAL;
            EXPECT_EQ(visible(panel, control), c.shown) << c.mode_box << " " << c.fxtal_hz;
            EXPECT_EQ(color(panel, control), 0xFF0000);
        }
    }
}

TEST_F(MainPanel, VcoCalibrationButtonNeedsTheExternalInductor) {
    struct Case {
        int vcomode;
        int vcocal;
        bool extended;
        int shown;
    };
    // vcomode 1 with vcocal 1 shows the button. Extended mode also shows it with vcomode 1 and
    // vcocal 0. Extended mode is only ever switched on, so the extended rows come last.
    const Case cases[] = {
        {1, 1, false, 1}, {1, 0, false, 0}, {0, 1, false, 0},
        {2, 1, false, 0}, {1, 0, true, 1},  {0, 0, true, 0},
    };
    for (const Case& c : cases) {
        if (c.extended) set_internalversion();
        set_vcomode(c.vcomode);
        set_vcocal(c.vcocal);
        // housekeeping_gui runs after the setters so that the panel reflects them before
        // visibility is read.
        housekeeping_gui();
        EXPECT_EQ(visible(MainPnlNum, MAINPNL_VCOCAL), c.shown)
            << c.vcomode << " " << c.vcocal << " " << c.extended;
    }
}

TEST_F(MainPanel, ButtonsOpenTheirPanels) {
    // vcomode 1 and vcocal 1 make the VCOCAL button visible, so its row can click it.
    set_vcomode(1);
    set_vcocal(1);
    housekeeping_gui();
    set_wlstate(WlState::Saved);
    const std::pair<int, int> buttons[] = {
        {MAINPNL_HWCFG, HwcfgPnlNum},
        {MAINPNL_PINCFG, PincfgPnlNum},
        {MAINPNL_PHY, PhyPnlNum},
        {MAINPNL_VCOCAL, VcoCalPnlNum},
        {MAINPNL_FRAMING, FramingPnlNum},
        {MAINPNL_EXPERT_2, ExpertPnlNum},
        {MAINPNL_BASICTEST, BasicTestsPnlNum},
    };
    for (const auto& [button, panel] : buttons) {
        EXPECT_EQ(panel_visible(panel), 0) << button;
        fe_.click(MainPnlNum, button);
        EXPECT_EQ(panel_visible(panel), 1) << button;
    }
    // The synchronous timing button is dimmed outside RXSYNC, so the mode is chosen first.
    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    fe_.click(MainPnlNum, MAINPNL_SNYCTIMING);
    EXPECT_EQ(panel_visible(SynctimingPnlNum), 1);
}

TEST_F(MainPanel, BuildButtonsAreLabelledWithTheSubProjects) {
    EXPECT_EQ(label(MAINPNL_CDMASTER), "Compile & Download MASTER");
    EXPECT_EQ(label(MAINPNL_CDSLAVE), "Compile & Download SLAVE");
    EXPECT_EQ(label(MAINPNL_EDITMASTER), "Edit MASTER");
    EXPECT_EQ(label(MAINPNL_EDITSLAVE), "Edit SLAVE");
}

TEST_F(MainPanel, BuildButtonsBuildTheirSubProject) {
    // The build tool notes which project file it was given.
    const fs::path tool = dir_ / "vv" / "bin" / "vovezurarova";
    // The shell script appends its second argument, the project file, as one line to dir_/built,
    // and owner_all makes it executable. Each build click therefore leaves a trace of what it was
    // given.
    dir_.put(tool, "#!/bin/sh\necho \"$2\" >> '" + (dir_ / "built").string() + "'\n");
    fs::permissions(tool, fs::perms::owner_all);
    set_wlstate(WlState::Saved);
    std::string built;
    for (const auto& [button, name] :
         {std::pair{MAINPNL_CDMASTER, "MASTER"}, std::pair{MAINPNL_CDSLAVE, "SLAVE"}}) {
        // The sub-project folder exists but has no generated config.c. Each build therefore ends
        // in the queued failure warning, after the tool has already run.
        fs::create_directories(projectdir / name);
        // No generated config.c: the build cannot count as fresh.
        fe_.expect_message("Warning", std::string("Compilation has failed.\nPlease open ") + name +
                                          ".cbp using DoDedu::Vavara and compile manually to "
                                          "see what is causing this problem.");
        fe_.click(MainPnlNum, button);
        // The expected line for each button is projectdir/NAME/NAME.cbp, in click order: MASTER
        // first, then SLAVE.
        built += (projectdir / name / (std::string(name) + ".cbp")).string() + "\n";
    }
    EXPECT_EQ(dir_.text_of("built"), built);
}

TEST_F(MainPanel, CalculateRegistersMovesToStateOne) {
    fe_.click(MainPnlNum, MAINPNL_CALCREGS);
    EXPECT_EQ(wlstate, WlState::Calculated);
}

TEST_F(MainPanel, ExpertLedCannotBeLitByHand) {
    fe_.click(MainPnlNum, MAINPNL_EXPERTLED);
    EXPECT_EQ(box(MAINPNL_EXPERTLED), 0);
}

TEST_F(MainPanel, SwitchingTheExpertLedOffDiscardsTheOverrides) {
    // qm7310_regs is global. The first expert register is changed here and copied back at the end.
    qm7310_reg& entry = qm7310_regs[xpertregs[0]];
    const qm7310_reg saved = entry;
    entry.value = 0x12;
    entry.xpertvalue = 0x34;
    entry.usexpertvalue = 1;
    set_wlstate(WlState::Saved);
    // A register with usexpertvalue set lights the LED, which the ASSERT requires before the click
    // can be tested.
    update_expertled();
    ASSERT_EQ(box(MAINPNL_EXPERTLED), 1);
    // Clicking the lit LED drops the override: usexpertvalue becomes 0 and xpertvalue takes the
    // register value, so 0x34 becomes 0x12. The project falls back to Calculated from Saved.
    fe_.click(MainPnlNum, MAINPNL_EXPERTLED);
    EXPECT_EQ(entry.usexpertvalue, 0);
    EXPECT_EQ(entry.xpertvalue, 0x12);
    EXPECT_EQ(box(MAINPNL_EXPERTLED), 0);
    EXPECT_EQ(wlstate, WlState::Calculated);
    entry = saved;
}

TEST_F(MainPanel, InitClearsLedAndAcknowledgement) {
    fe_.click(MainPnlNum, MAINPNL_ACK);
    set_xpertled(1);
    // Acknowledgement and the LED are both set first, so the check shows that InitMainPnl clears
    // each of them.
    InitMainPnl();
    EXPECT_EQ(box(MAINPNL_EXPERTLED), 0);
    EXPECT_EQ(box(MAINPNL_ACK), 0);
}

TEST_F(MainPanel, RxAverageCurrentFollowsTheReceiveMode) {
    // The preset 123.0 has to be replaced by the WOR click with a computed positive current, which
    // RXIA then shows. RXCONT shows 0.
    set_RX_IA_rxstartuppnl(123.0);
    fe_.click(MainPnlNum, MAINPNL_WOR);
    EXPECT_GT(get_RX_IA_rxstartuppnl(), 0.0);
    EXPECT_DOUBLE_EQ(number(MAINPNL_RXIA), get_RX_IA_rxstartuppnl());
    fe_.click(MainPnlNum, MAINPNL_RXCONT);
    EXPECT_EQ(number(MAINPNL_RXIA), 0.0);

    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    // Without acknowledgement, synchronized receive shows exactly compute_syncrx_current.
    const double without_ack = number(MAINPNL_RXIA);
    EXPECT_DOUBLE_EQ(without_ack, compute_syncrx_current());
    EXPECT_GT(without_ack, 0.0);
}

TEST_F(MainPanel, AcknowledgementAddsItsTransmitShareInSynchronizedReceive) {
    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 2.0);
    fe_.click(MainPnlNum, MAINPNL_ACK);
    // The packet period of 2.0 s is 2000 ms. The transmit share is compute_itx scaled by 1000 and
    // weighted by one packet's length over those 2000 ms, and RXIA must show it added to the
    // receive current.
    const double share_ua = compute_itx() * 1000.0 * compute_total_packetlen_ms(1) / 2000.0;
    EXPECT_GT(share_ua, 0.0);
    EXPECT_DOUBLE_EQ(number(MAINPNL_RXIA), compute_syncrx_current() + share_ua);
}

} // namespace
