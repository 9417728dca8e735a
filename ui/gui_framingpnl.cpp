/*
 * Keeps the framing panel and the framing settings of the state in step in both directions. Each
 * setting callback copies its controls into the state on commit and then calls modified(), which
 * runs the rules and refreshes the panels; framingmode_CB first resets the preamble and mode
 * defaults and refreshes this panel itself. framing_housekeeping_gui goes the other way: it writes
 * every state value into its control, recomputes the derived figures and messages (preamble
 * length, fractional bytes, sync-word quality, MAC header layout), then dims or shows the controls
 * that the mode, FEC, address and length settings make irrelevant. Two click callbacks render the
 * sync word and the preamble as bit strings in a popup.
 */
#include "ui/gui_framingpnl.h"

#include "engine/compute_defaults.h"
#include "engine/compute_timing.h"
#include "engine/misc.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// The helpers act on the framing panel only; each takes a control ID and a flag that sets or
// clears the attribute.
void dim(int control, bool dimmed) {
    SetCtrlAttribute(FramingPnlNum, control, ATTR_DIMMED, dimmed ? 1 : 0);
}
// Applies one dimmed state to every listed control.
void dim(std::initializer_list<int> controls, bool dimmed) {
    for (int c : controls)
        dim(c, dimmed);
}
void show(int control, bool visible) {
    SetCtrlAttribute(FramingPnlNum, control, ATTR_VISIBLE, visible ? 1 : 0);
}
void colour_red(int control, bool red) {
    SetCtrlAttribute(FramingPnlNum, control, ATTR_TEXT_COLOR, red ? VAL_RED : VAL_BLACK);
}

// The setting callbacks act on commit: copy the controls into the record, then run the rules
// and refresh the panels from the result.
template <class Copy> int on_commit(int event, Copy copy) {
    // Any other event leaves the state untouched and returns 0.
    if (event != EVENT_COMMIT) return 0;
    // The copy comes before modified() because the rules run on the record and must see the new
    // control values.
    copy();
    modified();
    return 0;
}

// A field of the MAC header: `len` bytes from `pos`, coloured through its position control.
struct MacField {
    // A field that is off takes no bytes and is never coloured red.
    bool on;
    // First byte of the field, counted from the start of the MAC header.
    unsigned pos;
    // Length in bytes: 1 for the length byte and the ACK counter, the address length for both
    // addresses.
    unsigned len;
    // Position control whose text turns red when the field overlaps another or runs beyond the
    // header.
    int control;
};

// A running DC of larger magnitude than this makes the sync word poorly balanced.
constexpr int max_sync_dc = 4;

// A sync-word length kept to the 32 bits of the word.
int sync_bits(int len) {
    // Out-of-range stored lengths are pulled into the word, e.g. 40 becomes 32 and -3 becomes 0,
    // so the bit loops and shifts stay within 32 bits.
    return std::clamp(len, 0, 32);
}

// The binary views write bits from the most significant one, as they are sent; the helpers
// write them from the least significant one, so the byte is mirrored first.
void append_byte(std::string& text, uint8_t b) {
    print_byte(text, mirror_byte(b));
}

// The upper r (1 to 7) bits of b: below the stop bit that marks where they end.
void append_upper_bits(std::string& text, uint8_t b, int r) {
    // Mask of the upper r bits; e.g. r = 3 gives 0xFF << 5, whose low byte is 0xE0.
    const uint8_t upper = static_cast<uint8_t>(0xFF << (8 - r));
    // The stop bit sits just below the kept bits: for r = 3 it is 1 << 4, so b is masked with 0xE0
    // and 0x10 is ORed in.
    print_residual(text, static_cast<uint8_t>((b & upper) | (1u << (7 - r))), 1);
}

// n bits of the character c: whole bytes as a repeat count, then the bits left over.
void append_preamble_part(std::string& text, int n, uint8_t c, bool encoded) {
    // The encode[ ] brackets mark bits that go through the encoder; an empty part (n = 0) writes
    // nothing at all.
    if (n > 0 && encoded) text += "encode[";
    // e.g. n = 20 writes 2*( byte ), then a plus and the upper 4 bits of c.
    if (n / 8 > 0) {
        text += std::to_string(n / 8) + "*( ";
        append_byte(text, c);
        text += ")";
    }
    if (n % 8 > 0) {
        // The plus joins the two parts only when both exist.
        if (n / 8 > 0) text += "+ ";
        append_upper_bits(text, c, n % 8);
    }
    if (n > 0 && encoded) text += " ]";
}

} // namespace

int framingmode_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const uint8_t m = gui_get_framing_framingmode();
    // Re-selecting the current mode does nothing, so the preamble and mode defaults are reset only
    // on a real change.
    if (m == state_get_framingmode()) return 0;
    state_set_framingmode(m);
    // Defaults are set before the refresh so that the panel shows the reset values before
    // modified() runs the rules on them.
    set_default_preamble();
    set_framingmode_default();
    framing_housekeeping_gui();
    modified();
    return 0;
}

int prea_CB(int, int, int event, void*, int, int) {
    // Any preamble control commits all six values together, the wake-up preamble length included.
    return on_commit(event, [] {
        state_set_preamble_len(gui_get_framing_preamble_len());
        state_set_preamble_char(gui_get_framing_preamble_char());
        state_set_preamble_unenc(gui_get_framing_preamble_unenc());
        state_set_preamble_appendbits(gui_get_framing_preamble_appendbits());
        state_set_preamble_appendpattern(gui_get_framing_preamble_appendpattern());
        state_set_wakeup_preamble_len_ms(gui_get_framing_wakeup_preamble_len_ms());
    });
}

int syncword_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_syncword_len(gui_get_framing_syncword_len());
        state_set_syncword_as_uint(gui_get_framing_syncword_as_uint());
        state_set_sync_unenc(gui_get_framing_sync_unenc());
    });
}

int mac_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_maclen(gui_get_framing_maclen()); });
}

int len_en_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_len_byte_enabled(gui_get_framing_len_byte_enabled()); });
}

int lenpos_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_lenpos(gui_get_framing_lenpos());
        state_set_lenbits(gui_get_framing_lenbits());
        state_set_lenoffs(gui_get_framing_lenoffs());
        state_set_pktmaxlen(gui_get_framing_pktmaxlen());
    });
}

int addr_en_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_address_enabled(gui_get_framing_address_enabled());
        // The side effects follow the store so that they act on the new enable value.
        address_enabled_sideeffects();
    });
}

int addrpos_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_addrpos(gui_get_framing_addrpos()); });
}

int addrlen_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        const uint8_t n = gui_get_framing_addrlen();
        state_set_addrlen(n);
        // A new address length resets the mask to its default for that length, discarding a mask
        // entered earlier.
        set_default_addr_mask(n);
    });
}

int addrn_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_master_addr(gui_get_framing_master_addr());
        state_set_slave_addr(gui_get_framing_slave_addr());
    });
}

int addrmask_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_addr_mask(gui_get_framing_addr_mask()); });
}

int tx_senderaddr_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_tx_senderaddr(gui_get_framing_tx_senderaddr()); });
}

int senderaddrpos_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_senderaddrpos(gui_get_framing_senderaddrpos()); });
}

int ackcounterpos_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_ackcounterpos(gui_get_framing_ackcounterpos());
        state_set_use_ackcounter(gui_get_framing_use_ackcounter());
    });
}

int crc_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_crcmode(gui_get_framing_crcmode());
        state_set_crcinit(gui_get_framing_crcinit());
        state_set_crc_skip_first(gui_get_framing_crc_skip_first());
    });
}

int msbfirst_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_msb_first(gui_get_framing_msb_first());
        // Bit order affects the preamble default, so the preamble is reset whenever this control
        // commits.
        set_default_preamble();
    });
}

int sfdcallback_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_sfdcallback(gui_get_framing_sfdcallback()); });
}

int pktacc_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] { state_set_pktacceptflags(gui_get_framing_pktacceptflags()); });
}

int msg_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        // Zero-filled buffer of the panel's largest payload; the reader sets len, and the state
        // takes len bytes from the buffer.
        std::array<uint8_t, FRAMING_PANEL_PAYLOAD_MAX> buf{};
        unsigned len = 0;
        gui_get_framing_payload_and_len(buf.data(), &len);
        state_set_payload_and_len(buf.data(), len);
    });
}

int counter_CB(int, int, int event, void*, int, int) {
    return on_commit(event, [] {
        state_set_counter_pos(gui_get_framing_counter_pos());
        state_set_insert_counter(gui_get_framing_insert_counter());
    });
}

void framing_housekeeping_gui() {
    gui_set_framing_preamble_len(state_get_preamble_len());
    gui_set_framing_wakeup_preamble_len_ms(state_get_wakeup_preamble_len_ms());
    gui_set_framing_preamble_char(state_get_preamble_char());
    gui_set_framing_preamble_unenc(state_get_preamble_unenc());
    gui_set_framing_preamble_appendbits(state_get_preamble_appendbits());
    gui_set_framing_preamble_appendpattern(state_get_preamble_appendpattern());
    gui_set_framing_sync_unenc(state_get_sync_unenc());
    gui_set_framing_framingmode(state_get_framingmode());
    gui_set_framing_syncword_len(state_get_syncword_len());
    gui_set_framing_syncword(state_get_syncword_as_uint());
    gui_set_framing_maclen(state_get_maclen());
    gui_set_framing_use_ackcounter(state_get_use_ackcounter());
    gui_set_framing_ackcounterpos(state_get_ackcounterpos());
    gui_set_framing_senderaddrpos(state_get_senderaddrpos());
    gui_set_framing_tx_senderaddr(state_get_tx_senderaddr());
    gui_set_framing_len_byte_enabled(state_get_len_byte_enabled());
    gui_set_framing_lenpos(state_get_lenpos());
    gui_set_framing_lenbits(state_get_lenbits());
    gui_set_framing_lenoffs(state_get_lenoffs());
    gui_set_framing_pktmaxlen(state_get_pktmaxlen());
    gui_set_framing_address_enabled(state_get_address_enabled());
    gui_set_framing_addrlen(state_get_addrlen());
    gui_set_framing_addrpos(state_get_addrpos());
    gui_set_framing_master_addr(state_get_master_addr());
    gui_set_framing_slave_addr(state_get_slave_addr());
    gui_set_framing_addr_mask(state_get_addr_mask());
    gui_set_framing_sfdcallback(state_get_sfdcallback());
    gui_set_framing_msb_first(state_get_msb_first());
    gui_set_framing_crc_skip_first(state_get_crc_skip_first());
    gui_set_framing_crcmode(state_get_crcmode());
    gui_set_framing_crcinit(state_get_crcinit());
    gui_set_framing_pktacceptflags(state_get_pktacceptflags());
    gui_set_framing_payload();
    gui_set_framing_counter_pos(state_get_counter_pos());
    gui_set_framing_insert_counter(state_get_insert_counter());

    // The messages and quality checks run only once every control holds the state's value.
    check_pa_len();
    set_preafrac_messages();
    gui_restrict_syncword_field();
    compute_syncword_dc();

    // Dimming comes after the checks; check_len_addr_overlap also colours and shows the MAC header
    // messages.
    preamble_greyout();
    framingmode_greyout();
    crc_greyout();
    address_greying();
    len_greying();
    greyout_wakeup_preamble();
    greyout_ackcounterpos();
    gui_adjust_addr_field_len();
    check_len_addr_overlap();
    greyout_counter_pos();

    // In the compatible framing modes bit order and skipping the first CRC byte cannot be changed.
    dim({FRAMING_MSBFIRST, FRAMING_CRCSKIPFIRST}, is_compat_framingmode(state_get_framingmode()));
    max_fixlen_msg();
}

void preamble_greyout() {
    // FEC dims the preamble character; a compatible mode or FEC dims the unencoded flag, the
    // append bits and pattern, and the append message.
    const bool fec = get_phy_fec() != 0;
    dim(FRAMING_PREACHAR, fec);
    dim({FRAMING_PREAUNENC, FRAMING_PREAAPPENDBITS, FRAMING_PREAAPPENDPAT, FRAMING_APPMSG},
        is_compat_framingmode(state_get_framingmode()) || fec);
}

void framingmode_greyout() {
    // With FEC on, the framing mode cannot be changed.
    dim(FRAMING_FRAMING, get_phy_fec() != 0);
}

void crc_greyout() {
    // The software CRC message shows only when get_swcrclen() is above 0.
    show(FRAMING_SOFTCRC16MSG, get_swcrclen() > 0);
    dim(FRAMING_CRCINIT, is_compat_framingmode(state_get_framingmode()));
}

void address_greying() {
    const bool on = state_get_address_enabled() != 0;
    // The address position is editable only with addressing on in a non-compatible mode; the
    // length needs addressing on alone.
    dim(FRAMING_ADDRPOS, !(on && !is_compat_framingmode(state_get_framingmode())));
    dim(FRAMING_ADDRLEN, !on);
    // The sender address position follows the TX sender address flag, whether or not addressing is
    // on.
    dim(FRAMING_SENDERADDRPOS, state_get_tx_senderaddr() == 0);
}

void len_greying() {
    const uint8_t m = state_get_framingmode();
    // With a length byte, max length and offset are enabled under their usual label, then
    // compatible modes dim offset and bits again, and the position is dimmed when is_lenpos_fixed
    // says so for the mode and CRC mode.
    if (state_get_len_byte_enabled()) {
        dim({FRAMING_MAXLEN, FRAMING_LENOFFS}, false);
        SetCtrlAttribute(FramingPnlNum, FRAMING_LENOFFS, ATTR_LABEL_TEXT, "len offset");
        dim({FRAMING_LENOFFS, FRAMING_LENBITS}, is_compat_framingmode(m));
        dim(FRAMING_LENPOS, is_lenpos_fixed(m, state_get_crcmode()));
        return;
    }
    dim({FRAMING_LENPOS, FRAMING_LENBITS}, true);
    // Without a length byte, HDLC keeps max length editable and dims the offset; modes whose low
    // three bits are RAW use the offset field as the fixed length; any other mode leaves both as
    // they were.
    if (m == FRAMINGMODE_HDLC) {
        dim(FRAMING_LENOFFS, true);
        dim(FRAMING_MAXLEN, false);
    } else if ((m & 7) == FRAMINGMODE_RAW) {
        // Without a length byte the offset field holds the fixed packet length.
        SetCtrlAttribute(FramingPnlNum, FRAMING_LENOFFS, ATTR_LABEL_TEXT, "Pkt len");
        dim(FRAMING_LENOFFS, false);
        dim(FRAMING_MAXLEN, true);
    }
}

void greyout_wakeup_preamble() {
    dim(FRAMING_WORPREALENMS, state_get_rxmode() != RXMODE_WOR);
}

void greyout_ackcounterpos() {
    dim(FRAMING_USEACKCOUNTER, state_get_ack() == 0);
    dim(FRAMING_ACKCOUNTERPOS, state_get_use_ackcounter() == 0);
}

void gui_adjust_addr_field_len() {
    // The master, slave and mask byte controls, four per row.
    static constexpr int rows[3][4] = {
        {FRAMING_ADDRMASTER0, FRAMING_ADDRMASTER1, FRAMING_ADDRMASTER2, FRAMING_ADDRMASTER3},
        {FRAMING_ADDRSLAVE0, FRAMING_ADDRSLAVE1, FRAMING_ADDRSLAVE2, FRAMING_ADDRSLAVE3},
        {FRAMING_ADDRMASK0, FRAMING_ADDRMASK1, FRAMING_ADDRMASK2, FRAMING_ADDRMASK3}};
    const unsigned k = state_get_addrlen();
    for (const auto& row : rows)
        for (unsigned i = 0; i < 4; ++i)
            dim(row[i], k > 4 || i >= k);
}

void greyout_counter_pos() {
    dim(FRAMING_COUNTERPOS, state_get_insert_counter() == 0);
}

void check_len_addr_overlap() {
    const unsigned maclen = state_get_maclen();
    const unsigned addrlen = state_get_addrlen();
    const MacField fields[] = {
        {state_get_len_byte_enabled() != 0, state_get_lenpos(), 1, FRAMING_LENPOS},
        {state_get_use_ackcounter() != 0, state_get_ackcounterpos(), 1, FRAMING_ACKCOUNTERPOS},
        {state_get_address_enabled() != 0, state_get_addrpos(), addrlen, FRAMING_ADDRPOS},
        {state_get_tx_senderaddr() != 0, state_get_senderaddrpos(), addrlen, FRAMING_SENDERADDRPOS},
    };
    // Positions and lengths are bytes, so every field ends below 2 * 256: the map covers each
    // position a field can reach, and headers of any length are checked exactly.
    std::array<bool, 512> occupied{};
    int overlaps = 0;
    int beyond = 0;
    // Fields are marked in this order, so a clash is counted against the later field: with the
    // length byte at 2 and a 3-byte address at 1, only the address position turns red.
    for (const MacField& f : fields) {
        bool bad = false;
        if (f.on) {
            for (unsigned p = f.pos; p < f.pos + f.len; ++p) {
                if (occupied[p]) {
                    ++overlaps;
                    bad = true;
                }
                // Each field byte at or past maclen counts once; e.g. maclen 3 with a 2-byte
                // address at 2 counts byte 3 as beyond.
                if (p >= maclen) {
                    ++beyond;
                    bad = true;
                }
                // Marked even when beyond the header, so later fields still see the clash.
                occupied[p] = true;
            }
        }
        colour_red(f.control, bad);
    }
    // The header length turns red when any field reaches past it.
    colour_red(FRAMING_MACLEN, beyond > 0);
    int unused = 0;
    // Only bytes below maclen that no enabled field covers count as unused; e.g. maclen 4 with
    // just the length byte at 0 gives 3.
    for (unsigned p = 0; p < maclen; ++p)
        unused += occupied[p] ? 0 : 1;

    SetCtrlVal(FramingPnlNum, FRAMING_TXTMACVOID, std::to_string(unused) + " unused bytes");
    // All three messages are always red; only their visibility changes.
    for (int c : {FRAMING_TXTMACVOID, FRAMING_TXTMACBEYOND, FRAMING_TXTMACOVERLAP})
        colour_red(c, true);
    show(FRAMING_TXTMACVOID, unused > 0);
    show(FRAMING_TXTMACBEYOND, beyond > 0);
    show(FRAMING_TXTMACOVERLAP, overlaps > 0);
}

void max_fixlen_msg() {
    // Shown when payload plus MAC header exceed 127 bytes with no length byte, outside HDLC; e.g.
    // 120 + 8 = 128 shows it.
    show(FRAMING_MAXLENMSG, state_get_payloadlen() + state_get_maclen() > 127 &&
                                state_get_len_byte_enabled() == 0 &&
                                state_get_framingmode() != FRAMINGMODE_HDLC);
}

void gui_restrict_syncword_field() {
    static constexpr int sync_bytes[4] = {FRAMING_SYNCWORDB3, FRAMING_SYNCWORDB2,
                                          FRAMING_SYNCWORDB1, FRAMING_SYNCWORDB0};
    static constexpr int quality[3] = {FRAMING_SYNCDC, FRAMING_SYNCMAXDC, FRAMING_SYNCTRANSITIONS};
    const uint8_t m = state_get_framingmode();
    const int len = sync_bits(state_get_syncword_len());
    // HDLC has no sync word here: every sync control and quality figure is dimmed, and the figures
    // lose their red.
    if (m == FRAMINGMODE_HDLC) {
        dim({FRAMING_SYNCLEN, FRAMING_SYNCUNENC, FRAMING_SHOWBINSYNC, FRAMING_TEXTQUALITY,
             FRAMING_TXT_SYNC, FRAMING_TEXTMSG, FRAMING_TEXTMSG_20},
            true);
        for (int c : sync_bytes)
            dim(c, true);
        for (int c : quality) {
            dim(c, true);
            colour_red(c, false);
        }
        return;
    }
    // Only modes whose low three bits are 3 go past this point; others print a notice and leave
    // the sync controls as they were.
    if ((m & 7) != 3) {
        std::fputs("gui_restrict_sync_word_field:: framing mode not implemented\n", stdout);
        return;
    }

    // Manchester or the scrambler make the encoded sync word balanced whatever it is.
    const bool check = state_get_sync_unenc() != 0 || (!get_manch() && !get_scram());
    // Unchecked words keep zero figures, and each colour condition below is ANDed with check, so
    // no red remains.
    int dc = 0;
    int maxdc = 0;
    int transitions = 0;
    if (check) {
        // Recomputes the figures into the panel controls, then reads them back from there.
        compute_syncword_dc();
        GetCtrlVal(FramingPnlNum, FRAMING_SYNCDC, &dc);
        GetCtrlVal(FramingPnlNum, FRAMING_SYNCMAXDC, &maxdc);
        GetCtrlVal(FramingPnlNum, FRAMING_SYNCTRANSITIONS, &transitions);
    }
    // Minimum transitions: half the bits, or a quarter with 4-FSK; e.g. a 16-bit word needs 8, or
    // 4 with 4-FSK.
    const int min_transitions = get_modulation() == MOD_4FSK ? len / 4 : len / 2;
    colour_red(FRAMING_SYNCDC, check && std::abs(dc) > max_sync_dc);
    colour_red(FRAMING_SYNCMAXDC, check && std::abs(maxdc) > max_sync_dc);
    colour_red(FRAMING_SYNCTRANSITIONS, check && transitions < min_transitions);
    for (int c : quality)
        dim(c, !check);
    dim(FRAMING_TEXTQUALITY, !check);

    dim({FRAMING_SYNCLEN, FRAMING_TEXTMSG, FRAMING_TXT_SYNC, FRAMING_TEXTMSG_20,
         FRAMING_SHOWBINSYNC},
        false);
    dim(FRAMING_SYNCUNENC, is_compat_framingmode(m));
    // S3 always; S2 from 9 bits, S1 from 17, S0 from 25.
    for (int k = 0; k < 4; ++k)
        dim(sync_bytes[k], k > 0 && len <= 8 * k);

    // q whole bytes and r leftover bits; the partial byte is S(3 - q). e.g. len 20 gives q = 2, r
    // = 4 and the text S1: the upper 4 bits are used; a whole-byte length leaves the text blank.
    const int q = len / 8;
    const int r = len % 8;
    const std::string byte = std::string("S").append(std::to_string(3 - q));
    std::string text = " ";
    if (r == 1)
        text = byte + ": only the MSB is used";
    else if (r >= 2)
        text = byte + ": the upper " + std::to_string(r) + " bits are used";
    SetCtrlVal(FramingPnlNum, FRAMING_FRACSYNCMSG, text);
    show(FRAMING_FRACSYNCMSG, true);
}

void compute_syncword_dc() {
    const int len = sync_bits(state_get_syncword_len());
    const bool fsk4 = get_modulation() == MOD_4FSK;
    const uint32_t sync = state_get_syncword_as_uint();
    uint32_t w = sync;
    // Encoding applies unless the sync word is sent unencoded: inversion first, then the
    // differential loop over len - 1 shifts.
    if (state_get_sync_unenc() == 0) {
        if (get_inv()) w = ~w;
        if (get_diff())
            for (int i = 1; i < len; ++i)
                w ^= w >> i;
    }

    int dc = 0;
    int maxdc = 0;
    int transitions = 0;
    // DC step of each 4-FSK symbol (two bits, the first one high).
    static constexpr int fsk4_level[4] = {-3, -1, 3, 1};
    // 4-FSK takes two bits per symbol, so i steps by 2 and the symbol is read at bit 30 - i;
    // otherwise one bit is read at 31 - i. Both start at bit 31.
    const int step = fsk4 ? 2 : 1;
    unsigned prev = 0;
    for (int i = 0; i < len; i += step) {
        unsigned s = 0;
        if (fsk4) {
            s = (w >> (30 - i)) & 3;
            dc += fsk4_level[s];
        } else {
            s = (w >> (31 - i)) & 1;
            // Each 1 adds 1 and each 0 subtracts 1; e.g. bits 1101 give dc 2, maxdc 2 and 2
            // transitions.
            dc += s ? 1 : -1;
        }
        // maxdc keeps the signed value of the largest excursion, so a run down to -3 is reported
        // as -3.
        if (std::abs(dc) > std::abs(maxdc)) maxdc = dc;
        // Transitions count changes between neighbouring symbols; the first symbol has none to
        // compare with.
        if (i > 0 && s != prev) ++transitions;
        prev = s;
    }
    SetCtrlVal(FramingPnlNum, FRAMING_SYNCDC, dc);
    SetCtrlVal(FramingPnlNum, FRAMING_SYNCMAXDC, maxdc);
    SetCtrlVal(FramingPnlNum, FRAMING_SYNCTRANSITIONS, transitions);

    // The distance is taken on the sync word as entered, over its upper len bits.
    const uint32_t mask = len == 0 ? 0 : 0xFFFFFFFFu << (32 - len);
    static constexpr uint32_t preamble_like[] = {0x55555555, 0xAAAAAAAA, 0x00000000, 0xFFFFFFFF,
                                                 0x88888888, 0x22222222, 0x11111111, 0x44444444};
    // Without 4-FSK only the first four patterns are compared; 4-FSK uses all eight.
    const size_t patterns = fsk4 ? 8 : 4;
    unsigned d = 32;
    for (size_t k = 0; k < patterns; ++k)
        d = std::min(d, hweight32((sync ^ preamble_like[k]) & mask));
    // A word less than 3 bits from any pattern shows the bad-sync message; d starts at 32, the
    // most a masked word can differ.
    const bool unwise = d < 3;
    colour_red(FRAMING_BADSYNCMSG, true);
    show(FRAMING_BADSYNCMSG, unwise);
}

void check_pa_len() {
    // Preamble length plus append bits is compared with this minimum, which is also shown in its
    // own control.
    const int min_len = compute_min_preamble_len();
    SetCtrlVal(FramingPnlNum, FRAMING_MINPALEN, min_len);
    // In 64 bits: both lengths come from the panel or a state file and may be large.
    show(FRAMING_PASHORTMSG,
         static_cast<long long>(state_get_preamble_len()) + state_get_preamble_appendbits() <
             min_len);
    colour_red(FRAMING_PASHORTMSG, true);
    // The wake-up preamble turns red only in WOR receive mode when it is below state_get_worper();
    // both are compared as unsigned.
    colour_red(FRAMING_WORPREALENMS, state_get_rxmode() == RXMODE_WOR &&
                                         static_cast<unsigned>(state_get_wakeup_preamble_len_ms()) <
                                             static_cast<unsigned>(state_get_worper()));
}

void set_preafrac_messages() {
    // A preamble length that is not a whole number of bytes gets its note; a blank string clears
    // the text.
    SetCtrlVal(FramingPnlNum, FRAMING_PAFRACMSG1,
               state_get_preamble_len() % 8 != 0 ? "fractional byte is sent last" : " ");
    const int a = state_get_preamble_appendbits();
    std::string text = " ";
    // Append bits above 8 with a fraction get the last-byte note; 1 to 7 tell how many upper bits
    // count, e.g. 3 gives The upper 3 bits are used; multiples of 8 leave it blank.
    if (a % 8 != 0) {
        if (a > 8)
            text = "fractional byte is sent last";
        else if (a == 1)
            text = "Only the MSB bit is used ";
        else if (a >= 2)
            text = "The upper " + std::to_string(a) + " bits are used";
    }
    SetCtrlVal(FramingPnlNum, FRAMING_PAFRACMSG2, text);
    show(FRAMING_PAFRACMSG1, true);
    show(FRAMING_PAFRACMSG2, true);
}

int show_binary_sync_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const framing f = get_framing();
    // Byte 3 of the record is the first one shown, so whole bytes go 3, 2, and so on, and the
    // partial byte is byte 3 - len / 8; e.g. len 12 prints byte 3 whole and the upper 4 bits of
    // byte 2.
    const int len = sync_bits(f.syncword_len);
    std::string bits;
    for (int k = 0; k < len / 8; ++k)
        append_byte(bits, f.syncword[3 - k]);
    if (len % 8 > 0) append_upper_bits(bits, f.syncword[3 - len / 8], len % 8);
    MessagePopup("binary sync word",
                 "The binary sync word before encoding is (leftmost bit sent first):\n " + bits);
    return 0;
}

int txt_pa_CB(int, int, int event, void*, int, int) {
    // The preamble text opens its popup on a left click, not on commit.
    if (event == EVENT_LEFT_CLICK) show_binary_pa();
    return 0;
}

void show_binary_pa() {
    const int len = state_get_preamble_len();
    const int appendbits = state_get_preamble_appendbits();
    const int unenc = state_get_preamble_unenc();
    std::string text = "The binary preamble is (the leftmost bit is sent first)\n";
    // The main part is bracketed as encoded unless it is flagged unencoded; the appended bits are
    // always bracketed.
    append_preamble_part(text, len, state_get_preamble_char(), unenc == 0);
    // The plus appears only between two non-empty parts.
    if (len != 0 && appendbits != 0) text += " + ";
    append_preamble_part(text, appendbits, state_get_preamble_appendpattern(), true);
    if ((get_encoding() & ENC_INV) && unenc)
        text += "\nWarning: Mind that the unencoded flag does NOT prevent INV encoding";
    MessagePopup("Binary Preamble", text);
}

void add_crcmodes() {
    // Adds the Format A and B CRC modes at the end of the CRC mode list, each with its mode value.
    InsertListItem(FramingPnlNum, FRAMING_CRCMODE, -1, "WMBus Format A", CRCMODE_WMBUS_A);
    InsertListItem(FramingPnlNum, FRAMING_CRCMODE, -1, "WMBus Format B", CRCMODE_WMBUS_B);
}

void register_gui_framingpnl_callbacks() {
    const struct {
        const char* name;
        CtrlCallbackPtr fn;
    } callbacks[] = {
        {"framingmode_CB", framingmode_CB},
        {"prea_CB", prea_CB},
        {"syncword_CB", syncword_CB},
        {"mac_CB", mac_CB},
        {"len_en_CB", len_en_CB},
        {"lenpos_CB", lenpos_CB},
        {"addr_en_CB", addr_en_CB},
        {"addrpos_CB", addrpos_CB},
        {"addrlen_CB", addrlen_CB},
        {"addrn_CB", addrn_CB},
        {"addrmask_CB", addrmask_CB},
        {"tx_senderaddr_CB", tx_senderaddr_CB},
        {"senderaddrpos_CB", senderaddrpos_CB},
        {"ackcounterpos_CB", ackcounterpos_CB},
        {"crc_CB", crc_CB},
        {"msbfirst_CB", msbfirst_CB},
        {"sfdcallback_CB", sfdcallback_CB},
        {"pktacc_CB", pktacc_CB},
        {"msg_CB", msg_CB},
        {"counter_CB", counter_CB},
        {"show_binary_sync_CB", show_binary_sync_CB},
        {"txt_pa_CB", txt_pa_CB},
    };
    // Binds each name in the table to its callback.
    for (const auto& c : callbacks)
        RegisterCallback(c.name, c.fn);
}
