/*
 * Checks Intel HEX text record by record without building an image. check_intel_hex splits the
 * text on LF, drops a trailing CR, skips blank lines and passes each remaining line to
 * check_record. check_record decodes the hex digit pairs, checks the length and checksum, then
 * acts on the record type. The base address that type 02 and 04 records set, and the end-of-file
 * flag, are carried between calls by reference. Only the data byte count is kept, not the data
 * itself.
 */
#include "tools/qmprog/intel_hex.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qmprog {
namespace {

constexpr std::uint32_t code_memory_size = 0x10000;

// The odd-length test comes first so that digits[i + 1] is always in range; either letter case is
// accepted. An empty input gives an empty vector, which the caller reports as too short.
std::optional<std::vector<std::uint8_t>> hex_bytes(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = nibble(digits[i]);
        const int lo = nibble(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// Checks one record; base is the address that type 02 and 04 records set.
std::string check_record(std::string_view line, std::uint32_t& base, bool& eof,
                         std::size_t& data_bytes) {
    // front() needs a non-empty line; check_intel_hex skips empty lines before calling.
    if (line.front() != ':') return "a record begins with ':'";
    const std::optional<std::vector<std::uint8_t>> b = hex_bytes(line.substr(1));
    if (!b) return "not an even number of hexadecimal digits";
    // Five bytes are the least a record can have: count, two address bytes, type and checksum.
    if (b->size() < 5) return "record too short";
    const std::vector<std::uint8_t>& r = *b;
    // For example, a count of 3 requires exactly 8 decoded bytes.
    if (r.size() != 5u + r[0]) return "byte count does not match the record's length";
    unsigned sum = 0;
    for (const std::uint8_t v : r)
        sum += v;
    // All bytes, the checksum included, must sum to 0 modulo 256; at most 260 bytes cannot
    // overflow an unsigned sum.
    if (sum % 256 != 0) return "checksum mismatch";

    const std::uint32_t offset = r[1] * 256u + r[2];
    const std::uint8_t count = r[0];
    switch (r[3]) {
    case 0x00:
        // The 64-bit sum keeps a large base from wrapping. An offset of 0xFFF0 with 16 bytes ends
        // exactly at the limit and passes. Any data after a linear base of 0x10000 fails, and an
        // empty data record is never range-checked.
        if (count > 0 && std::uint64_t{base} + offset + count > code_memory_size)
            return "data beyond the 64 KiB code memory";
        data_bytes += count;
        return {};
    case 0x01:
        if (count != 0) return "end-of-file record with data";
        eof = true;
        return {};
    case 0x02:
        if (count != 2) return "segment address record without 2 data bytes";
        // A segment value of 0x1000 gives a base of 0x10000.
        base = (r[4] * 256u + r[5]) * 16u;
        return {};
    case 0x04:
        if (count != 2) return "linear address record without 2 data bytes";
        base = (r[4] * 256u + r[5]) << 16;
        return {};
    case 0x03:
    case 0x05:
        if (count != 4) return "start address record without 4 data bytes";
        return {};
    default:
        return "unknown record type";
    }
}

} // namespace

HexCheck check_intel_hex(std::string_view text) {
    HexCheck c;
    std::uint32_t base = 0;
    bool eof = false;
    // Blank lines are counted too, so the reported numbers match the file's lines.
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the rest is the last line and the loop ends. A final newline adds no
        // extra line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::string why = eof ? "record after the end-of-file record"
                              : check_record(line, base, eof, c.data_bytes);
        if (!why.empty()) {
            c.error = "line " + std::to_string(number) + ": " + why;
            return c;
        }
    }
    // Missing EOF is reported before an empty image.
    if (!eof)
        c.error = "no end-of-file record";
    else if (c.data_bytes == 0)
        c.error = "the image holds no data";
    else
        c.ok = true;
    return c;
}

} // namespace qmprog
