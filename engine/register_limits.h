#pragma once
// Expert values of the register table that a constant of the generated firmware holds only in
// part. The RSSI reference (0x3006) is a signed byte that goes, with rssioffset added, into the
// int8_t qmradio_phy_rssireference: 0x80 to 0xFF (negative) and 0x00 to 0x3F keep their value,
// 0x40 to 0x7F would wrap to a negative reference.
#include "engine/applied_limits.h"

#include <cstdint>
#include <string>

inline constexpr int rssireference_index = 0x3006;
inline constexpr uint8_t rssireference_max = 0x3F;

bool rssireference_in_range(uint8_t value);

// "The RSSI reference 0x40 is beyond what the firmware's constant holds (0x80 to 0xFF and 0x00
// to 0x3F)."
std::string rssireference_beyond_text(uint8_t value);

// After a state file's REGISTER elements are read: an override of the RSSI reference beyond
// the range is held to rssireference_max, and returned as limited; nothing when the override
// is in range or there is none.
AppliedLimits hold_read_rssireference();
