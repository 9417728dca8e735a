#pragma once
// Time arithmetic of the link: air times, preamble lengths, acknowledgement and timestamp
// timing, bit/time conversions, framing-mode defaults, wake-up timer clocks and the receive
// margins of the synchronized mode.
#include <cstdint>
#include <string>

// Wake-up timer clock sources.
inline constexpr unsigned WTIMER_CLKSRC_LPOSC = 1;  // 640 Hz RC oscillator
inline constexpr unsigned WTIMER_CLKSRC_LPXOSC = 3; // low-power crystal oscillator

// Conversions at the current bit rate; Manchester applies only when unenc is 0.
// A rate that is not positive gives 0.0 ms.
double bits_to_ms(long long bits, int unenc);
double ms_to_bits(double ms, int unenc);
// Whole periods of clock f (Hz) covering t (s): ceil(t * f), clamped to 0 .. UINT32_MAX.
// A count above a whole number by far less than a period (the few ulps that s <-> ms
// conversions leave) counts as that whole number, so that rounding a rounded time keeps it.
uint32_t time_to_periods(double t, double f);
// time_to_periods plus extra periods; a count that would pass UINT32_MAX stays there.
uint32_t time_to_periods_plus(double t, double f, uint32_t extra);
// t (s) rounded up to whole periods of f, at most UINT32_MAX of them; t unchanged when f is
// not positive. tolerance (s): a t that lies within it of a whole number of periods, above or
// below, is that number; 0 for a time as computed or typed, half the resolution for a time
// read back from text that keeps it to fewer digits than its whole periods need.
double granularize_time(double t, double f, double tolerance = 0.0);
// True when t (s) needs more than UINT32_MAX periods of f: granularize_time shortens it.
bool exceeds_timer(double t, double f, double tolerance = 0.0);
// The longest time that UINT32_MAX periods of f (Hz) span, s.
double timer_max_time(double f);

// Counts of the firmware's constants, and the longest settings whose counts their C types hold.
// The wake-up preamble of ms at the preamble's rate, in bits, raised to whole bytes as it is
// sent; in 64 bits, so that no length the settings hold overflows.
long long wakeup_preamble_bits(int ms, int unenc);
// The firmware counts a wake-up preamble and the preamble after it, in bits, as a uint16_t of
// 256-bit blocks and a remainder of bits: at most this many.
inline constexpr long long wakeup_preamble_total_max = 65535LL * 256 + 255;
// True when the wake-up preamble of ms and the preamble of preamble_len bits total 0 to
// 65535 blocks of 256 bits and 255 bits more, the firmware's uint16_t counts of them.
bool wakeup_preamble_fits(int ms, int preamble_len, int unenc);
// The longest wake-up preamble, ms, that fits beside preamble_len bits; 0 when none does.
int max_wakeup_preamble_len_ms(int preamble_len, int unenc);
// The longest whole number of ms whose periods of f (Hz), rounded up, number at most max;
// INT_MAX when f is not positive.
int max_ms_in_periods(double f, uint32_t max);
// The channel-state period of ms as the firmware counts it, in uint16_t ticks of the slave's
// wake-up timer: ms where its ticks fit, else the longest whole ms whose ticks do.
int held_channelstate_per_ms(int ms);
// The synchronized slave's bound on the deviation of a period t (s) at clock f (Hz) and
// precision ppm, in units of 2^-5 periods: 1600 plus 32 times the worst drift, 2 * ppm * 1e-6
// * t, rounded up to whole periods; at most UINT32_MAX.
uint32_t sync_slave_maxperiod(double t, double ppm, double f);
// True when the synchronized mode's packet period t (s) at LPXOSC f (Hz) and ppm fits the
// firmware: t in uint32_t periods and sync_slave_maxperiod in an int16_t.
bool sync_packetperiod_fits(double t, double f, double ppm);
// The longest packet period that fits, s: in whole ms, at least 1 ms (when none fits), infinite
// when f is not positive.
double max_sync_packetperiod(double f, double ppm);
// The largest number of packet periods of period (s) whose span at clock f (Hz) the timer's
// uint32_t counts; INT_MAX when any number does.
int max_resync_timeout(double period, double f);

double get_preamble_len_ms(int minimal); // minimal 1: without the wake-up preamble
double get_synclen_ms();
double compute_total_packetlen_ms(int minimal); // minimal 1: shortest packet
int compute_min_preamble_len();                 // bits
int get_minpayloadlen();                        // bytes, 0 or 1
double get_ack_delay_ms();
double compute_ack_timeout_ms();
double get_dt_timestamp(); // s
void set_framingmode_default();

unsigned get_wtimer_clksrc_master();
unsigned get_wtimer_clksrc_slave();
double get_wtimer_frequency(unsigned src); // Hz, 0.0 for an unknown source
double get_wtimer_frequency_master();
double get_wtimer_frequency_slave();
std::string get_clksrcname(unsigned src);
std::string get_wtimer_clksrcname_master();
std::string get_wtimer_clksrcname_slave();

// Receive windows (s) of the synchronized mode for packet period t (s), timer clock f (Hz)
// and clock tolerance ppm, at the current symbol rate. The timing panel shows them rounded to
// whole ticks (granularize_all_sync_times).
double compute_rxmargin(double t, double f, double ppm);
double compute_rxmargin_after_resync(double t, double f, double ppm);
