/* The radio link as the project's generated files describe it: link addresses, radio
 * modes and wake-up timer clock sources, and the routines and constants of the generated
 * config.c (QM_Wave_Lore_output/). */
#ifndef QMRADIO_H
#define QMRADIO_H

#include "libqmtypes.h"

/* Link addresses, least significant byte first; a receiver accepts a destination address
 * whose bits under mask equal those of addr. */
struct qmradio_address {
    uint8_t addr[4];
};

struct qmradio_address_mask {
    uint8_t addr[4];
    uint8_t mask[4];
};

/* Wake-up timer clock sources (WTIMER0_CLKSRC): the low-power RC oscillator of 640 Hz and
 * the low-power crystal oscillator. */
#define CLKSRC_LPOSC 1
#define CLKSRC_LPXOSC 3

/* Radio modes (RADIO_MODE), built from these flags. */
#define QMRADIO_MODE_FLAG_ACK 0x01     /* packets are acknowledged */
#define QMRADIO_MODE_FLAG_WOR 0x02     /* the receiver wakes periodically to listen */
#define QMRADIO_MODE_FLAG_SYNC 0x04    /* master and slave keep a common time slot */
#define QMRADIO_MODE_FLAG_RECEIVE 0x10 /* the receiving end (slave) */

#define QMRADIO_MODE_ASYNC_TRANSMIT 0x00
#define QMRADIO_MODE_ACK_TRANSMIT (QMRADIO_MODE_FLAG_ACK)
#define QMRADIO_MODE_WOR_TRANSMIT (QMRADIO_MODE_FLAG_WOR)
#define QMRADIO_MODE_WOR_ACK_TRANSMIT (QMRADIO_MODE_FLAG_WOR | QMRADIO_MODE_FLAG_ACK)
#define QMRADIO_MODE_SYNC_MASTER (QMRADIO_MODE_FLAG_SYNC)
#define QMRADIO_MODE_SYNC_ACK_MASTER (QMRADIO_MODE_FLAG_SYNC | QMRADIO_MODE_FLAG_ACK)
#define QMRADIO_MODE_ASYNC_RECEIVE (QMRADIO_MODE_FLAG_RECEIVE)
#define QMRADIO_MODE_ACK_RECEIVE (QMRADIO_MODE_FLAG_RECEIVE | QMRADIO_MODE_FLAG_ACK)
#define QMRADIO_MODE_WOR_RECEIVE (QMRADIO_MODE_FLAG_RECEIVE | QMRADIO_MODE_FLAG_WOR)
#define QMRADIO_MODE_WOR_ACK_RECEIVE                                                               \
    (QMRADIO_MODE_FLAG_RECEIVE | QMRADIO_MODE_FLAG_WOR | QMRADIO_MODE_FLAG_ACK)
#define QMRADIO_MODE_SYNC_SLAVE (QMRADIO_MODE_FLAG_RECEIVE | QMRADIO_MODE_FLAG_SYNC)
#define QMRADIO_MODE_SYNC_ACK_SLAVE                                                                \
    (QMRADIO_MODE_FLAG_RECEIVE | QMRADIO_MODE_FLAG_SYNC | QMRADIO_MODE_FLAG_ACK)

/* Register set-up: the common registers, then those of the direction; the receive side
 * then loads its wake-on-radio or continuous timing, or the single parameter set. */
__reentrantb void qm7310_set_registers(void) __reentrant;
__reentrantb void qm7310_set_registers_tx(void) __reentrant;
__reentrantb void qm7310_set_registers_rx(void) __reentrant;
__reentrantb void qm7310_set_registers_rxwor(void) __reentrant;
__reentrantb void qm7310_set_registers_rxcont(void) __reentrant;
__reentrantb void qm7310_set_registers_rxcont_singleparamset(void) __reentrant;

/* Pin set-up: pass-through of PWRAMP and ANTSEL, pull-ups of the radio port. */
__reentrantb void qmradio_setup_pincfg1(void) __reentrant;
__reentrantb void qmradio_setup_pincfg2(void) __reentrant;

/* Conversions between Hz and the radio's frequency register units, from a frequency
 * offset reading to register units, and from a time interval in radio units to timer0
 * ticks. SDCC gets them non-reentrant: its register allocator does better there. */
#if defined SDCC
int32_t qmradio_conv_freq_fromhz(int32_t f);
int32_t qmradio_conv_freq_tohz(int32_t f);
int32_t qmradio_conv_freq_fromreg(int32_t f);
int32_t qmradio_conv_timeinterval_totimer0(int32_t dt);
#else
__reentrantb int32_t qmradio_conv_freq_fromhz(int32_t f) __reentrant;
__reentrantb int32_t qmradio_conv_freq_tohz(int32_t f) __reentrant;
__reentrantb int32_t qmradio_conv_freq_fromreg(int32_t f) __reentrant;
__reentrantb int32_t qmradio_conv_timeinterval_totimer0(int32_t dt) __reentrant;
#endif

/* Bit order of the bytes on air: b or b mirrored; the buffer is converted in place. */
__reentrantb uint8_t qmradio_byteconv(uint8_t b) __reentrant;
__reentrantb void qmradio_byteconv_buffer(uint8_t __xdata* buf, uint16_t buflen) __reentrant;

/* Software CRC of a frame of cnt bytes: the check returns 0 for a bad frame, else the
 * length to use; the append returns the new length. A frame buffer needs room for the CRC
 * bytes: 4, or 2 per block in the Wireless M-Bus formats. */
__reentrantb uint16_t qmradio_framing_check_crc(uint8_t __xdata* pkt, uint16_t cnt) __reentrant;
__reentrantb uint16_t qmradio_framing_append_crc(uint8_t __xdata* pkt, uint16_t cnt) __reentrant;
/* Only with the Wireless M-Bus CRC formats: move cnt bytes offs bytes down or up. */
__reentrantb void qmradio_framing_movedown(uint8_t __xdata* pkt, uint8_t offs, uint8_t cnt);
__reentrantb void qmradio_framing_moveup(uint8_t __xdata* pkt, uint8_t offs, uint8_t cnt);

/* Physical layer. Frequencies in register units, RSSI values offset by
 * qmradio_phy_rssioffset, periods in wake-up timer ticks. A single entry of 0xFF in
 * chanpllrnginit or 0x00 in chanvcoiinit means: let the radio find the value. */
extern const uint8_t __code qmradio_phy_innerfreqloop;
extern const uint8_t __code qmradio_phy_pn9;
extern const uint8_t __code qmradio_phy_nrchannels;
extern const uint32_t __code qmradio_phy_chanfreq[];
extern const uint8_t __code qmradio_phy_chanpllrnginit[];
extern const uint8_t __code qmradio_phy_chanvcoiinit[];
extern uint8_t __xdata qmradio_phy_chanpllrng[];
extern uint8_t __xdata qmradio_phy_chanvcoi[];
extern const uint8_t __code qmradio_phy_vcocalib;
extern const int32_t __code qmradio_phy_maxfreqoffset;
extern const int8_t __code qmradio_phy_rssioffset;
extern const int8_t __code qmradio_phy_rssireference;
extern const int8_t __code qmradio_phy_channelbusy;
extern const uint16_t __code qmradio_phy_cs_period;
extern const uint8_t __code qmradio_phy_cs_enabled;
extern const uint8_t __code qmradio_phy_lbt_retries;
extern const uint8_t __code qmradio_phy_lbt_forcetx;
extern const uint16_t __code qmradio_phy_preamble_wor_longlen;
extern const uint16_t __code qmradio_phy_preamble_wor_len;
extern const uint16_t __code qmradio_phy_preamble_longlen;
extern const uint16_t __code qmradio_phy_preamble_len;
extern const uint8_t __code qmradio_phy_preamble_byte;
extern const uint8_t __code qmradio_phy_preamble_flags;
extern const uint8_t __code qmradio_phy_preamble_appendbits;
extern const uint8_t __code qmradio_phy_preamble_appendpattern;

/* Framing. Positions count bytes from the start of the frame; 0xFF: not present. */
extern const uint8_t __code qmradio_framing_maclen;
extern const uint8_t __code qmradio_framing_addrlen;
extern const uint8_t __code qmradio_framing_destaddrpos;
extern const uint8_t __code qmradio_framing_sourceaddrpos;
extern const uint8_t __code qmradio_framing_lenpos;
extern const uint8_t __code qmradio_framing_lenoffs;
extern const uint8_t __code qmradio_framing_lenmask;
extern const uint8_t __code qmradio_framing_swcrclen; /* bytes; 0: the radio makes the CRC */
extern const uint8_t __code qmradio_framing_synclen;  /* bits */
extern const uint8_t __code qmradio_framing_syncword[];
extern const uint8_t __code qmradio_framing_syncflags;
extern const uint8_t __code qmradio_framing_enable_sfdcallback;
extern const uint32_t __code qmradio_framing_ack_timeout;
extern const uint32_t __code qmradio_framing_ack_delay;
extern const uint8_t __code qmradio_framing_ack_retransmissions;
extern const uint8_t __code qmradio_framing_ack_seqnrpos;
extern const uint8_t __code qmradio_framing_minpayloadlen;

/* Wake-on-radio period in ticks of the 640 Hz oscillator. */
extern const uint16_t __code qmradio_wor_period;

/* Synchronized mode, in ticks of the low-power crystal oscillator; the three windows are
 * those after synchronisation, without lost packets and after one lost packet. */
extern const uint32_t __code qmradio_sync_period;
extern const uint32_t __code qmradio_sync_xoscstartup;
extern const uint32_t __code qmradio_sync_slave_syncwindow;
extern const uint32_t __code qmradio_sync_slave_initialsyncwindow;
extern const uint32_t __code qmradio_sync_slave_syncpause;
extern const int16_t __code qmradio_sync_slave_maxperiod;
extern const uint8_t __code qmradio_sync_slave_resyncloss;
extern const uint8_t __code qmradio_sync_slave_nrrx;
extern const uint32_t __code qmradio_sync_slave_rxadvance[];
extern const uint32_t __code qmradio_sync_slave_rxwindow[];
extern const uint32_t __code qmradio_sync_slave_rxtimeout;

#endif /* QMRADIO_H */
