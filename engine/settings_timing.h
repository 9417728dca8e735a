#pragma once
// Timing settings held by the synchronous-timing, wake-on-radio and RX start-up panels (and
// the packet length shown on the framing panel), and the stored VCO calibration.
// The accessors convert between panel units and internal units; they keep no state.
#include "engine/applied_limits.h"

#include <cstdint>
#include <optional>
#include <string>

// A VCO calibration: 37 doubles. rangeborderpoly all zero means no calibration; a vcoipoly
// pair of two zeros means that range has no line.
struct vcocalib {
    double minfreq;            // Hz, lowest measured carrier frequency
    double maxfreq;            // Hz, highest measured carrier frequency
    double rangeborderpoly[3]; // lower border of VCO range r, Hz: c0 + c1 r + c2 r^2
    double vcoipoly[16][2];    // per range: VCO current code a + b f, f the carrier in Hz
};

// No calibration: all zero, and minfreq above maxfreq.
inline constexpr vcocalib VCOCALIB_NONE = {
    .minfreq = 1.0, .maxfreq = 0.0, .rangeborderpoly = {}, .vcoipoly = {}};

// The calibration in use; VCOCALIB_NONE at start.
extern vcocalib vcocalib_stored;

vcocalib get_vcocalib();
void set_vcocalib(vcocalib c);

// Synchronous timing. The times that the slave's wake-up timer counts, the re-synchronization
// time-out and the RX margins keep what the user set (typed, read or set up) in the settings
// record; the panel shows them rounded to whole ticks of the LPXOSC clock in use and held to
// what the slave counts in the receive mode in use (granularize_all_sync_times,
// limit_resync_timeout), so that a clock or mode changed and changed back gives them back.
// Their setters set them; the getters return what the panel shows.
double get_sync_packetperiod(); // s
void set_sync_packetperiod(double s);
double get_resync_timeout_after_powerup(); // s
void set_resync_timeout_after_powerup(double s);
int get_resync_after_N_lost_packets(); // packets
void set_resync_after_N_lost_packets(int n);
int get_resync_timeout(); // packet periods
void set_resync_timeout(int n);
int get_resync_timeout_as_set(); // packet periods
void show_resync_timeout(int n); // leaves what is set
double get_resync_pause();       // s
void set_resync_pause(double s);
double get_lpxoscfrequency(); // Hz
void set_lpxoscfrequency(double hz);
double get_lposc_ppm(); // ppm
void set_lposc_ppm(double ppm);
double get_powerupdelay(); // s
void set_powerupdelay(double s);
// The panel shows these three in ms. An RX margin set (typed or read) holds while the packet
// period in use, the LPXOSC clock and precision and the symbol rate stay as they were; with
// any of them changed, or none set, the margin is its formula's (compute_rxmargin).
double get_rx_margin(); // s
void set_rx_margin(double s);
double get_rx_margin_after_resync(); // s
void set_rx_margin_after_resync(double s);
double get_radio_xtal_prestart(); // s
void set_radio_xtal_prestart(double s);
// What the control (a time, the re-synchronization time-out or an RX margin) holds, as the user
// typed it, is what is set of it; any other control is left alone.
void take_sync_setting(int control);
// Both RX margins from now on their formula's: margins set by hand are given up. The next
// rounding of the times shows them.
void update_sync_rxmargins();
// The times of the panel that a state file gives; none: not given.
struct ReadSyncTimes {
    std::optional<double> powerupdelay;           // s
    std::optional<double> timeout_after_powerup;  // s
    std::optional<int> resync_timeout;            // packet periods
    std::optional<double> resync_pause;           // s
    std::optional<double> radio_xtal_prestart;    // s
    std::optional<double> rx_margin;              // s
    std::optional<double> rx_margin_after_resync; // s
};
// Sets each time given, held to what its control holds; each one so held is returned as
// limited, in this order. A time not given changes nothing.
AppliedLimits set_read_sync_times(const ReadSyncTimes& read);

// Wake-up timer prescaler code with the LPXOSC: ticks at LPXOSC / 2^(code - 1).
int get_wt_prescaler_lpxosc();
// Tick frequency of the LPXOSC wake-up timer, Hz.
double get_sync_timer_frequency();
// Shows the power-up time-out, resync pause, LPXOSC settling time, both RX margins and the
// crystal prestart time from what is set of them, rounded up to whole wake-up timer ticks, or
// down to the last tick within what the control holds. In the synchronized mode a time longer
// than the timer counts is shown at its limit, and an RX margin longer than its control holds
// at that; either is returned as limited when the panel's value moves there. In the other modes
// a time longer than the timer counts is shown as set.
AppliedLimits granularize_all_sync_times();
// After a state file has been applied, with its timer clock: the same six times, read back
// from text that keeps seconds to resolution (s). A time within half the resolution of a
// whole tick goes onto that tick, the one it was saved on while a tick is no shorter than the
// resolution; any other is rounded up. What is shown is what is set from then on.
AppliedLimits granularize_read_sync_times(double resolution);

// Receiver start-up time: boost + settling + offset acquisition + coarse AGC, s.
double get_rx_startup_time();

// Wake-on-radio panel.
int gui_get_worpnl_worper(); // ms
void gui_set_worpnl_worper(int ms);
int8_t get_RSSIABSTHR(); // dBm, the control's low byte taken as signed
void set_RSSIABSTHR(int8_t dbm);
int8_t get_BGNDRSSITHR(); // dB above the background, as get_RSSIABSTHR
void set_BGNDRSSITHR(int8_t db);
int get_compute_bgndrssi(); // 1: wake on RF energy instead of on a preamble
void set_compute_bgndrssi(int v);
int gui_get_worpnl_adjust_trssi();
// Checks the box for nonzero v; the settling time and its unit are dimmed exactly when v is 0.
void gui_set_worpnl_adjust_trssi(int v);
int gui_get_worpnl_trssi(); // raw count of the RSSI settling-time code
void gui_set_worpnl_trssi(int v);
void gui_set_worpnl_trssiunit(int v); // nonzero "bit", 0 "us"
// Average-current shares, uA.
void set_OFF_IA_worpnl(double ua);
void set_XTAL_IA_worpnl(double ua);
void set_SYNTH_IA_worpnl(double ua);
void set_RXON_IA_worpnl(double ua);
void set_RX_IA_worpnl(double ua);

// RX start-up panel: per phase a duration (us; AGC and RSSI in bit periods when their unit
// says "bit", preamble 1 always in bit periods), a current and an average-current share (uA).
void gui_set_rxstartup_wakeupxoearly(double v);
void gui_set_rxstartup_wakeupxoearly_I(double ua);
double gui_get_rxstartup_wakeupxoearly_I();
void gui_set_rxstartup_wakeupxoearly_IA(double ua);
double gui_get_rxstartup_wakeupxoearly_IA();
void gui_set_rxstartup_tmgrxboost(double v);
void gui_set_rxstartup_tmgrxboost_I(double ua);
double gui_get_rxstartup_tmgrxboost_I();
void gui_set_rxstartup_tmgrxboost_IA(double ua);
double gui_get_rxstartup_tmgrxboost_IA();
void gui_set_rxstartup_tmgrxsettle(double v);
void gui_set_rxstartup_tmgrxsettle_I(double ua);
double gui_get_rxstartup_tmgrxsettle_I();
void gui_set_rxstartup_tmgrxsettle_IA(double ua);
double gui_get_rxstartup_tmgrxsettle_IA();
void gui_set_rxstartup_tmgrxoffsacq(double v);
void gui_set_rxstartup_tmgrxoffsacq_I(double ua);
double gui_get_rxstartup_tmgrxoffsacq_I();
void gui_set_rxstartup_tmgrxoffsacq_IA(double ua);
double gui_get_rxstartup_tmgrxoffsacq_IA();
void gui_set_rxstartup_tmgrxcoarseagc(double v);
void gui_set_rxstartup_tmgrxcoarseagc_I(double ua);
double gui_get_rxstartup_tmgrxcoarseagc_I();
void gui_set_rxstartup_tmgrxcoarseagc_IA(double ua);
double gui_get_rxstartup_tmgrxcoarseagc_IA();
void gui_set_rxstartup_tmgrxagc(double v);
void gui_set_rxstartup_tmgrxagc_I(double ua);
double gui_get_rxstartup_tmgrxagc_I();
void gui_set_rxstartup_tmgrxagc_IA(double ua);
double gui_get_rxstartup_tmgrxagc_IA();
void gui_set_rxstartup_tmgrxrssi(double v);
void gui_set_rxstartup_tmgrxrssi_I(double ua);
double gui_get_rxstartup_tmgrxrssi_I();
void gui_set_rxstartup_tmgrxrssi_IA(double ua);
double gui_get_rxstartup_tmgrxrssi_IA();
void gui_set_rxstartup_tmgrxpa1(double bits);
void gui_set_rxstartup_tmgrxpa1_I(double ua);
double gui_get_rxstartup_tmgrxpa1_I();
void gui_set_rxstartup_tmgrxpa1_IA(double ua);
double gui_get_rxstartup_tmgrxpa1_IA();
void gui_set_rxstartup_tmgrxagcunit(int v);  // nonzero "bit", 0 "us"
void gui_set_rxstartup_tmgrxrssiunit(int v); // nonzero "bit", 0 "us"
void set_RX_IA_rxstartuppnl(double ua);      // total average current
double get_RX_IA_rxstartuppnl();

// Total packet length on air, shown on the framing panel, ms.
void set_total_packetlen_ms(double ms);
double get_total_packetlen_ms();
