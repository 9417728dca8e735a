#pragma once
// The values that an expert value of the register table may take: a byte, and for an entry
// whose firmware constant holds only part of a byte, that part. The RSSI reference (0x3006) is
// a signed byte that goes, with rssioffset added, into the int8_t qmradio_phy_rssireference:
// 0x80 to 0xFF (negative) and 0x00 to 0x3F keep their value, 0x40 to 0x7F would wrap to a
// negative reference.
#include "engine/applied_limits.h"

#include <cstdint>
#include <string>

inline constexpr int rssireference_index = 0x3006;
inline constexpr uint8_t rssireference_max = 0x3F;

// Whether entry index (set × 0x1000 + address) takes value, any integer, as its expert value.
bool expert_value_in_range(int index, int value);

// For a value beyond entry index's range, the sentence that names the value and the range in
// decimal with the hexadecimal beside them: "The RSSI reference 64 (0x40) is beyond what the
// firmware's constant holds: 0 to 63 and 128 to 255 (0x00 to 0x3F, 0x80 to 0xFF)."; "" for a
// value in range.
std::string expert_value_beyond_text(int index, int value);

// After a state file's REGISTER elements are read: an override of the RSSI reference beyond
// the range is held to rssireference_max, and returned as limited; nothing when the override
// is in range or there is none.
AppliedLimits hold_read_rssireference();
