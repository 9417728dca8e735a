// Wake-on-radio and RX start-up panels: the settings they edit, the hand-set RSSI settling
// time as an expert override, and the average-current model, on the template project in
// wake-on-radio mode.
#include "engine/compute_current.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/fileio.h"
#include "platform/sys/program_dir.h"
#include "support/tool_fixture.h"
#include "ui/gui_rxstartuppnl.h"
#include "ui/gui_xpertpnl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// This is the index in qm7310_regs and xpertregs of the RSSI settling-time register. Its values
// are to_log_35 codes, which from_log_35 turns back into a count.
constexpr int kTmgRxRssi = 0x228;
// The tests also set bit 1, which switches the AGC time unit in the same way.
constexpr int kWorFlags = 0x3002; // bit 0 RSSI unit in bit periods, bit 2 wake on energy

class RxStartup : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_rxstartuppnl_callbacks();
        register_gui_xpertpnl_callbacks();
        start();
        // read_xml gives 0 on success. The assertion stops the test if the template state cannot
        // be read.
        ASSERT_EQ(read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME), 0);
        state_set_rxmode(1);
        // modified() runs the rules after the receive mode is set directly in the state.
        modified();
        // The main panel offers the button in wake-on-radio mode.
        SetCtrlAttribute(MainPnlNum, MAINPNL_WORBUT, ATTR_DIMMED, 0);
        fe_.click(MainPnlNum, MAINPNL_WORBUT);
        ASSERT_EQ(panel_visible(WORPnlNum), 1);
    }

    // Starts at NaN, so a control that gives back nothing fails every EXPECT_NEAR.
    static double num(int panel, int control) {
        double v = NAN;
        GetCtrlVal(panel, control, &v);
        return v;
    }
    static int box(int panel, int control) {
        int v = -1;
        GetCtrlVal(panel, control, &v);
        return v;
    }
    static std::string text(int panel, int control) {
        std::string v;
        GetCtrlVal(panel, control, &v);
        return v;
    }
    // A click toggles the box, so set_trigger clicks only when the box differs. The assertion
    // returns from this helper only, not from the calling test.
    void set_trigger(int on) {
        if (box(WORPnlNum, WORPNL_COMPBGNDRSSI) != on) fe_.click(WORPnlNum, WORPNL_COMPBGNDRSSI);
        ASSERT_EQ(state_get_wor_trigger_on_energy(1), on);
    }
};

// Describes one wake-up phase: a name used in messages, its duration in microseconds, and the
// panel controls for its current and its average share.
struct Phase {
    const char* name;
    double (*t_us)();
    int current;
    int share;
};

// The order matters. The trigger test reads these rows by index, with 6 as the RSSI phase and 7 as
// the PA1 phase.
const Phase phases[] = {
    {"xo", state_get_wakeupxoearly_US, RXSTARTPNL_XOEARLYI, RXSTARTPNL_XOEARLYIA},
    {"boost", state_get_tmgrxboost_US, RXSTARTPNL_RXBOOSTI, RXSTARTPNL_RXBOOSTIA},
    {"settle", state_get_tmgrxsettle_US, RXSTARTPNL_RXSETTLEI, RXSTARTPNL_RXSETTLEIA},
    {"offs", state_get_tmgrxoffsacq_US, RXSTARTPNL_RXOFFSACQI, RXSTARTPNL_RXOFFSACQIA},
    {"coarse", state_get_tmgrxcoarseagc_US, RXSTARTPNL_RXCOARSEAGCI, RXSTARTPNL_RXCOARSEAGCIA},
    {"agc", [] { return state_get_tmgrxagc_US(1); }, RXSTARTPNL_RXAGCI, RXSTARTPNL_RXAGCIA},
    {"rssi", [] { return state_get_tmgrxrssi_US(1); }, RXSTARTPNL_RXRSSII, RXSTARTPNL_RXRSSIIA},
    {"pa1", [] { return state_get_tmgrxpa1_US(1); }, RXSTARTPNL_RXPA1I, RXSTARTPNL_RXPA1IA},
};

void expect_close(double actual, double expected, const std::string& what) {
    // The tolerance is relative, plus 1e-12 absolute, so an expected value of exactly 0 still
    // passes.
    EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected) + 1e-12) << what;
}

TEST_F(RxStartup, EachPhaseContributesItsChargeOverThePeriod) {
    // The periods include 65535 ms, the largest tried, as well as short ones.
    for (int period : {1000, 250, 65535}) {
        fe_.commit_value(WORPnlNum, WORPNL_WORPER, period);
        ASSERT_EQ(state_get_worper(), period);
        for (const Phase& p : phases) {
            const double i = num(RxstartPnlNum, p.current);
            // us * uA over ms: at 1000 ms, 1000 us at 5000 uA give 5 uA.
            expect_close(num(RxstartPnlNum, p.share), p.t_us() * i / (period * 1000.0),
                         std::string(p.name) + " " + std::to_string(period));
        }
    }
    const double i_rx = get_rx_current();
    expect_close(num(RxstartPnlNum, RXSTARTPNL_XOEARLYI), get_refosc_current(), "I_ref");
    for (int c : {RXSTARTPNL_RXBOOSTI, RXSTARTPNL_RXSETTLEI})
        expect_close(num(RxstartPnlNum, c), get_synthrx_current(), "I_syn");
    for (int c : {RXSTARTPNL_RXOFFSACQI, RXSTARTPNL_RXCOARSEAGCI, RXSTARTPNL_RXAGCI,
                  RXSTARTPNL_RXRSSII, RXSTARTPNL_RXPA1I})
        expect_close(num(RxstartPnlNum, c), i_rx, "I_rx");
    // The main panel shows the same receive current divided by 1000, so it is in a different unit.
    expect_close(num(MainPnlNum, MAINPNL_RXI), i_rx / 1000.0, "main panel RX current");
}

TEST_F(RxStartup, TriggerDecidesWhichListeningPhaseCounts) {
    for (int trig : {1, 0}) {
        set_trigger(trig);
        double sh[8];
        for (int k = 0; k < 8; ++k)
            sh[k] = num(RxstartPnlNum, phases[k].share);
        // Only one listening phase counts: RSSI when waking on energy, PA1 otherwise. The WOR
        // panel splits the total into power-down, XO share, boost plus settle, and the rest.
        const double listen = trig ? sh[6] : sh[7];
        const double i_pd = get_i_powerdown();
        const double total = i_pd + sh[0] + sh[1] + sh[2] + sh[3] + sh[4] + sh[5] + listen;
        const std::string t = "trigger " + std::to_string(trig);
        expect_close(num(RxstartPnlNum, RXSTARTPNL_RXIA), total, t);
        expect_close(num(WORPnlNum, WORPNL_RXIA), total, t);
        expect_close(num(WORPnlNum, WORPNL_IAOFF), i_pd, t);
        expect_close(num(WORPnlNum, WORPNL_IAXTAL), sh[0], t);
        expect_close(num(WORPnlNum, WORPNL_IASYNTH), sh[1] + sh[2], t);
        expect_close(num(WORPnlNum, WORPNL_IARXON), sh[3] + sh[4] + sh[5] + listen, t);

        EXPECT_EQ(dimmed(RxstartPnlNum, RXSTARTPNL_RXRSSII), !trig) << t;
        EXPECT_EQ(dimmed(RxstartPnlNum, RXSTARTPNL_RXRSSIIA), !trig) << t;
        EXPECT_EQ(dimmed(RxstartPnlNum, RXSTARTPNL_RXPA1I), trig) << t;
        EXPECT_EQ(dimmed(RxstartPnlNum, RXSTARTPNL_RXPA1IA), trig) << t;
        for (int c :
             {WORPNL_RSSIABSTHR_DB, WORPNL_BGNDRSSITHR_DB, WORPNL_ADJUSTTRSSI, WORPNL_TXTRSSIBIT})
            EXPECT_EQ(dimmed(WORPnlNum, c), !trig) << t << " control " << c;
        EXPECT_EQ(visible(WORPnlNum, WORPNL_RSSHITHRMSG1), trig) << t;
        EXPECT_EQ(visible(WORPnlNum, WORPNL_RSSHITHRMSG0), !trig) << t;
        EXPECT_EQ(wlstate, WlState::Modified) << t;
    }
}

TEST_F(RxStartup, DurationsShowBitPeriodsWhereTheUnitSaysSo) {
    for (int bits : {0, 1}) {
        // AGC unit is bit 1, RSSI unit bit 0 of the flags override.
        qm7310_regs[kWorFlags].xpertvalue = static_cast<uint8_t>(bits ? 0x03 : 0x00);
        qm7310_regs[kWorFlags].usexpertvalue = 1;
        // The registers were written directly, so a housekeeping pass is needed to redraw the
        // panels.
        housekeeping_gui();
        const std::string unit = bits ? "bit" : "us";
        EXPECT_EQ(text(RxstartPnlNum, RXSTARTPNL_TAGCUNIT), unit);
        EXPECT_EQ(text(RxstartPnlNum, RXSTARTPNL_TRSSIUNIT), unit);
        EXPECT_EQ(num(RxstartPnlNum, RXSTARTPNL_RXAGC),
                  bits ? from_log_35(state_get_tmgrxagc_B(1)) : state_get_tmgrxagc_US(1));
        EXPECT_EQ(num(RxstartPnlNum, RXSTARTPNL_RXRSSI),
                  bits ? from_log_35(state_get_tmgrxrssi_B(1)) : state_get_tmgrxrssi_US(1));
        EXPECT_EQ(num(RxstartPnlNum, RXSTARTPNL_RXPA1), from_log_35(state_get_tmgrxpa1_B(1)));
        EXPECT_EQ(num(RxstartPnlNum, RXSTARTPNL_XOEARLY), state_get_wakeupxoearly_US());
    }
}

TEST_F(RxStartup, UnreasonableSettlingTimeIsFlagged) {
    struct Case {
        int trig;
        int bits;
        unsigned count;
        int shown;
    };
    // In these cases, a count of 0 is flagged only while waking on energy. In bit units, 16 is
    // flagged and 15 is not, with either trigger. In microseconds, 16 and 3968 are not flagged.
    const Case cases[] = {
        {1, 1, 0, 1},  {1, 0, 0, 1},  {0, 1, 0, 0},  {1, 1, 16, 1},
        {1, 1, 15, 0}, {1, 0, 16, 0}, {0, 1, 16, 1}, {1, 0, 3968, 0},
    };
    for (const Case& c : cases) {
        // The trigger goes to bit 2 and c.bits to bit 0, so only the RSSI unit changes here.
        qm7310_regs[kWorFlags].xpertvalue = static_cast<uint8_t>(c.trig << 2 | c.bits);
        qm7310_regs[kWorFlags].usexpertvalue = 1;
        qm7310_regs[kTmgRxRssi].xpertvalue = to_log_35(c.count);
        qm7310_regs[kTmgRxRssi].usexpertvalue = 1;
        housekeeping_gui();
        const std::string t =
            std::to_string(c.trig) + std::to_string(c.bits) + " " + std::to_string(c.count);
        EXPECT_EQ(visible(WORPnlNum, WORPNL_TXTTRSSIOFF), c.shown) << t;
        // The box shows the count itself, so every listed count has to come back unchanged through
        // to_log_35 and from_log_35.
        EXPECT_EQ(box(WORPnlNum, WORPNL_TRSSI), static_cast<int>(c.count)) << t;
        EXPECT_EQ(text(WORPnlNum, WORPNL_TXTTRSSIUNIT), c.bits ? "bit" : "us") << t;
        EXPECT_EQ(box(WORPnlNum, WORPNL_ADJUSTTRSSI), 1) << t;
        EXPECT_EQ(box(WORPnlNum, WORPNL_COMPBGNDRSSI), c.trig) << t;
    }
}

TEST_F(RxStartup, ManualSettlingTimeIsTheExpertOverrideOf0x228) {
    set_trigger(1);
    // Table rows count from 1 and xpertregs from 0, so the row is one past the register's index.
    // The loop has no bound and relies on the register being listed.
    const int row = [] {
        int r = 1;
        while (xpertregs[r - 1] != kTmgRxRssi)
            ++r;
        return r;
    }();
    auto custom_cell = [&] {
        int v = -1;
        // Column 4 is the cell this test compares with the override value.
        GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(4, row), &v);
        return v;
    };
    const int shown_before = box(WORPnlNum, WORPNL_TRSSI);
    // Turning the override on takes over the count the box showed, stored as its log-35 code.
    fe_.click(WORPnlNum, WORPNL_ADJUSTTRSSI);
    EXPECT_EQ(qm7310_regs[kTmgRxRssi].usexpertvalue, 1);
    EXPECT_EQ(qm7310_regs[kTmgRxRssi].xpertvalue, to_log_35(shown_before));
    EXPECT_EQ(dimmed(WORPnlNum, WORPNL_TRSSI), 0);

    struct Case {
        int typed;
        uint8_t code;
    };
    for (const Case c :
         {Case{100, to_log_35(100)}, Case{101, to_log_35(101)}, Case{5000, 0xFF}, Case{-5, 0}}) {
        fe_.commit_value(WORPnlNum, WORPNL_TRSSI, c.typed);
        EXPECT_EQ(qm7310_regs[kTmgRxRssi].xpertvalue, c.code) << c.typed;
        EXPECT_EQ(custom_cell(), c.code) << c.typed;
        EXPECT_EQ(box(WORPnlNum, WORPNL_TRSSI), from_log_35(c.code)) << c.typed;
        EXPECT_EQ(box(MainPnlNum, MAINPNL_EXPERTLED), 1) << c.typed;
        EXPECT_EQ(wlstate, WlState::Modified) << c.typed;
    }

    // The second click releases the override. The override value returns to the plain register
    // value, the expert LED goes out, and the control is dimmed again.
    fe_.click(WORPnlNum, WORPNL_ADJUSTTRSSI);
    EXPECT_EQ(qm7310_regs[kTmgRxRssi].usexpertvalue, 0);
    EXPECT_EQ(qm7310_regs[kTmgRxRssi].xpertvalue, qm7310_regs[kTmgRxRssi].value);
    EXPECT_EQ(custom_cell(), qm7310_regs[kTmgRxRssi].value);
    EXPECT_EQ(box(MainPnlNum, MAINPNL_EXPERTLED), 0);
    EXPECT_EQ(dimmed(WORPnlNum, WORPNL_TRSSI), 1);
    EXPECT_EQ(box(WORPnlNum, WORPNL_TRSSI), from_log_35(state_get_tmgrxrssi_B(0)));
}

TEST_F(RxStartup, EditsGoIntoTheSettings) {
    set_trigger(1);
    fe_.commit_value(WORPnlNum, WORPNL_RSSIABSTHR_DB, -100);
    fe_.commit_value(WORPnlNum, WORPNL_BGNDRSSITHR_DB, 12);
    EXPECT_EQ(state_get_wor_rssiabsthr(), -100);
    EXPECT_EQ(state_get_wor_rssirelthr(), 12);
    // Calculated is set so that the Modified check shows the period commit moved wlstate back.
    set_wlstate(WlState::Calculated);
    fe_.commit_value(WORPnlNum, WORPNL_WORPER, 2000);
    EXPECT_EQ(state_get_worper(), 2000);
    // With a 2000 ms period, the wake-up preamble comes out at 2400 ms.
    EXPECT_EQ(state_get_wakeup_preamble_len_ms(), 2400);
    EXPECT_EQ(wlstate, WlState::Modified);
    // The period's range keeps 0 ms out of the model, and any period shorter than the one tick
    // of the firmware's 640 Hz oscillator that 2 ms give.
    fe_.commit_value(WORPnlNum, WORPNL_WORPER, 0);
    EXPECT_EQ(state_get_worper(), 2);
    fe_.commit_value(WORPnlNum, WORPNL_WORPER, 1);
    EXPECT_EQ(state_get_worper(), 2);
}

TEST_F(RxStartup, BrokenPeriodFromAStateFileDoesNotDivideByZero) {
    // A period of 0 is put straight into the state, past the control's range, as a state file
    // could. The following pass must still give a finite average.
    state_set_worper(0);
    rxstartup_housekeeping_gui();
    const double total = num(RxstartPnlNum, RXSTARTPNL_RXIA);
    EXPECT_TRUE(std::isfinite(total));
    state_set_worper(1);
    rxstartup_housekeeping_gui();
    // A period of 1 ms gives the same average as 0 ms, so both are treated alike.
    EXPECT_EQ(num(RxstartPnlNum, RXSTARTPNL_RXIA), total);
}

TEST_F(RxStartup, PanelsOpenAndTheWorPanelFollowsTheReceiveMode) {
    // A single left click on the label does not open the RX start-up panel, but a double click
    // does.
    fe_.left_click(WORPnlNum, WORPNL_TEXTMSG_3);
    EXPECT_EQ(panel_visible(RxstartPnlNum), 0);
    fe_.double_click(WORPnlNum, WORPNL_TEXTMSG_3);
    EXPECT_EQ(panel_visible(RxstartPnlNum), 1);

    housekeeping_gui();
    EXPECT_EQ(panel_visible(WORPnlNum), 1);
    // The WOR panel is shown while the receive mode is 1. Setting mode 0 and running the rules
    // hides it.
    state_set_rxmode(0);
    modified();
    EXPECT_EQ(panel_visible(WORPnlNum), 0);
}

} // namespace
