#pragma once
// Check of an Intel HEX image for the 8051's 64 KiB code memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace qmprog {

struct HexCheck {
    bool ok = false;
    std::size_t data_bytes = 0; // bytes of the data records
    std::string error;          // "line N: ..." when not ok
};

// Every non-empty line must be a record with a correct checksum; the end-of-file record
// comes last, at least one data record comes before it, and no data lies above 0xFFFF.
// Lines may end in CR LF.
HexCheck check_intel_hex(std::string_view text);

} // namespace qmprog
