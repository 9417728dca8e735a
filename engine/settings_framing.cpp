#include "engine/settings_framing.h"

#include "engine/misc.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <climits>
#include <string>

namespace {

// Each control is read in its own type; a failed read leaves 0.
template <class T> T framing_val(int control) {
    T v{};
    GetCtrlVal(FramingPnlNum, control, &v);
    return v;
}

template <class T> void set_framing_val(int control, T v) {
    SetCtrlVal(FramingPnlNum, control, v);
}

// An int into a byte control or ring, held as the control holds a typed one: written as an
// int it would wrap into the byte before the range or the ring's items apply.
void set_framing_held(int control, int v) {
    set_framing_val(control, ui::held_in_range(FramingPnlNum, control, v));
}

// Four byte controls, listed from the least significant byte up.
uint32_t get_word(const int (&bytes)[4]) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= static_cast<uint32_t>(framing_val<uint8_t>(bytes[i])) << (8 * i);
    return w;
}

void set_word(const int (&bytes)[4], uint32_t w) {
    for (int i = 0; i < 4; ++i)
        set_framing_val(bytes[i], static_cast<uint8_t>(w >> (8 * i)));
}

constexpr int syncword_bytes[4] = {FRAMING_SYNCWORDB0, FRAMING_SYNCWORDB1, FRAMING_SYNCWORDB2,
                                   FRAMING_SYNCWORDB3};
constexpr int master_bytes[4] = {FRAMING_ADDRMASTER0, FRAMING_ADDRMASTER1, FRAMING_ADDRMASTER2,
                                 FRAMING_ADDRMASTER3};
constexpr int slave_bytes[4] = {FRAMING_ADDRSLAVE0, FRAMING_ADDRSLAVE1, FRAMING_ADDRSLAVE2,
                                FRAMING_ADDRSLAVE3};
constexpr int mask_bytes[4] = {FRAMING_ADDRMASK0, FRAMING_ADDRMASK1, FRAMING_ADDRMASK2,
                               FRAMING_ADDRMASK3};

constexpr uint8_t ACCEPT_CRC_FAILURES = 0x04;
constexpr uint8_t ACCEPT_ADDR_FAILURES = 0x08;
constexpr uint8_t ACCEPT_SIZE_FAILURES = 0x10;

// The payload text is examined up to this many characters.
constexpr std::size_t PAYLOAD_TEXT_EXAMINED = 1023;
// The payload of a text with fewer than two hexadecimal digits.
constexpr uint8_t PAYLOAD_FALLBACK = 0x11;

} // namespace

#define FRAMING_ACCESSORS(type, field, control)                                                    \
    type gui_get_framing_##field() {                                                               \
        return framing_val<type>(control);                                                         \
    }                                                                                              \
    void gui_set_framing_##field(type v) {                                                         \
        set_framing_val(control, v);                                                               \
    }

// A byte control or ring, read as a byte; the setter holds an int through the control.
#define BYTE_FRAMING_ACCESSORS(field, control)                                                     \
    uint8_t gui_get_framing_##field() {                                                            \
        return framing_val<uint8_t>(control);                                                      \
    }                                                                                              \
    void gui_set_framing_##field(int v) {                                                          \
        set_framing_held(control, v);                                                              \
    }

FRAMING_ACCESSORS(int, preamble_len, FRAMING_PREALEN)
BYTE_FRAMING_ACCESSORS(preamble_char, FRAMING_PREACHAR)
FRAMING_ACCESSORS(int, preamble_unenc, FRAMING_PREAUNENC)
FRAMING_ACCESSORS(int, preamble_appendbits, FRAMING_PREAAPPENDBITS)
BYTE_FRAMING_ACCESSORS(preamble_appendpattern, FRAMING_PREAAPPENDPAT)
FRAMING_ACCESSORS(int, wakeup_preamble_len_ms, FRAMING_WORPREALENMS)
BYTE_FRAMING_ACCESSORS(framingmode, FRAMING_FRAMING)
FRAMING_ACCESSORS(int, syncword_len, FRAMING_SYNCLEN)

BYTE_FRAMING_ACCESSORS(maclen, FRAMING_MACLEN)
FRAMING_ACCESSORS(int, len_byte_enabled, FRAMING_LEN_EN)
BYTE_FRAMING_ACCESSORS(lenpos, FRAMING_LENPOS)
BYTE_FRAMING_ACCESSORS(lenbits, FRAMING_LENBITS)
BYTE_FRAMING_ACCESSORS(lenoffs, FRAMING_LENOFFS)
BYTE_FRAMING_ACCESSORS(pktmaxlen, FRAMING_MAXLEN)
FRAMING_ACCESSORS(int, address_enabled, FRAMING_ADDR_EN)
BYTE_FRAMING_ACCESSORS(addrlen, FRAMING_ADDRLEN)
BYTE_FRAMING_ACCESSORS(addrpos, FRAMING_ADDRPOS)
FRAMING_ACCESSORS(int, tx_senderaddr, FRAMING_TXSADDR)
BYTE_FRAMING_ACCESSORS(senderaddrpos, FRAMING_SENDERADDRPOS)
BYTE_FRAMING_ACCESSORS(ackcounterpos, FRAMING_ACKCOUNTERPOS)
BYTE_FRAMING_ACCESSORS(crcmode, FRAMING_CRCMODE)
FRAMING_ACCESSORS(uint32_t, crcinit, FRAMING_CRCINIT)
FRAMING_ACCESSORS(int, crc_skip_first, FRAMING_CRCSKIPFIRST)
FRAMING_ACCESSORS(int, insert_counter, FRAMING_INSERTCOUNTER)
BYTE_FRAMING_ACCESSORS(counter_pos, FRAMING_COUNTERPOS)

#undef FRAMING_ACCESSORS
#undef BYTE_FRAMING_ACCESSORS

uint32_t gui_get_framing_syncword_as_uint() {
    return get_word(syncword_bytes);
}

void gui_set_framing_syncword(uint32_t w) {
    set_word(syncword_bytes, w);
}

int gui_get_framing_sync_unenc() {
    return framing_val<int>(FRAMING_SYNCUNENC) != 0;
}

void gui_set_framing_sync_unenc(int v) {
    set_framing_val(FRAMING_SYNCUNENC, static_cast<int>(v != 0));
}

uint32_t gui_get_framing_master_addr() {
    return get_word(master_bytes);
}

void gui_set_framing_master_addr(uint32_t v) {
    set_word(master_bytes, v);
}

uint32_t gui_get_framing_slave_addr() {
    return get_word(slave_bytes);
}

void gui_set_framing_slave_addr(uint32_t v) {
    set_word(slave_bytes, v);
}

uint32_t gui_get_framing_addr_mask() {
    return get_word(mask_bytes);
}

void gui_set_framing_addr_mask(uint32_t v) {
    set_word(mask_bytes, v);
}

int gui_get_framing_use_ackcounter() {
    return framing_val<int>(FRAMING_USEACKCOUNTER) != 0;
}

void gui_set_framing_use_ackcounter(int v) {
    set_framing_val(FRAMING_USEACKCOUNTER, static_cast<int>(v != 0));
}

int gui_get_framing_msb_first() {
    return framing_val<int>(FRAMING_MSBFIRST);
}

void gui_set_framing_msb_first(int v) {
    set_framing_val(FRAMING_MSBFIRST, static_cast<int>(v != 0));
}

int gui_get_framing_sfdcallback() {
    return framing_val<int>(FRAMING_SFDCALLBACK);
}

void gui_set_framing_sfdcallback(int v) {
    set_framing_val(FRAMING_SFDCALLBACK, static_cast<int>(v != 0));
}

uint8_t gui_get_framing_pktacceptflags() {
    uint8_t flags = 0;
    if (framing_val<int>(FRAMING_ACC_CRCF)) flags |= ACCEPT_CRC_FAILURES;
    if (framing_val<int>(FRAMING_ACC_ADDRF)) flags |= ACCEPT_ADDR_FAILURES;
    if (framing_val<int>(FRAMING_ACC_SZF)) flags |= ACCEPT_SIZE_FAILURES;
    return flags;
}

void gui_set_framing_pktacceptflags(int flags) {
    set_framing_val(FRAMING_ACC_CRCF, static_cast<int>((flags & ACCEPT_CRC_FAILURES) != 0));
    set_framing_val(FRAMING_ACC_ADDRF, static_cast<int>((flags & ACCEPT_ADDR_FAILURES) != 0));
    set_framing_val(FRAMING_ACC_SZF, static_cast<int>((flags & ACCEPT_SIZE_FAILURES) != 0));
}

void gui_get_framing_payload_and_len(uint8_t* buf, unsigned* len) {
    std::string text;
    GetCtrlVal(FramingPnlNum, FRAMING_MSGBOX, &text);
    if (text.size() > PAYLOAD_TEXT_EXAMINED) text.resize(PAYLOAD_TEXT_EXAMINED);

    // Digits pair up in order; everything between them (blanks, commas, "0x"'s x, line
    // breaks) is skipped, and an odd last digit is dropped.
    unsigned n = 0;
    int high = -1;
    for (char c : text) {
        const int d = hex_digit(c);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
            continue;
        }
        if (n == FRAMING_PANEL_PAYLOAD_MAX) break;
        buf[n++] = static_cast<uint8_t>(high << 4 | d);
        high = -1;
    }
    if (n == 0) buf[n++] = PAYLOAD_FALLBACK;
    *len = n;
}

void gui_set_framing_payload() {
    std::string text;
    state_print_payload(text, " ");
    ResetTextBox(FramingPnlNum, FRAMING_MSGBOX, text);
}

framing get_framing() {
    return state.framing_part;
}

void set_framing_default_wakeup_preamble_len_ms() {
    // The period is taken as unsigned; a negative one from a state file would be far beyond
    // the int range, so the result saturates instead of overflowing.
    const double ms = 1.2 * static_cast<unsigned>(state_get_worper()) + 0.5;
    state_set_wakeup_preamble_len_ms(ms >= static_cast<double>(INT_MAX) ? INT_MAX
                                                                        : static_cast<int>(ms));
}

int get_crclen() {
    switch (state_get_crcmode()) {
    case CRCMODE_CCITT:
    case CRCMODE_CRC16:
    case CRCMODE_DNP:
    case CRCMODE_WMBUS_A:
    case CRCMODE_WMBUS_B:
        return 16;
    case CRCMODE_CRC32:
        return 32;
    default: // off, or a mode without a CRC
        return 0;
    }
}

int get_swcrclen() {
    const uint8_t mode = state_get_framingmode();
    // The chip has no CRC in the compatibility framings nor for the Wireless M-Bus formats.
    if (is_compat_framingmode(mode) || state_get_crcmode() >= CRCMODE_WMBUS_A) return get_crclen();
    return 0;
}

void len_enable_sideeffects() {
    state_set_addrpos(1);
    state_set_lenpos(0);
    state_set_lenbits(8);
    // PN9 compatibility framing keeps its own length offset.
    if (state_get_framingmode() != FRAMINGMODE_PN9_COMPAT) state_set_lenoffs(0);
}

void len_disable_sideeffects() {
    state_set_addrpos(0);
    state_set_lenpos(0);
    state_set_lenbits(0);
}

void len_update() {
    // Without a length byte every packet has the fixed length held in lenoffs.
    if (!state_get_len_byte_enabled())
        state_set_lenoffs(static_cast<uint8_t>(state_get_maclen() + state_get_payloadlen()));
}
