#pragma once
// Current-consumption estimates and channel-access limits. Currents in µA, except the
// transmit currents, which are in mA.
#include <cstdint>

double get_refosc_current(); // reference oscillator
double get_i_powerdown();    // power-down current, 0.5
// Receiver on, including the decimation-filter share. Runs decimation_setup, which rewrites
// the receiver front-end entries of the register table.
double get_rx_current();
double get_synthrx_current(); // synthesizer only, during receiver start-up

double compute_itx(); // mA, from the transmit power and the VCO mode
// Writes the transmit current and the transmitter's average over a packet period (with the
// acknowledgement's receive window) into the main panel; the average is 0 without a positive
// packet period.
void update_itx();
// Average of the synchronized receiver over a packet period; the power-down current alone
// without a positive packet period.
double compute_syncrx_current();

int8_t get_lbt_etsi_limit(double bw); // dBm, listen-before-talk busy threshold for bw in Hz

// 1 when the mini kit's microcontroller must pass the radio's ANTSEL or PWRAMP signal
// through (the pin carries a radio function), else 0.
int pass_through_antsel();
int pass_through_pwramp();
