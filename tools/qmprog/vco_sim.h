#pragma once
// Measurements of a simulated external-inductor VCO, as the calibration firmware reports
// them: for each frequency register value of its sweep and each VCO range that locks there,
// the tuning voltage for every VCO current code.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmprog {

struct VcoRecord {
    std::uint32_t freqreg = 0;             // carrier = 48 MHz crystal * freqreg / 2^24
    std::uint8_t range = 0;                // 0 (highest frequencies) to 15
    std::array<std::uint16_t, 64> vtune{}; // by VCO current code
};

// The firmware's sweep from 90 MHz to 575 MHz in 250 kHz steps over a VCO that covers
// 140 MHz to 525 MHz; neighbouring ranges overlap by a tenth of their width. Records come
// in rising frequency, the ranges of one frequency in rising order; the samples carry a
// fixed pseudo-random noise, so every run gives the same records.
std::vector<VcoRecord> simulate_vco_sweep();

// "R: " freqreg (8 hex digits) ' ' range (2) and 64 times ' ' sample (4), upper case, no
// line end.
std::string record_line(const VcoRecord& r);

} // namespace qmprog
