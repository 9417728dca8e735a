#pragma once
// Receiver and channel arithmetic: transmit bandwidth, IF placement, channel spacing,
// baseband filter tuning and AFC parameters. Inputs come from the physical-layer
// accessors and the settings record; frequencies in Hz.
#include <cstdint>

// Channel-spacing steps, Hz, ascending.
inline constexpr int CHBW_STEPS = 10;
inline constexpr double chbw_steps[CHBW_STEPS] = {12500,  25000,  50000,  100000, 150000,
                                                  200000, 250000, 300000, 500000, 1000000};

double compute_txbw();         // occupied bandwidth of the transmitted signal, 0.0 when unknown
double compute_min_chbw_img(); // 4 x minimum IF of the receiver bandwidth
double ceil_chbw(double x);    // smallest channel-spacing step >= x; x itself above 1 MHz
double compute_default_chbw();
double compute_fif_min(double bw);              // never below 3125
double compute_fif_min_conservative(double bw); // never below 3125

// Store the IF with state_set_fif, on an odd multiple of a quarter channel spacing. Without
// a positive channel spacing there is no such grid and the search target itself is stored.
void compute_fif_ask();
void compute_fif_fsk();
void compute_fifs(); // leaves a manual IF alone

uint8_t bw6db_to_bbtune(double f); // code 0 to 15 for a 6 dB bandwidth
uint8_t compute_bbtune();

uint32_t compute_MAXRFOFFSET(); // 20-bit register value; 0 without a positive crystal frequency
int compute_freqgaind();        // 0 to val_MAXFREQGAIND, or 31
int compute_freqgaina();
int compute_freqgainb();
double compute_afc_settling_time(); // s; 0.0 when nothing settles or a rate is not positive
