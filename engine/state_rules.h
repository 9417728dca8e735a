#pragma once
// Restriction rules and the recompute chain: after every change of a setting the rules make
// the settings consistent and derive the dependent ones, the panels are refreshed from the
// result, and the registers are marked out of date.
#include "engine/applied_limits.h"

// housekeeping_state, its limits noted for the action (note_applied_limits), housekeeping_gui,
// then the run state WlState::Modified.
void modified();
// The rules below and the derivations of the dependent settings, in a fixed order; each step
// sees the results of the earlier ones. Rewrites the receiver front-end register entries.
// Returns the settings that it held to what the firmware counts, or changed to keep them
// apart; a second run changes nothing.
AppliedLimits housekeeping_state();
// The panel refreshes, in a fixed order, ending with the transmit current.
void housekeeping_gui();

// Mini kit (no low-power crystal oscillator): transmit mode 1 and receive mode 2 become 0.
void forbid_lpxosc_if_not_present();
// Synchronized receive mode: transmit periodically on the LPXOSC wake-up timer.
void force_txlpxosc_when_rxsync();
// Channel-state acquisition only in continuous receive mode; its period (ms) held between
// 10 bit periods (at least 1 ms) and 0x78000 bit periods.
void channelstate_restrictions();
// With FEC: HDLC framing, preamble 0x7E, no encoding.
void fec_restrictions();
// The receiver start-up timing codes and units from the crystal frequency, the AFC settling
// time, the scrambler and the wake-on-energy flag; nothing else writes them.
void compute_rxstartup();
// Compatibility framing modes (is_compat_framingmode): fixed preamble, sync, length and CRC
// settings. lenpos is 0 wherever is_lenpos_fixed holds, the Wireless M-Bus CRC modes included,
// and an address at 0 behind a length byte moves after it, to byte 1 (returned as applied).
AppliedLimits enforce_pn9_restrections();
// Clears the mask bits above the address length.
void clear_unused_addr_mask();
// Keeps both bytes of the 16-bit packet counter inside the payload. A payload shorter than
// two bytes puts the counter at 0 and, with the counter on, grows to two bytes.
void restrict_percounter_pos();
// With the counter on, its two payload bytes become 0.
void blank_percounter_bytes();
// The requested packet period (s) is raised to at least 1.2 times the packet's air time, with
// acknowledgement and retransmissions, but no further than the panels take and the mode's
// firmware counts (the synchronized slave's ticks and deviation bound, a periodic master's
// timer ticks); it is never lowered. The minimum is rounded up to a whole ns, which the state
// file holds. When the exchange needs more than the longest, the period is raised to the
// longest, and every run of the rules that finds it so tells it, moved or not (held only when
// moved): the link cannot work this way.
AppliedLimits check_packetper();
// The packet period in use: the requested one, held to the longest that the mode's firmware
// counts. Returned as limited when the period in use moves to that longest, and told as
// check_packetper tells it whenever the exchange needs more than that longest.
AppliedLimits limit_packet_period();
// The timing panel shows the period in use.
void follow_packet_period();
// The re-synchronization time-out as set, held in the synchronized mode to the packet periods
// whose window the slave's uint32_t ticks count; returned as limited when the panel's value
// moves there.
AppliedLimits limit_resync_timeout();
// The times that the firmware counts in small C types, held to what those hold in the modes
// that use them: the channel-state period in 16-bit ticks of the slave's wake-up timer (where
// phy_channelstate_in_use: acquired, or the retry interval of listen before talk), the wake-up
// preamble in 16-bit blocks of 256 bits (wake-on-radio). Each one limited is set to the longest
// that fits, and returned.
AppliedLimits limit_firmware_times();

// Address field switched on (addrlen 2, after the length byte if there is one) or off.
void address_enabled_sideeffects();
// addr_mask all ones over n bytes (n from 0 to 4; more counts as 4).
void set_default_addr_mask(unsigned n);
unsigned max_unsigned_int(unsigned a, unsigned b); // the first on equality
