/* CRC routines of the framing code.
 *
 * Each routine continues the CRC shift register crc over len bytes of buf and returns
 * the register as it stands, with no final complement; the caller passes the initial
 * value and, when sending, appends the complemented register.
 *
 * Plain routines are bit-reflected: bytes enter least significant bit first and the
 * register is held reflected. Appending the complemented register least significant
 * byte first gives the catalogue CRC (CCITT: the X.25 CRC with initial 0xFFFF), and the
 * register over a frame with that CRC ends in the residue:
 *   crc_ccitt 0xF0B8, crc_crc16 0xB001, crc_crc16dnp 0x66C5, crc_crc32 0xDEBB20E3.
 *
 * _msb routines are unreflected: bytes enter most significant bit first. The complemented
 * register appended most significant byte first leaves the residue:
 *   crc_ccitt_msb 0x1D0F, crc_crc16_msb 0x800D, crc_crc16dnp_msb 0xA366,
 *   crc_crc32_msb 0xC704DD7B.
 *
 * Appending the register itself, uncomplemented and in the same byte order, leaves 0.
 *
 * Polynomials: CCITT 0x1021, CRC-16 0x8005, DNP 0x3D65, CRC-32 0x04C11DB7. */
#ifndef LIBQMCRC_H
#define LIBQMCRC_H

#include "libqmtypes.h"

__reentrantb uint16_t crc_ccitt(const uint8_t __xdata* buf, uint16_t len, uint16_t crc) __reentrant;
__reentrantb uint16_t crc_crc16(const uint8_t __xdata* buf, uint16_t len, uint16_t crc) __reentrant;
__reentrantb uint16_t crc_crc16dnp(const uint8_t __xdata* buf, uint16_t len,
                                   uint16_t crc) __reentrant;
__reentrantb uint32_t crc_crc32(const uint8_t __xdata* buf, uint16_t len, uint32_t crc) __reentrant;

__reentrantb uint16_t crc_ccitt_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint16_t crc) __reentrant;
__reentrantb uint16_t crc_crc16_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint16_t crc) __reentrant;
__reentrantb uint16_t crc_crc16dnp_msb(const uint8_t __xdata* buf, uint16_t len,
                                       uint16_t crc) __reentrant;
__reentrantb uint32_t crc_crc32_msb(const uint8_t __xdata* buf, uint16_t len,
                                    uint32_t crc) __reentrant;

/* b with its bit order reversed: bit 0 becomes bit 7. */
__reentrantb uint8_t rev8(uint8_t b) __reentrant;

#endif /* LIBQMCRC_H */
