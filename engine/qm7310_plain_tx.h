#pragma once
// Transmit register computation. Frequencies in Hz, symbol rate in symbols/s.
#include <cstdint>

// Modulation register code (0x010 bits 4:0) for modulation codes 0 to 14; transmit and
// receive write the same field from this table.
inline constexpr int MODULATION_CODE_COUNT = 15;
extern const uint8_t modulation_regcode[MODULATION_CODE_COUNT];

// Whole-byte writes of the low 8 * bytes bits of w into the entries from index up, most
// significant byte at the lowest index.
void write_reg_word(uint16_t index, uint32_t w, int bytes);

// Writes 0x010, 0x164 bit 2, 0x160 bits 1:0, the deviation word 0x161-0x163, the data-rate
// word 0x165-0x167 and the transmit AFSK words 0x1110-0x1113. Inputs are clamped:
// dev 0-200 kHz, br 100-200000, modulation 0-14.
void set_tx(double dev, double br, int modulation, double afsk_space, double afsk_mark);
