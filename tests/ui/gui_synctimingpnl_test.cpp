// Synchronous timing panel, driven through the headless front-end.
#include "engine/applied_limits.h"
#include "engine/compute_timing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "support/tool_fixture.h"
#include "ui/gui_mainpnl.h"
#include "ui/gui_synctimingpnl.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using ui::HeadlessError;

constexpr double kLpxosc = 32768.0; // Hz, the set-up LPXOSC frequency

double value(int control) {
    double v = -1;
    GetCtrlVal(SynctimingPnlNum, control, &v);
    return v;
}

int int_value(int control) {
    int v = -1;
    GetCtrlVal(SynctimingPnlNum, control, &v);
    return v;
}

// The margins, s, that the panel's clock settings and the settings record's period give.
double computed_margin() {
    return granularize_time(
        compute_rxmargin(state_get_packetper(), get_lpxoscfrequency(), get_lposc_ppm()),
        get_lpxoscfrequency());
}

double computed_margin_after_resync() {
    return granularize_time(compute_rxmargin_after_resync(state_get_packetper(),
                                                          get_lpxoscfrequency(), get_lposc_ppm()),
                            get_lpxoscfrequency());
}

class SyncTiming : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        register_gui_synctimingpnl_callbacks();
        register_gui_mainpnl_callbacks();
        InitSynctimingPnl();
        // The panel's times are those of the synchronized slave, at the panel's period.
        state_set_rxmode(RXMODE_SYNC);
        state_set_packetper(get_sync_packetperiod());
        set_wlstate(WlState::Saved);
        DisplayPanel(SynctimingPnlNum);
    }

    // Continuous receive on the main panel, with the timing panel shown again.
    void to_continuous() {
        fe_.click(MainPnlNum, MAINPNL_RXCONT);
        DisplayPanel(SynctimingPnlNum);
    }
};

TEST_F(SyncTiming, SetUpPutsTheTimesOnWholeTicksAndComputesTheMargins) {
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_IACQTO, 1.0);
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_REACQN, 99);
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1000.0);
    SetCtrlVal(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 7.0);
    InitSynctimingPnl();

    EXPECT_EQ(value(SYNCTIMING_PACKETPER), 1.0);
    EXPECT_EQ(value(SYNCTIMING_IACQTO), 180.0);
    EXPECT_EQ(int_value(SYNCTIMING_REACQN), 10);
    EXPECT_EQ(int_value(SYNCTIMING_REACQTO), 3);
    EXPECT_EQ(value(SYNCTIMING_REACQPAUSE), 600.0);
    EXPECT_EQ(value(SYNCTIMING_LPOSCFREQ), kLpxosc);
    EXPECT_EQ(value(SYNCTIMING_LPOSCPPM), 200.0);
    EXPECT_EQ(value(SYNCTIMING_PUDELAY), 3.0);
    // 1.5 ms is not a whole number of ticks: 50 ticks.
    EXPECT_DOUBLE_EQ(get_radio_xtal_prestart(), 50 / kLpxosc);
    EXPECT_DOUBLE_EQ(get_rx_margin(), computed_margin());
    EXPECT_DOUBLE_EQ(get_rx_margin_after_resync(), computed_margin_after_resync());
    EXPECT_GT(get_rx_margin(), 0.0);
}

TEST_F(SyncTiming, MarginsAreDisplayOnlyUntilADoubleClickUnlocksBoth) {
    EXPECT_THROW(fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 0.3), HeadlessError);
    EXPECT_THROW(fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, 0.3), HeadlessError);

    fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGIN);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 0.3);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, 2.0);

    // Rounded up to whole ticks: 10 and 66 ticks of 32768 Hz.
    EXPECT_DOUBLE_EQ(get_rx_margin(), 10 / kLpxosc);
    EXPECT_NEAR(value(SYNCTIMING_RXMARGIN), 0.305, 0.0005);
    EXPECT_DOUBLE_EQ(get_rx_margin_after_resync(), 66 / kLpxosc);
    EXPECT_EQ(wlstate, WlState::Modified);

    // They stay editable.
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 1.0);
    EXPECT_DOUBLE_EQ(get_rx_margin(), 33 / kLpxosc);
}

TEST_F(SyncTiming, ClockChangesReplaceHandTypedMarginsByComputedOnes) {
    struct Case {
        int control;
        double typed;
    };
    const Case cases[] = {
        {SYNCTIMING_LPOSCPPM, 50.0},
        {SYNCTIMING_LPOSCFREQ, 32000.0},
    };
    fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 9.0);
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, 9.0);
        set_wlstate(WlState::Saved);

        fe_.commit_value(SynctimingPnlNum, c.control, c.typed);

        EXPECT_EQ(value(c.control), c.typed);
        EXPECT_DOUBLE_EQ(get_rx_margin(), computed_margin());
        EXPECT_DOUBLE_EQ(get_rx_margin_after_resync(), computed_margin_after_resync());
        EXPECT_LT(get_rx_margin(), 0.009);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
    // The other times follow the new clock's ticks from what was set: 1.5 ms is 48 ticks of
    // 32000 Hz, where the 50 ticks of 32768 Hz shown before would round up to 49.
    EXPECT_DOUBLE_EQ(get_radio_xtal_prestart(), 48 / 32000.0);
}

TEST_F(SyncTiming, TimesAreRoundedUpToTicksButCountsAndPeriodAreNot) {
    struct Case {
        int control;
        double typed;
        double shown;
    };
    const Case cases[] = {
        {SYNCTIMING_IACQTO, 0.0001, 4 / kLpxosc},
        {SYNCTIMING_REACQPAUSE, 1.00001, 32769 / kLpxosc},
        {SYNCTIMING_PUDELAY, 2.0, 2.0},
        {SYNCTIMING_RXTALPRESTART, 0.1, 4 / kLpxosc * 1000.0},
        {SYNCTIMING_PACKETPER, 1.00001, 1.00001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        fe_.commit_value(SynctimingPnlNum, c.control, c.typed);
        EXPECT_DOUBLE_EQ(value(c.control), c.shown);
    }
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQN, 7);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQTO, 5);
    EXPECT_EQ(get_resync_after_N_lost_packets(), 7);
    EXPECT_EQ(get_resync_timeout(), 5);
    EXPECT_EQ(wlstate, WlState::Modified);
}

// At 1 kHz a whole number of ms is a whole number of ticks: it stays as typed, through
// later edits of other times.
TEST_F(SyncTiming, TimesOnWholeTicksStayAsTypedThroughOtherEdits) {
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1000.0);
    fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGIN);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 9.0);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, 51.0);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, 2.0);
    EXPECT_DOUBLE_EQ(value(SYNCTIMING_RXMARGIN), 9.0);
    EXPECT_DOUBLE_EQ(value(SYNCTIMING_RXMARGINRESYNC), 51.0);
    for (const double pudelay : {2.0, 3.0, 4.5}) {
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PUDELAY, pudelay);
        EXPECT_DOUBLE_EQ(value(SYNCTIMING_RXMARGIN), 9.0);
        EXPECT_DOUBLE_EQ(value(SYNCTIMING_RXMARGINRESYNC), 51.0);
        EXPECT_DOUBLE_EQ(value(SYNCTIMING_RXTALPRESTART), 2.0);
        EXPECT_EQ(value(SYNCTIMING_PUDELAY), pudelay);
    }
}

// A clock changed and changed back gives back the times as shown before: each is rounded to
// the ticks of the clock in use from what was typed, never from what an earlier clock made of
// it. 1.5 ms of prestart is 50 ticks of 32768 Hz, 1.526 ms; the 1526 ticks of 1 MHz that the
// rounded time gave took it up to 51 ticks, 1.556 ms, on the way back, and 1 kHz to 2 ms.
TEST_F(SyncTiming, AClockChangedAndBackGivesTheTimesBack) {
    const struct {
        int control;
        double typed;
    } times[] = {
        {SYNCTIMING_IACQTO, 0.0001},
        {SYNCTIMING_REACQPAUSE, 1.00001},
        {SYNCTIMING_PUDELAY, 2.00001},
        {SYNCTIMING_RXTALPRESTART, 1.5},
    };
    for (const auto& t : times)
        fe_.commit_value(SynctimingPnlNum, t.control, t.typed);
    EXPECT_NEAR(value(SYNCTIMING_RXTALPRESTART), 1.526, 0.0005);
    double before[std::size(times)];
    for (std::size_t i = 0; i < std::size(times); ++i)
        before[i] = value(times[i].control);
    for (const double away : {1e6, 1000.0, 32000.0, 999999.9}) {
        SCOPED_TRACE(away);
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, away);
        fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, kLpxosc);
        for (std::size_t i = 0; i < std::size(times); ++i)
            EXPECT_EQ(value(times[i].control), before[i]) << times[i].control;
    }
}

// What 2^32 - 1 ticks of 1 MHz, 4294.967295 s, leave of a time.
std::string limited_at_1MHz(const std::string& what) {
    return what + " is longer than the wake-up timer can count.\nIt has been limited to "
                  "4294.967 s.";
}

// One message per action, naming every time that was limited; none when nothing was.
TEST_F(SyncTiming, TimesBeyondTheTimerAreLimitedWithOneMessagePerAction) {
    const std::string timeout = "The synchronization time-out after power-up";
    const std::string pause = "The re-synchronization pause";
    const struct {
        int control;
        double typed;
        std::string message;
    } steps[] = {
        {SYNCTIMING_LPOSCFREQ, 1e6, ""},
        {SYNCTIMING_IACQTO, 86400.0, limited_at_1MHz(timeout)},
        {SYNCTIMING_PUDELAY, 1.0, ""}, // the time-out is within the limit now
        {SYNCTIMING_LPOSCFREQ, kLpxosc, ""},
        {SYNCTIMING_IACQTO, 86400.0, ""}, // both fit at 32768 Hz
        {SYNCTIMING_REACQPAUSE, 86400.0, ""},
        // both limited by one clock change, told in one message
        {SYNCTIMING_LPOSCFREQ, 1e6, limited_at_1MHz(timeout) + "\n\n" + limited_at_1MHz(pause)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.control) + " " + std::to_string(step.typed));
        if (!step.message.empty()) fe_.expect_message("Warning", step.message);
        fe_.commit_value(SynctimingPnlNum, step.control, step.typed);
        EXPECT_NO_THROW(fe_.check_script_done());
    }
    EXPECT_DOUBLE_EQ(value(SYNCTIMING_IACQTO), 4294.967295);
    EXPECT_DOUBLE_EQ(value(SYNCTIMING_REACQPAUSE), 4294.967295);
    EXPECT_EQ(value(SYNCTIMING_PUDELAY), 1.0);
}

// Margins typed beyond the 10000 ms that their controls hold are held there, as the control
// shows at once; at 1 MHz that is well within the timer.
TEST_F(SyncTiming, MarginsTypedBeyondTheirControlsAreHeldThere) {
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e6);
    fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGIN);
    for (const int control : {SYNCTIMING_RXMARGIN, SYNCTIMING_RXMARGINRESYNC}) {
        SCOPED_TRACE(control);
        fe_.commit_value(SynctimingPnlNum, control, 5e6);
        EXPECT_EQ(value(control), 10000.0);
        fe_.commit_value(SynctimingPnlNum, control, -1.0);
        EXPECT_EQ(value(control), 0.0);
    }
}

TEST_F(SyncTiming, PacketPeriodIsTheSettingsRecordsAndReachesTheMainPanel) {
    fe_.double_click(SynctimingPnlNum, SYNCTIMING_RXMARGIN);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXMARGIN, 9.0);

    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PACKETPER, 2.5);

    EXPECT_EQ(state_get_packetper(), 2.5);
    EXPECT_EQ(gui_get_mainpnl_packetper(), 2.5);
    EXPECT_EQ(value(SYNCTIMING_PACKETPER), 2.5);
    EXPECT_DOUBLE_EQ(get_rx_margin(), computed_margin());
    EXPECT_EQ(wlstate, WlState::Modified);
}

TEST_F(SyncTiming, TimingChangesUpdateTheSynchronizedReceiveCurrent) {
    // The period comes from the settings record; only its commit runs the whole chain.
    state_set_rxmode(2);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PACKETPER, 1.0);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, 1.5);
    double before = -1;
    GetCtrlVal(MainPnlNum, MAINPNL_RXIA, &before);

    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, 100.0);

    double after = -1;
    GetCtrlVal(MainPnlNum, MAINPNL_RXIA, &after);
    EXPECT_GT(after, before);
}

std::string period_limited(const std::string& s) {
    return "The packet period is longer than the firmware can count.\nIt has been limited to " + s +
           " s.";
}

// The period typed beyond what the slave counts (2 * 200 ppm of drift, 32-fold in ticks of
// 32768 Hz, plus 1600 within its int16_t) is limited, the margins are those of the period
// limited, and a later clock change that limits it again is told once, with what it limited.
TEST_F(SyncTiming, ThePeriodLimitedCarriesItsMarginsAndIsToldOncePerAction) {
    DisplayPanel(MainPnlNum);
    fe_.expect_message("Warning", period_limited("74.307"));
    fe_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 100.0);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 74.307);
    EXPECT_EQ(value(SYNCTIMING_PACKETPER), 74.307);
    EXPECT_NEAR(value(SYNCTIMING_RXMARGIN), 3.906, 0.0005);
    EXPECT_NEAR(value(SYNCTIMING_RXMARGINRESYNC), 38.635, 0.0005);
    EXPECT_DOUBLE_EQ(get_rx_margin(), computed_margin());
    EXPECT_DOUBLE_EQ(get_rx_margin_after_resync(), computed_margin_after_resync());

    // An unrelated edit leaves it so, without a word.
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQN, 5);
    EXPECT_EQ(state_get_packetper(), 74.307);

    fe_.expect_message("Warning", period_limited("2.434"));
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e6);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 2.434);
    EXPECT_DOUBLE_EQ(get_rx_margin(), computed_margin());
    // A clock beyond the panel's is held at its 1 MHz: nothing more to limit.
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e7);
    EXPECT_EQ(value(SYNCTIMING_LPOSCFREQ), 1e6);
    EXPECT_EQ(state_get_packetper(), 2.434);
}

// What the synchronized slave cannot count is held in that mode, told when the panel's value
// moves to the limit; a clock or a mode that counts it gives back what was typed: the packet
// period typed as 100 s (74.307 s at 200 ppm), the power-up time-out typed as 86400 s
// (4294.967 s at 1 MHz).
TEST_F(SyncTiming, WhatTheSlaveCannotCountComesBackWhereItIsCounted) {
    DisplayPanel(MainPnlNum);
    fe_.expect_message("Warning", period_limited("74.307"));
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PACKETPER, 100.0);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 74.307);
    to_continuous();
    EXPECT_EQ(state_get_packetper(), 100.0);
    EXPECT_EQ(value(SYNCTIMING_PACKETPER), 100.0);
    fe_.expect_message("Warning", period_limited("74.307"));
    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 74.307);

    // The clock's limit of the period moves with the clock, told each time.
    fe_.expect_message("Warning", period_limited("2.434"));
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e6);
    fe_.expect_message("Warning", limited_at_1MHz("The synchronization time-out after power-up"));
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_IACQTO, 86400.0);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_DOUBLE_EQ(value(SYNCTIMING_IACQTO), 4294.967295);
    fe_.expect_message("Warning", period_limited("74.307"));
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, kLpxosc);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(value(SYNCTIMING_IACQTO), 86400.0);
}

// The re-synchronization window, period times time-out in ticks of the slave's uint32_t, is
// held within it: at 20 ppm a period of 600 s takes 218 periods of 32768 Hz ticks. Continuous
// receive, which does not count it, gives back the time-out typed.
TEST_F(SyncTiming, TheResynchronizationWindowIsHeldWithinItsTicks) {
    DisplayPanel(MainPnlNum);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCPPM, 20.0);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PACKETPER, 600.0);
    fe_.expect_message("Warning", "The re-synchronization time-out is longer than the firmware "
                                  "can count.\nIt has been limited to 218 packet periods.");
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQTO, 255);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(get_resync_timeout(), 218);
    to_continuous();
    EXPECT_EQ(get_resync_timeout(), 255);
    fe_.expect_message("Warning", "The re-synchronization time-out is longer than the firmware "
                                  "can count.\nIt has been limited to 218 packet periods.");
    fe_.click(MainPnlNum, MAINPNL_RXSYNC);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(get_resync_timeout(), 218);
    // Typed beyond the panel's range, it is held there first.
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQTO, -5);
    EXPECT_EQ(get_resync_timeout(), 0);
}

// Where the exchange needs a longer period than the firmware counts (at 0.1 kS/s 65535
// preamble bits take 655 s), the period is held at the longest the firmware counts and the
// user told what the exchange needs; the rules do not fight over it afterwards, and each action
// that leaves it so tells it again, as a second pass of the rules does, holding nothing.
TEST_F(SyncTiming, AnExchangeLongerThanTheFirmwareCountsIsToldAndHeld) {
    DisplayPanel(PhyPnlNum);
    DisplayPanel(FramingPnlNum);
    fe_.commit_value(PhyPnlNum, PHY_BR, 0.1);
    EXPECT_NO_THROW(fe_.check_script_done());
    const int preamble = state_get_preamble_len();
    state_set_preamble_len(65535);
    const double needed = compute_total_packetlen_ms(0) * 0.001 * 1.2;
    state_set_preamble_len(preamble);
    ASSERT_GT(needed, 700.0);

    const std::string told =
        "One packet needs a period of " + seconds_text(needed) +
        ", but the packet period is held at 74.307 s, the longest that the firmware counts at "
        "this LPXOSC clock and precision. The link cannot work this way.\nA higher symbol rate "
        "or a shorter preamble or payload shortens the packet; a slower or more precise LPXOSC "
        "lets the firmware count a longer period.";
    fe_.expect_message("Warning", told);
    fe_.commit_value(FramingPnlNum, FRAMING_PREALEN, 65535);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 74.307);
    fe_.expect_message("Warning", told);
    fe_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQN, 5);
    EXPECT_NO_THROW(fe_.check_script_done());
    EXPECT_EQ(state_get_packetper(), 74.307);
    const AppliedLimits again = housekeeping_state();
    EXPECT_EQ(again.text(), told);
    EXPECT_FALSE(again.held());
    EXPECT_EQ(state_get_packetper(), 74.307);
}

} // namespace
