#pragma once
// VCO range and VCO current (VCOI) start values, reference dividers and the ranging clock.
// Frequencies in Hz; the VCO runs at twice the carrier when the RF divider is on.
#include <cstdint>

// Receive reference divider: divide by 2 from this reference frequency up (Hz).
inline constexpr double refdiv2_rx_cornerfreq = 33000000.0;

// Internal VCO, indexed by IREF 0-7.
// Lower frequency border of range r: c0 + c1 * r + c2 * r^2 (Hz).
extern const double vco1_rangeborder_poly[8][3];
// Optimal VCOI at range rng: a(rng) + b(rng) * f_VCO, a = row [k 0], b = row [k 1],
// each a polynomial of degree 5 in rng.
extern const double vco1_vcoi_poly[8][2][6];
// VCOI estimate by range, shown on the panel (offset 7 added there).
extern const int vco1_vcoi_estimate[16];

// Bits 2:0 of the effective value of register-table entry 0xF0D (0-7).
unsigned get_iref();

// Sum of c[i] * x^i for i < n; the power is a running double product.
double polyeval(const double* c, int n, double x);
// The same for an int x; the running power is a 32-bit signed integer product.
double polyevalint(const double* c, int n, int x);

// f: carrier (Hz), rfdiv 0/1, iref 0-7.
// Range start values 0-15; 0xFF when there is none. VCOI start values: code 0-63 | 0x80,
// 0 when there is none.
uint8_t compute_vco1_rng_startval(double f, int rfdiv, unsigned iref);
uint8_t compute_vco1_vcoi_startval(double f, int rfdiv, unsigned iref);
uint8_t compute_vco2_rng_startval(double f, int rfdiv); // 0xFF without a calibration
uint8_t compute_vco2_vcoi_startval(double f, int rfdiv);
// By the VCO mode of the pin configuration: 0 internal VCO, 1 external-inductor VCO.
uint8_t compute_rng_startval(double f, int rfdiv, unsigned iref);
uint8_t compute_vcoi_startval(double f, int rfdiv, unsigned iref);

// The VCOI estimate (plain code, no ranging flag) for the panel's carrier, RF divider and VCO
// mode.
int vcoi_estimate();
// Writes the estimate to the panel unless VCOI is set by hand.
void set_vcoi_estimate();

// Ranging clock code 3-7: smallest n with f_XTAL / 2^(n+8) <= 10 kHz, within 3 to 7.
uint8_t compute_pllrngclk();

// Reference-divider codes 0-3 for receive and transmit.
uint8_t get_refdiv_rx();
uint8_t get_refdiv_tx();
