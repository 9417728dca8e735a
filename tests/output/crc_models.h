#pragma once
// Independent models of what the firmware's frame checks compute: catalogue CRCs, bit by
// bit, and the block layout of the Wireless M-Bus frame formats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace crcmodel {

using Bytes = std::vector<uint8_t>;

// Catalogue CRC model: width, polynomial, initial value, reflection and final XOR.
struct CrcModel {
    int width;
    uint32_t poly, init;
    bool reflected;
    uint32_t xorout;
};

inline uint32_t reflect(uint32_t v, int width) {
    uint32_t r = 0;
    for (int i = 0; i < width; ++i)
        if (v >> i & 1) r |= 1u << (width - 1 - i);
    return r;
}

// Bit by bit, most significant first, reflecting input and output where the model says.
inline uint32_t catalogue_crc(const CrcModel& m, const uint8_t* data, std::size_t len) {
    const uint32_t top = 1u << (m.width - 1);
    const uint32_t mask = m.width == 32 ? 0xFFFFFFFFu : (1u << m.width) - 1;
    uint32_t reg = m.init & mask;
    for (std::size_t i = 0; i < len; ++i) {
        const uint32_t byte = m.reflected ? reflect(data[i], 8) : data[i];
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = (byte >> bit & 1) != 0;
            const bool out = (reg & top) != 0;
            reg = (reg << 1) & mask;
            if (in != out) reg ^= m.poly;
        }
    }
    if (m.reflected) reg = reflect(reg, m.width);
    return (reg ^ m.xorout) & mask;
}

// The bytes of a CRC as they follow the frame: least significant first for a reflected
// model, most significant first otherwise.
inline Bytes crc_bytes(const CrcModel& m, uint32_t crc) {
    Bytes b;
    for (int i = 0; i < m.width / 8; ++i) {
        const int shift = m.reflected ? 8 * i : m.width - 8 - 8 * i;
        b.push_back(static_cast<uint8_t>(crc >> shift));
    }
    return b;
}

// The CRC of each Wireless M-Bus block, from the low 16 bits of the configured initial value.
inline CrcModel wmbus_model(uint32_t crcinit) {
    return {16, 0x3D65, crcinit & 0xFFFF, false, 0xFFFF};
}

// Data bytes per block of a Wireless M-Bus frame of lenr data bytes (length byte included):
// format A (CRC mode 8) or format B (any other).
inline std::vector<std::size_t> wmbus_blocks(int crcmode, std::size_t lenr) {
    const std::size_t first = crcmode == 8 ? 10 : 126;
    const std::size_t next = crcmode == 8 ? 16 : 126;
    std::vector<std::size_t> blocks;
    for (std::size_t left = lenr, size = first; left > 0; size = next) {
        blocks.push_back(std::min(left, size));
        left -= blocks.back();
    }
    return blocks;
}

} // namespace crcmodel
