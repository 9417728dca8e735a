#pragma once
// Receiver front end: ADC clock divider, decimation and decimation filter, IF word, and
// the small numeric helpers of the receive computation. Frequencies in Hz.
// The divider code in register-table entry 0xF35 bits 1:0 fixes the ADC rate:
// f_ADC = f_XTAL / 2^(4 + d), d 0-2; code 3 reads as no rate (0.0).
#include <cstdint>

double get_adc_frequency(); // 0.0 for code 3
void set_adc_frequency();   // divider from the panel choice, or automatic
int reduce_adc_frequency(); // automatic divider only: one step down; 1 if it did, else 0

// 3 dB bandwidth of decimation filter i as a fraction of f_ADC / decimation; 0.0 for i >= 4.
double get_filter_3dB_bandwidth(unsigned i);

// Chooses divider, decimation (1-127) and filter for receive bandwidth bw and writes them
// into 0xF35, 0x102, 0x126, 0x136, 0x156. Returns the decimation.
uint8_t decimation_setup(double bw);

// IF word from the settings' IF into 0x100/0x101; also 0x189, 0x12F, 0x13F, 0x15F.
void set_ifreg();

uint8_t cic_shift(unsigned dec); // CIC gain-correction shift 0-28

// AGC time-constant exponent 0-14 for corner f at sample rate fs, at least min.
uint8_t agc_value(double f, int min, double fs);

// 4.4 pseudo float: mantissa bits 7:4, exponent bits 3:0, value m * 2^e, truncated;
// 0xFF from 0x80000 up.
uint8_t cfgreg_int_to_log(unsigned v);

int get_agcref(unsigned dec, int shift); // 0 for dec 0

// 3 dB corner of a first-order tracking loop at sample rate fs; 0.0 where it has none.
double get_trkfrequency_bandwidth_1(unsigned k, double fs);            // k 2-30
double get_trkrffrequency_bandwidth(unsigned k, double fs, double fx); // k 0-30
