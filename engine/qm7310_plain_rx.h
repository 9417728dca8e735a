#pragma once
// Receive register computation. Frequencies in Hz, symbol rate in symbols/s.

// Writes the receive registers: modulation, AGC, offset limit and frequency gains, ADC rate,
// decimation, filter and IF, data-rate word and gains, AFSK words, ASK filter, receiver
// parameter sets 1 and 3 (and 2 for modulation 14) and the RSSI reference 0x3006.
// Inputs are clamped: bw and br 100-200000, modulation 0-14.
void set_rx(double bw, double br, int modulation, double afsk_space, double afsk_mark);
