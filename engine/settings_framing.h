#pragma once
// Framing settings: the framing controls of the framing panel, read and written in each
// field's own type, and the rules that belong to the framing part of the settings record.
// The settings record is the master copy; the panel is a view of it.
#include "engine/state.h"

#include <cstdint>

// The setters take the control's value, an int, which the control holds: a number beyond a
// byte control's range is held at its limit, never wrapped to its low byte, and one that a
// ring does not list leaves the ring as it was.

// Room that gui_get_framing_payload_and_len needs in its output buffer, bytes.
inline constexpr unsigned FRAMING_PANEL_PAYLOAD_MAX = 256;

int gui_get_framing_preamble_len(); // bits
void gui_set_framing_preamble_len(int bits);
uint8_t gui_get_framing_preamble_char();
void gui_set_framing_preamble_char(int v);
int gui_get_framing_preamble_unenc();
void gui_set_framing_preamble_unenc(int v);
int gui_get_framing_preamble_appendbits();
void gui_set_framing_preamble_appendbits(int bits);
uint8_t gui_get_framing_preamble_appendpattern();
void gui_set_framing_preamble_appendpattern(int v);
int gui_get_framing_wakeup_preamble_len_ms(); // ms
void gui_set_framing_wakeup_preamble_len_ms(int ms);
uint8_t gui_get_framing_framingmode(); // FRAMINGMODE_*
void gui_set_framing_framingmode(int v);
int gui_get_framing_syncword_len(); // bits
void gui_set_framing_syncword_len(int bits);
// S3 in bits 31-24 ... S0 in bits 7-0.
uint32_t gui_get_framing_syncword_as_uint();
void gui_set_framing_syncword(uint32_t w);
int gui_get_framing_sync_unenc(); // 0 or 1
void gui_set_framing_sync_unenc(int v);
uint8_t gui_get_framing_maclen(); // bytes
void gui_set_framing_maclen(int bytes);
int gui_get_framing_len_byte_enabled();
void gui_set_framing_len_byte_enabled(int v);
uint8_t gui_get_framing_lenpos();
void gui_set_framing_lenpos(int v);
uint8_t gui_get_framing_lenbits();
void gui_set_framing_lenbits(int v);
uint8_t gui_get_framing_lenoffs();
void gui_set_framing_lenoffs(int v);
uint8_t gui_get_framing_pktmaxlen();
void gui_set_framing_pktmaxlen(int v);
int gui_get_framing_address_enabled();
void gui_set_framing_address_enabled(int v);
uint8_t gui_get_framing_addrlen(); // bytes
void gui_set_framing_addrlen(int bytes);
uint8_t gui_get_framing_addrpos();
void gui_set_framing_addrpos(int v);
// Addresses and mask: the control ending in 0 holds bits 7-0, the one ending in 3 bits 31-24.
uint32_t gui_get_framing_master_addr();
void gui_set_framing_master_addr(uint32_t v);
uint32_t gui_get_framing_slave_addr();
void gui_set_framing_slave_addr(uint32_t v);
uint32_t gui_get_framing_addr_mask();
void gui_set_framing_addr_mask(uint32_t v);
int gui_get_framing_tx_senderaddr();
void gui_set_framing_tx_senderaddr(int v);
uint8_t gui_get_framing_senderaddrpos();
void gui_set_framing_senderaddrpos(int v);
int gui_get_framing_use_ackcounter(); // 0 or 1
void gui_set_framing_use_ackcounter(int v);
uint8_t gui_get_framing_ackcounterpos();
void gui_set_framing_ackcounterpos(int v);
uint8_t gui_get_framing_crcmode();
void gui_set_framing_crcmode(int v);
uint32_t gui_get_framing_crcinit();
void gui_set_framing_crcinit(uint32_t v);
int gui_get_framing_crc_skip_first();
void gui_set_framing_crc_skip_first(int v);
int gui_get_framing_msb_first();
void gui_set_framing_msb_first(int v);
int gui_get_framing_sfdcallback();
void gui_set_framing_sfdcallback(int v);
// 0x04 CRC failures, 0x08 address failures, 0x10 size failures accepted.
uint8_t gui_get_framing_pktacceptflags();
void gui_set_framing_pktacceptflags(int flags);
int gui_get_framing_insert_counter();
void gui_set_framing_insert_counter(int v);
uint8_t gui_get_framing_counter_pos();
void gui_set_framing_counter_pos(int v);

// Parses the payload text: the hexadecimal digits of its first 1023 characters, taken in
// pairs (an odd last digit dropped), at most FRAMING_PANEL_PAYLOAD_MAX bytes; fewer than two
// digits give the single byte 0x11. buf needs room for FRAMING_PANEL_PAYLOAD_MAX bytes.
void gui_get_framing_payload_and_len(uint8_t* buf, unsigned* len);
// Replaces the payload text with the record's payload, "%02X" per byte, blank-separated.
void gui_set_framing_payload();

// A copy of the framing part of the settings record.
framing get_framing();
// Wake-up preamble: 1.2 times the wake-on-radio period, rounded to whole ms.
void set_framing_default_wakeup_preamble_len_ms();
// CRC length of the current CRC mode, bits; 0 for an unknown mode.
int get_crclen();
// CRC length when the firmware computes the CRC (compatibility framing modes, and the
// Wireless M-Bus CRC modes), else 0.
int get_swcrclen();

// Length byte switched on: addrpos 1, lenpos 0, lenbits 8, and lenoffs 0 except in
// framing mode 11, where lenoffs keeps its value.
void len_enable_sideeffects();
// Length byte switched off: addrpos 0, lenpos 0, lenbits 0; lenoffs unchanged.
void len_disable_sideeffects();
// Without a length byte the fixed length lenoffs is maclen + payloadlen (low 8 bits).
void len_update();
