/*
 * Tests the synchronization-timing, wake-on-radio and receiver start-up settings against fresh
 * panels. Sync times are shown in seconds or milliseconds and are rounded up to whole ticks of the
 * low-power oscillator by granularize_all_sync_times, which returns the limits it applied. Tests
 * therefore write a value with a setter, or on the panel followed by take_sync_setting, then round
 * and read back. The fixture saves the global state, the stored VCO calibration and panel_hooks in
 * SetUp and restores them in TearDown, so a test may change all three.
 */
#include "engine/settings_timing.h"

#include "engine/panel_hooks.h"
#include "engine/state.h"
#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The stored calibration as the program started with it.
const vcocalib initial_calibration = vcocalib_stored;

// Names of the recorded hook calls, emptied in SetUp.
std::vector<std::string> hook_calls;

class TimingSettingsTest : public testsupport::PanelFixture {
  protected:
    // The copies are taken after the panel fixture's own set-up and restored before its tear-down,
    // so each test starts from the same state and leaves it as it was.
    void SetUp() override {
        PanelFixture::SetUp();
        saved_state_ = state;
        saved_calibration_ = vcocalib_stored;
        saved_hooks_ = panel_hooks;
        hook_calls.clear();
    }
    void TearDown() override {
        state = saved_state_;
        vcocalib_stored = saved_calibration_;
        panel_hooks = saved_hooks_;
        PanelFixture::TearDown();
    }

    // Reads a control of any type into a value-initialized T, e.g. std::string for the unit texts.
    template <class T> static T control(int panel, int id) {
        T v{};
        EXPECT_EQ(GetCtrlVal(panel, id, &v), 0) << id;
        return v;
    }
    static int dimmed(int panel, int id) {
        int v = -1;
        EXPECT_EQ(GetCtrlAttribute(panel, id, ATTR_DIMMED, &v), 0) << id;
        return v;
    }

    StateRecord saved_state_;
    vcocalib saved_calibration_;
    PanelHooks saved_hooks_;
};

// The three margin and prestart times show 1000 panel units per second (0.0002 s shows as 0.2);
// the other times and the counts show as they are stored.
TEST_F(TimingSettingsTest, SyncTimesConvertBetweenSecondsAndThePanelsUnit) {
    const struct {
        const char* name;
        std::function<void(double)> set;
        std::function<double()> get;
        int control;
        double value, shown;
    } cases[] = {
        {"packet period", set_sync_packetperiod, get_sync_packetperiod, SYNCTIMING_PACKETPER, 2.5,
         2.5},
        {"power-up time-out", set_resync_timeout_after_powerup, get_resync_timeout_after_powerup,
         SYNCTIMING_IACQTO, 170.25, 170.25},
        {"N lost", [](double v) { set_resync_after_N_lost_packets(static_cast<int>(v)); },
         [] { return double(get_resync_after_N_lost_packets()); }, SYNCTIMING_REACQN, 7, 7},
        {"resync time-out", [](double v) { set_resync_timeout(static_cast<int>(v)); },
         [] { return double(get_resync_timeout()); }, SYNCTIMING_REACQTO, 5, 5},
        {"pause", set_resync_pause, get_resync_pause, SYNCTIMING_REACQPAUSE, 61.5, 61.5},
        {"LPXOSC", set_lpxoscfrequency, get_lpxoscfrequency, SYNCTIMING_LPOSCFREQ, 32000.0,
         32000.0},
        {"ppm", set_lposc_ppm, get_lposc_ppm, SYNCTIMING_LPOSCPPM, 35.0, 35.0},
        {"settling", set_powerupdelay, get_powerupdelay, SYNCTIMING_PUDELAY, 2.25, 2.25},
        {"RX margin", set_rx_margin, get_rx_margin, SYNCTIMING_RXMARGIN, 0.0002, 0.2},
        {"RX margin resync", set_rx_margin_after_resync, get_rx_margin_after_resync,
         SYNCTIMING_RXMARGINRESYNC, 0.0016, 1.6},
        {"prestart", set_radio_xtal_prestart, get_radio_xtal_prestart, SYNCTIMING_RXTALPRESTART,
         0.0015, 1.5},
    };
    // Every value is written before any is checked, so two setters sharing a control would show.
    for (const auto& c : cases)
        c.set(c.value);
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(control<double>(SynctimingPnlNum, c.control), c.shown) << c.name;
        EXPECT_DOUBLE_EQ(c.get(), c.value) << c.name;
    }
}

// Worked numbers at 32768 Hz: prestart 0.0015 s is 49.152 ticks, rounded up to 50; pause 0.1 s is
// 3276.8, rounded to 3277; settling 3 s is 98304 exactly, so it is kept. At 3000 Hz, 0.0011 s is
// 3.3 ticks, rounded to 4.
TEST_F(TimingSettingsTest, SyncTimesRoundUpToWholeTimerTicks) {
    const struct {
        const char* name;
        void (*set)(double);
        double (*get)();
        double lpxosc, in, out;
    } cases[] = {
        {"settling, whole ticks", set_powerupdelay, get_powerupdelay, 32768, 3.0, 3.0},
        {"prestart", set_radio_xtal_prestart, get_radio_xtal_prestart, 32768, 0.0015, 50 / 32768.0},
        {"power-up time-out", set_resync_timeout_after_powerup, get_resync_timeout_after_powerup,
         3000, 0.0011, 4 / 3000.0},
        {"pause", set_resync_pause, get_resync_pause, 32768, 0.1, 3277 / 32768.0},
        {"RX margin", set_rx_margin, get_rx_margin, 32768, 0.00041, 14 / 32768.0},
        {"RX margin resync", set_rx_margin_after_resync, get_rx_margin_after_resync, 32768, 0.0016,
         53 / 32768.0},
    };
    for (const auto& c : cases) {
        set_lpxoscfrequency(c.lpxosc);
        c.set(c.in);
        // These values are far below any limit, so the returned list must be empty.
        EXPECT_TRUE(granularize_all_sync_times().empty()) << c.name;
        EXPECT_DOUBLE_EQ(c.get(), c.out) << c.name;
    }
}

// The six rounded times, in the panel's unit (panel units per second).
struct SyncTime {
    const char* name;
    int control;
    double max;  // largest value the panel offers
    double unit; // panel units per s
};
// The six times the rounding applies to; the packet period, clock, ppm and counts are left alone
// by it.
const SyncTime sync_times[] = {
    {"power-up time-out", SYNCTIMING_IACQTO, 86400.0, 1.0},
    {"pause", SYNCTIMING_REACQPAUSE, 86400.0, 1.0},
    {"settling", SYNCTIMING_PUDELAY, 65.535, 1.0},
    {"RX margin", SYNCTIMING_RXMARGIN, 10000.0, 1000.0},
    {"RX margin resync", SYNCTIMING_RXMARGINRESYNC, 10000.0, 1000.0},
    {"prestart", SYNCTIMING_RXTALPRESTART, 1000.0, 1000.0},
};

// Whatever is typed, at whatever clock the panel offers: a value on whole ticks stays as
// typed, any other is rounded up to the next tick, and rounding again changes nothing.
TEST_F(TimingSettingsTest, RoundingToTicksKeepsWholeTicksAndIsIdempotent) {
    // A fixed seed makes the random clocks and values the same on every run.
    std::mt19937_64 gen(3);
    std::vector<double> clocks = {1000.0, 2000.0, 5000.0, 32000.0, 32768.0, 32768.5, 100000.0, 1e6};
    std::uniform_real_distribution<double> log_hz(std::log(1000.0), std::log(1e6));
    // Twelve more clocks spread evenly in log between 1 kHz and 1 MHz, rounded to whole Hz.
    for (int i = 0; i < 12; ++i)
        clocks.push_back(std::round(std::exp(log_hz(gen))));
    // Fractions from 1e-6 to 1 of a control's maximum, spread evenly in log so that small values
    // are tried as often as large ones.
    std::uniform_real_distribution<double> log_fraction(std::log(1e-6), 0.0);

    // The panel value after one rounding; a second rounding must leave it as it is.
    const auto round_twice = [](const SyncTime& st, double typed) {
        EXPECT_EQ(SetCtrlVal(SynctimingPnlNum, st.control, typed), 0);
        // The first rounding's limits are discarded, since a large typed value may legitimately be
        // limited; only the second rounding must report nothing.
        take_sync_setting(st.control);
        (void)granularize_all_sync_times();
        const double once = control<double>(SynctimingPnlNum, st.control);
        EXPECT_TRUE(granularize_all_sync_times().empty());
        EXPECT_EQ(control<double>(SynctimingPnlNum, st.control), once);
        return once;
    };
    for (const double f : clocks) {
        set_lpxoscfrequency(f);
        for (const SyncTime& st : sync_times) {
            SCOPED_TRACE(std::string(st.name) + " at " + std::to_string(f) + " Hz");
            // On whole ticks: counts of ticks, and whole panel units where the clock makes
            // them whole ticks (9 ms at 1 kHz).
            std::vector<double> whole;
            // n ticks last n / f seconds and show as n / f * unit; only counts within the
            // control's maximum are tried.
            for (const double n : {1.0, 3.0, 9.0, 51.0, 52.0, 98304.0, 1e6, 1e9})
                if (n / f * st.unit <= st.max) whole.push_back(n / f * st.unit);
            // At 32768 Hz a millisecond is 32.768 ticks, so the millisecond controls skip this set
            // while whole seconds are still tried.
            if (std::fmod(f * 1000.0 / st.unit, 1000.0) == 0)
                for (const double v : {1.0, 3.0, 9.0, 51.0, 52.0, 180.0, 600.0})
                    if (v <= st.max) whole.push_back(v);
            for (const double v : whole)
                EXPECT_DOUBLE_EQ(round_twice(st, v), v) << "typed " << v;

            // Typed with the panel's three decimals over its whole range.
            for (int i = 0; i < 40; ++i) {
                // Rounded to three decimals, as the panel shows it.
                const double v = std::round(st.max * std::exp(log_fraction(gen)) * 1000.0) / 1000.0;
                const double once = round_twice(st, v);
                // Beyond the 32-bit tick count the value may have been limited, so the bounds
                // below apply only within it.
                if (v / st.unit * f > UINT32_MAX) continue;
                // The result must be rounded up by less than one tick, which is unit / f in panel
                // units; the 1e-12 factor allows for the conversion through seconds.
                EXPECT_GE(once * (1 + 1e-12), v) << "typed " << v;
                EXPECT_LT(once, v + st.unit / f) << "typed " << v;
            }
        }
    }
}

// At 1 MHz the timer counts 4294.967295 s: the times whose controls hold more are limited
// to it in the synchronized mode, with their names, and kept in the others.
TEST_F(TimingSettingsTest, RoundingLimitsATimeLongerThanTheTimerCountsInTheSyncModeOnly) {
    set_lpxoscfrequency(1e6);
    const double longest = 4294.967295;
    for (const int rxmode : {RXMODE_SYNC, RXMODE_CONTINUOUS, RXMODE_WOR}) {
        state_set_rxmode(rxmode);
        for (const SyncTime& st : sync_times) {
            SCOPED_TRACE(std::string(st.name) + " in receive mode " + std::to_string(rxmode));
            // Every time is first reset to 1 and rounded, so afterwards only st can exceed the
            // timer.
            for (const SyncTime& other : sync_times) {
                SetCtrlVal(SynctimingPnlNum, other.control, 1.0);
                take_sync_setting(other.control);
            }
            EXPECT_TRUE(granularize_all_sync_times().empty());
            // 1e10 lies beyond every control's maximum, so typed is whatever the control holds at
            // its top.
            SetCtrlVal(SynctimingPnlNum, st.control, 1e10);
            take_sync_setting(st.control);
            const double typed = control<double>(SynctimingPnlNum, st.control);
            const AppliedLimits limits = granularize_all_sync_times();
            // A control whose maximum fits the timer, such as settling at 65.535 s, is never
            // limited.
            if (typed / st.unit <= longest) {
                EXPECT_TRUE(limits.empty());
                continue;
            }
            if (rxmode != RXMODE_SYNC) {
                EXPECT_TRUE(limits.empty());
                EXPECT_EQ(control<double>(SynctimingPnlNum, st.control), typed);
                continue;
            }
            ASSERT_EQ(limits.items().size(), 1u);
            // The message begins with the limited setting's name, so the fixed text must start
            // right after it.
            EXPECT_EQ(limits.text().find(" is longer than the wake-up timer can count.\nIt has "
                                         "been limited to 4294.967 s."),
                      std::string(limits.items()[0].setting).size());
            EXPECT_DOUBLE_EQ(control<double>(SynctimingPnlNum, st.control), longest * st.unit);
            // Limited once, it holds.
            EXPECT_TRUE(granularize_all_sync_times().empty());
        }
    }
}

// The settling time's control holds 65.535 s, which is not a whole tick of 32768 Hz: rounding
// goes down to the last tick within it, so that reading it back keeps it.
TEST_F(TimingSettingsTest, RoundingAtTheControlsMaximumStaysWithinIt) {
    state_set_rxmode(RXMODE_SYNC);
    set_lpxoscfrequency(32768.0);
    set_powerupdelay(65.535);
    EXPECT_TRUE(granularize_all_sync_times().empty());
    const double held = control<double>(SynctimingPnlNum, SYNCTIMING_PUDELAY);
    // 65.535 s is 2147450.88 ticks, so the held value is 2147450 ticks, the last one within the
    // control.
    EXPECT_DOUBLE_EQ(held, 2147450.0 / 32768.0);
    // The held value is already on whole ticks, so rounding it again reports nothing and leaves
    // the control unchanged.
    EXPECT_TRUE(granularize_read_sync_times(0.001).empty());
    EXPECT_EQ(control<double>(SynctimingPnlNum, SYNCTIMING_PUDELAY), held);
}

// None of these values lies on whole ticks, yet the rounding must leave each exactly as set.
TEST_F(TimingSettingsTest, RoundingLeavesPeriodClockAndCountsAlone) {
    set_sync_packetperiod(0.00001);
    set_lpxoscfrequency(32768.5);
    set_lposc_ppm(0.3);
    set_resync_after_N_lost_packets(9);
    set_resync_timeout(4);
    EXPECT_TRUE(granularize_all_sync_times().empty());
    EXPECT_EQ(get_sync_packetperiod(), 0.00001);
    EXPECT_EQ(get_lpxoscfrequency(), 32768.5);
    EXPECT_EQ(get_lposc_ppm(), 0.3);
    EXPECT_EQ(get_resync_after_N_lost_packets(), 9);
    EXPECT_EQ(get_resync_timeout(), 4);
}

TEST_F(TimingSettingsTest, RssiThresholdsAreTheControlsLowByteSigned) {
    const struct {
        const char* name;
        int8_t (*get)();
        void (*set)(int8_t);
        int control;
    } thresholds[] = {
        {"absolute", get_RSSIABSTHR, set_RSSIABSTHR, WORPNL_RSSIABSTHR_DB},
        {"background", get_BGNDRSSITHR, set_BGNDRSSITHR, WORPNL_BGNDRSSITHR_DB},
    };
    for (const auto& t : thresholds) {
        // 166 is the byte 0xA6, which as a signed byte is -90, the same as writing -90 directly.
        for (int written : {166, -90}) {
            ASSERT_EQ(SetCtrlVal(WORPnlNum, t.control, written), 0);
            EXPECT_EQ(t.get(), -90) << t.name << " " << written;
        }
        // -128 and 127 are the ends of int8_t and must pass through unchanged.
        t.set(-128);
        EXPECT_EQ(control<int>(WORPnlNum, t.control), -128) << t.name;
        t.set(127);
        EXPECT_EQ(t.get(), 127) << t.name;
    }
}

// Any nonzero value checks the box; the settling-time control and its unit text are dimmed exactly
// when the box is clear.
TEST_F(TimingSettingsTest, AdjustBoxDimsSettlingTimeExactlyWhenCleared) {
    for (int v : {5, 0, 1}) {
        gui_set_worpnl_adjust_trssi(v);
        const int on = v != 0;
        EXPECT_EQ(gui_get_worpnl_adjust_trssi(), on) << v;
        EXPECT_EQ(dimmed(WORPnlNum, WORPNL_TRSSI), !on) << v;
        EXPECT_EQ(dimmed(WORPnlNum, WORPNL_TXTTRSSIUNIT), !on) << v;
    }
}

TEST_F(TimingSettingsTest, UnitTextsSayBitOrMicroseconds) {
    const struct {
        void (*set)(int);
        int panel, control;
    } units[] = {
        {gui_set_worpnl_trssiunit, WORPnlNum, WORPNL_TXTTRSSIUNIT},
        {gui_set_rxstartup_tmgrxagcunit, RxstartPnlNum, RXSTARTPNL_TAGCUNIT},
        {gui_set_rxstartup_tmgrxrssiunit, RxstartPnlNum, RXSTARTPNL_TRSSIUNIT},
    };
    const struct {
        int v;
        const char* text;
    } values[] = {{0, "us"}, {2, "bit"}, {1, "bit"}, {0, "us"}};
    // Zero selects the microsecond text and any nonzero value the bit text; the sequence returns
    // to 0 to show the text switches back.
    for (const auto& u : units) {
        for (const auto& x : values) {
            u.set(x.v);
            EXPECT_EQ(control<std::string>(u.panel, u.control), x.text) << u.control << " " << x.v;
        }
    }
}

// Every phase writes its own three controls; all are written before any is checked.
TEST_F(TimingSettingsTest, EachStartupPhaseHasItsOwnControls) {
    const struct {
        const char* name;
        void (*set_duration)(double);
        void (*set_i)(double);
        double (*get_i)();
        void (*set_ia)(double);
        double (*get_ia)();
        int duration, current, share;
    } phases[] = {
#define PHASE(p, d, i, ia)                                                                         \
    {#p,                                                                                           \
     gui_set_rxstartup_##p,                                                                        \
     gui_set_rxstartup_##p##_I,                                                                    \
     gui_get_rxstartup_##p##_I,                                                                    \
     gui_set_rxstartup_##p##_IA,                                                                   \
     gui_get_rxstartup_##p##_IA,                                                                   \
     d,                                                                                            \
     i,                                                                                            \
     ia}
        PHASE(wakeupxoearly, RXSTARTPNL_XOEARLY, RXSTARTPNL_XOEARLYI, RXSTARTPNL_XOEARLYIA),
        PHASE(tmgrxboost, RXSTARTPNL_RXBOOST, RXSTARTPNL_RXBOOSTI, RXSTARTPNL_RXBOOSTIA),
        PHASE(tmgrxsettle, RXSTARTPNL_RXSETTLE, RXSTARTPNL_RXSETTLEI, RXSTARTPNL_RXSETTLEIA),
        PHASE(tmgrxoffsacq, RXSTARTPNL_RXOFFSACQ, RXSTARTPNL_RXOFFSACQI, RXSTARTPNL_RXOFFSACQIA),
        PHASE(tmgrxcoarseagc, RXSTARTPNL_RXCOARSEAGC, RXSTARTPNL_RXCOARSEAGCI,
              RXSTARTPNL_RXCOARSEAGCIA),
        PHASE(tmgrxagc, RXSTARTPNL_RXAGC, RXSTARTPNL_RXAGCI, RXSTARTPNL_RXAGCIA),
        PHASE(tmgrxrssi, RXSTARTPNL_RXRSSI, RXSTARTPNL_RXRSSII, RXSTARTPNL_RXRSSIIA),
        PHASE(tmgrxpa1, RXSTARTPNL_RXPA1, RXSTARTPNL_RXPA1I, RXSTARTPNL_RXPA1IA),
#undef PHASE
    };
    // Each phase gets distinct values, 1.25, 2.25 and so on, so a crossed control would show the
    // wrong one.
    double v = 1.25;
    for (const auto& p : phases) {
        p.set_duration(v);
        p.set_i(v + 0.5);
        p.set_ia(v + 0.25);
        v += 1.0;
    }
    // The overall receive share goes to its own control; it is written after the phases, so it
    // must survive them.
    set_RX_IA_rxstartuppnl(99.5);
    v = 1.25;
    for (const auto& p : phases) {
        EXPECT_EQ(control<double>(RxstartPnlNum, p.duration), v) << p.name;
        EXPECT_EQ(control<double>(RxstartPnlNum, p.current), v + 0.5) << p.name;
        EXPECT_EQ(control<double>(RxstartPnlNum, p.share), v + 0.25) << p.name;
        EXPECT_EQ(p.get_i(), v + 0.5) << p.name;
        EXPECT_EQ(p.get_ia(), v + 0.25) << p.name;
        v += 1.0;
    }
    EXPECT_EQ(get_RX_IA_rxstartuppnl(), 99.5);
    EXPECT_EQ(control<double>(RxstartPnlNum, RXSTARTPNL_RXIA), 99.5);
}

TEST_F(TimingSettingsTest, WorSharesGoToTheirControls) {
    const struct {
        void (*set)(double);
        int control;
    } shares[] = {{set_OFF_IA_worpnl, WORPNL_IAOFF},
                  {set_XTAL_IA_worpnl, WORPNL_IAXTAL},
                  {set_SYNTH_IA_worpnl, WORPNL_IASYNTH},
                  {set_RXON_IA_worpnl, WORPNL_IARXON},
                  {set_RX_IA_worpnl, WORPNL_RXIA}};
    // One value per setter, 0.5 to 4.5, so each control must hold its own.
    double v = 0.5;
    for (const auto& s : shares)
        s.set(v++);
    v = 0.5;
    for (const auto& s : shares)
        EXPECT_EQ(control<double>(WORPnlNum, s.control), v++) << s.control;
}

// Only boost, settling, offset acquisition and coarse AGC count.
TEST_F(TimingSettingsTest, RxStartupTimeSumsTheFirstFourPhases) {
    // With every phase count at zero the sum is 0.
    EXPECT_EQ(get_rx_startup_time(), 0.0);

    const struct {
        const char* name;
        void (*set)(uint8_t);
        bool counted;
    } phases[] = {
        {"boost", state_set_tmgrxboost_B, true},
        {"settle", state_set_tmgrxsettle_B, true},
        {"offsacq", state_set_tmgrxoffsacq_B, true},
        {"coarse AGC", state_set_tmgrxcoarseagc_B, true},
        {"AGC", state_set_tmgrxagc_B, false},
        {"RSSI", state_set_tmgrxrssi_B, false},
        {"PA1", state_set_tmgrxpa1_B, false},
        {"XO early", state_set_wakeupxoearly_B, false},
    };
    // 48 MHz crystal: 3 ticks per us, so a count of 30 is 10 us.
    for (const auto& p : phases) {
        // Each phase is set alone to 30 and then reset, so only the phase under test contributes.
        p.set(30);
        EXPECT_DOUBLE_EQ(get_rx_startup_time(), p.counted ? 10e-6 : 0.0) << p.name;
        p.set(0);
    }
    // Two counted phases add: 30 + 30 ticks is 20 us.
    state_set_tmgrxboost_B(30);
    state_set_tmgrxcoarseagc_B(30);
    EXPECT_DOUBLE_EQ(get_rx_startup_time(), 20e-6);
}

// The calibration as first stored has minfreq 1.0 above maxfreq 0.0 and a zero for every
// polynomial coefficient.
TEST_F(TimingSettingsTest, StoredCalibrationStartsAsNone) {
    EXPECT_EQ(initial_calibration.minfreq, 1.0);
    EXPECT_EQ(initial_calibration.maxfreq, 0.0);
    for (double c : initial_calibration.rangeborderpoly)
        EXPECT_EQ(c, 0.0);
    for (const auto& line : initial_calibration.vcoipoly) {
        EXPECT_EQ(line[0], 0.0);
        EXPECT_EQ(line[1], 0.0);
    }
}

TEST_F(TimingSettingsTest, SetCalibrationReplacesTheWholeRecordAndRunsThePanelSteps) {
    panel_hooks.gui_restrict_vcocal_panel = [] { hook_calls.push_back("restrict"); };
    panel_hooks.check_vcocal = [] { hook_calls.push_back("check"); };
    // Value-initialized, so every coefficient not set below is zero and must read back as zero.
    vcocalib c{};
    c.minfreq = 860e6;
    c.maxfreq = 870e6;
    c.rangeborderpoly[2] = -1.5;
    c.vcoipoly[15][1] = 2.5e-8;
    set_vcocalib(c);
    const vcocalib got = get_vcocalib();
    EXPECT_EQ(got.minfreq, 860e6);
    EXPECT_EQ(got.maxfreq, 870e6);
    EXPECT_EQ(got.rangeborderpoly[0], 0.0);
    EXPECT_EQ(got.rangeborderpoly[2], -1.5);
    EXPECT_EQ(got.vcoipoly[15][1], 2.5e-8);
    EXPECT_EQ(got.vcoipoly[0][0], 0.0);
    // set_vcocalib runs the restrict hook before the check hook, each once.
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"restrict", "check"}));
}

} // namespace
