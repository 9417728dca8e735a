/*
 * Bit-serial CRC-16 and CRC-32 over buffers in external data memory. Each 16-bit routine passes
 * its polynomial to one of two shared shift loops, and each 32-bit routine runs its own loop.
 * Every routine returns the register uncomplemented, so a caller can feed a frame in pieces by
 * passing the previous result back in.
 */
#include "libqmcrc.h"

/* Bitwise rather than table-driven: the tables would cost 512 to 1024 bytes of code
 * memory per polynomial, and frames are short. */

static __reentrantb uint16_t crc16_lsb(const uint8_t __xdata* buf, uint16_t len, uint16_t crc,
                                       uint16_t poly) __reentrant {
    uint8_t bit;
    /* A len of 0 returns crc unchanged; each byte is XORed into the low end and shifted out to the
       right in eight steps. */
    while (len--) {
        crc ^= *buf++;
        for (bit = 8; bit; --bit)
            crc = (crc & 1) ? (crc >> 1) ^ poly : crc >> 1;
    }
    return crc;
}

static __reentrantb uint16_t crc16_msb(const uint8_t __xdata* buf, uint16_t len, uint16_t crc,
                                       uint16_t poly) __reentrant {
    uint8_t bit;
    while (len--) {
        /* Here the byte enters at the top and bits leave at bit 15, so this loop takes the
           unmirrored polynomial. */
        crc ^= (uint16_t)*buf++ << 8;
        for (bit = 8; bit; --bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ poly : crc << 1;
    }
    return crc;
}

/* The reflected routines take the mirrored polynomial. */

__reentrantb uint16_t crc_ccitt(const uint8_t __xdata* buf, uint16_t len,
                                uint16_t crc) __reentrant {
    /* 0x8408 is 0x1021 mirrored across 16 bits, as 0xA001 is 0x8005 and 0xA6BC is 0x3D65. */
    return crc16_lsb(buf, len, crc, 0x8408);
}

__reentrantb uint16_t crc_crc16(const uint8_t __xdata* buf, uint16_t len,
                                uint16_t crc) __reentrant {
    return crc16_lsb(buf, len, crc, 0xA001);
}

__reentrantb uint16_t crc_crc16dnp(const uint8_t __xdata* buf, uint16_t len,
                                   uint16_t crc) __reentrant {
    return crc16_lsb(buf, len, crc, 0xA6BC);
}

__reentrantb uint32_t crc_crc32(const uint8_t __xdata* buf, uint16_t len,
                                uint32_t crc) __reentrant {
    uint8_t bit;
    while (len--) {
        /* CRC-32 keeps its own loop because the shared loops hold only 16 bits; 0xEDB88320 is
           0x04C11DB7 mirrored. */
        crc ^= *buf++;
        for (bit = 8; bit; --bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
    }
    return crc;
}

__reentrantb uint16_t crc_ccitt_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint16_t crc) __reentrant {
    return crc16_msb(buf, len, crc, 0x1021);
}

__reentrantb uint16_t crc_crc16_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint16_t crc) __reentrant {
    return crc16_msb(buf, len, crc, 0x8005);
}

__reentrantb uint16_t crc_crc16dnp_msb(const uint8_t __xdata* buf, uint16_t len,
                                       uint16_t crc) __reentrant {
    return crc16_msb(buf, len, crc, 0x3D65);
}

__reentrantb uint32_t crc_crc32_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint32_t crc) __reentrant {
    uint8_t bit;
    while (len--) {
        crc ^= (uint32_t)*buf++ << 24;
        for (bit = 8; bit; --bit)
            crc = (crc & 0x80000000UL) ? (crc << 1) ^ 0x04C11DB7UL : crc << 1;
    }
    return crc;
}

__reentrantb uint8_t rev8(uint8_t b) __reentrant {
    /* Nibbles are swapped, then bit pairs, then single bits; for example 0x01 becomes 0x10, then
       0x40, then 0x80. */
    b = (uint8_t)((b >> 4) | (b << 4));
    b = (uint8_t)(((b >> 2) & 0x33) | ((b << 2) & 0xCC));
    return (uint8_t)(((b >> 1) & 0x55) | ((b << 1) & 0xAA));
}
