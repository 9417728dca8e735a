#pragma once
// Receive register computation. Frequencies in Hz, symbol rate in symbols/s.

// Writes the receive registers: modulation, AGC, offset limit and frequency gains, ADC rate,
// decimation, filter and IF, data-rate word and gains, AFSK words, ASK filter, receiver
// parameter sets 1 and 3 (and 2 for modulation 14) and the RSSI reference 0x3006.
// Inputs are clamped: bw and br 100-200000, modulation 0-14.
void set_rx(double bw, double br, int modulation, double afsk_space, double afsk_mark);

// The bandwidth, Hz, that set_rx sets the decimation and filter up for: the receive bandwidth
// bw clamped to 100-200000 Hz, with the excess bandwidth. Whatever else sets them up (the
// rules, the receive current) takes this one, so that the register table keeps what set_rx
// wrote.
double rx_filter_bandwidth(double bw);
