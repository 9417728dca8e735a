/*
 * Builds the radio-link constants of the generated C source as text appended to one string.
 * snippets_params calls five section writers in a fixed order: physical layer, preamble, framing,
 * wake-on-radio and synchronous mode. Each writer reads the settings s or the engine's state
 * getters and formats __code or __xdata declarations with append_printf. Frequencies are written
 * as fractions of the crystal frequency scaled by 2^24, and times as tick counts of a timer. The
 * order of the text in the file follows the call order.
 */
#include "output/code_snippets_params.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_timing.h"
#include "engine/compute_vco.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "output/truncate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double wt1_freq = 312500.0; // Hz, wake-up timer 1: 20 MHz / 64
// Scale of the frequency words: a frequency f is written as f * 2^24 / fxtal, for both channel
// frequencies and the AFC offset.
constexpr double two_pow_24 = 16777216.0;

// Tick counts are unsigned and printed with %u, so that a count above INT32_MAX stays the
// number that its uint32_t constant holds.
uint32_t ttp(double t, double f) {
    return time_to_periods(t, f);
}

// Gives an initializer list of the form "{ a, b, c }": the first element gets a plain space and
// each later one a comma.
const char* separator(int i) {
    return i == 0 ? " " : ", ";
}

// Emits the physical-layer section: the PN9 flag, the channel tables, the AFC range, the RSSI
// constants and the channel-sense or listen-before-talk settings.
void phy_constants(std::string& file, const SnippetSettings& s) {
    const phyl& p = s.phy;
    const int n = p.nrchannels;
    append_printf(file,
                  "\n\n\n\n// physical layer\nconst uint8_t __code qmradio_phy_pn9 = %d;\nconst "
                  "uint8_t __code qmradio_phy_nrchannels = %d;\n",
                  s.fr.framingmode == FRAMINGMODE_PN9_COMPAT ? 1 : 0, n);

    append_printf(file, "const uint32_t __code qmradio_phy_chanfreq[%d] = {", n);
    for (int i = 0; i < n; ++i) {
        // Adding 0.5 before truncation rounds to nearest, and the lowest bit is always set. For
        // example, 868 MHz with a 16 MHz crystal gives 2^24 * 54.25 = 0x36400000, which is written
        // as 0x36400001; channel i adds i * chbw before scaling.
        const uint32_t f =
            truncate_to<uint32_t>(two_pow_24 * (p.fcarrier + i * p.chbw) / p.fxtal + 0.5) | 1u;
        append_printf(file, "%s0x%08x", separator(i), f);
    }
    file += " };\n";

    const unsigned iref = get_iref();
    // Only the base carrier's start value decides the case. Below 0x10 a value is computed per
    // channel; otherwise a single-entry table holding 0xFF is written.
    if (compute_rng_startval(p.fcarrier, p.rfdiv, iref) < 0x10) {
        append_printf(file, "const uint8_t __code qmradio_phy_chanpllrnginit[%d] = {", n);
        for (int i = 0; i < n; ++i)
            append_printf(file, "%s0x%02x", separator(i),
                          compute_rng_startval(p.fcarrier + i * p.chbw, p.rfdiv, iref));
        file += " };\n";
    } else {
        file += "const uint8_t __code qmradio_phy_chanpllrnginit[1] = { 0xFF };\n";
    }

    // A per-channel VCO current table is written only when manual_vcoi is 0, expert value 0x180 is
    // not in use, and the base carrier's start value is nonzero. Otherwise a single 0x00 entry is
    // written.
    if (p.manual_vcoi == 0 && xprtpnl_use_val_xprt(0x180) == 0 &&
        compute_vcoi_startval(p.fcarrier, p.rfdiv, iref) != 0) {
        append_printf(file, "const uint8_t __code qmradio_phy_chanvcoiinit[%d] = {", n);
        for (int i = 0; i < n; ++i)
            append_printf(file, "%s0x%02x", separator(i),
                          compute_vcoi_startval(p.fcarrier + i * p.chbw, p.rfdiv, iref));
        file += " };\n";
    } else {
        file += "const uint8_t __code qmradio_phy_chanvcoiinit[1] = { 0x00 };\n";
    }

    // The RAM table chanpllrng always has n entries, while chanvcoi has n entries only when vcocal
    // is nonzero and 1 otherwise.
    append_printf(file,
                  "uint8_t __xdata qmradio_phy_chanpllrng[%d];\nuint8_t __xdata "
                  "qmradio_phy_chanvcoi[%d];\nconst uint8_t __code qmradio_phy_vcocalib = %d;\n",
                  n, s.pc.vcocal != 0 ? n : 1, s.pc.vcocal);

    // Without the inner loop the outer AFC range is widened threefold.
    double maxafc = state_get_maxafc_innerouter();
    if (state_get_useinnerafcloop() == 0) maxafc *= 3.0;
    // Uses the same 2^24 / fxtal scale as the channel words. For example, 40 kHz with a 16 MHz
    // crystal gives 41943.04 + 0.5, which truncates to 41943.
    append_printf(file, "const int32_t __code qmradio_phy_maxfreqoffset = %d;\n",
                  truncate_to<int32_t>(maxafc * two_pow_24 / p.fxtal + 0.5));

    append_printf(file, "const int8_t __code qmradio_phy_rssioffset = %d;\n", rssioffset);
    file += "// qmradio_phy_rssioffset is added to QM7310_RSSIREFERENCE and subtracted "
            "from chip RSSI value to prevent overflows (8bit RSSI only goes down to "
            "-128)\n// qmradio_phy_rssioffset is also added to QM7310_RSSIABSTHR\n";
    // The register value and the offset are written as a sum expression, so the firmware's
    // compiler performs the addition.
    append_printf(file, "const int8_t __code qmradio_phy_rssireference = 0x%02X + %d;\n",
                  xprtpnl_get_regval(0x3006), rssioffset);
    append_printf(file, "const int8_t __code qmradio_phy_channelbusy = %d + %d;\n",
                  get_phy_chanbusythr(), rssioffset);

    // Where the firmware uses the period the rules keep it within what this holds; where it
    // does not, a longer period is held alike, and the comment names the time counted.
    const int cs_ms = held_channelstate_per_ms(get_phy_channelstate_per());
    // The held period in ms is converted to seconds and counted in ticks of the slave wake-up
    // timer's frequency.
    append_printf(file, "const uint16_t __code qmradio_phy_cs_period = %u; // timer0 units, %dms\n",
                  ttp(cs_ms * 0.001, get_wtimer_frequency_slave()), cs_ms);
    append_printf(file, "const uint8_t __code qmradio_phy_cs_enabled = %d;\n",
                  get_phy_acq_channelstate());
    append_printf(file, "const uint8_t __code qmradio_phy_lbt_retries = %d;\n",
                  get_phy_lbt_retries());
    append_printf(file, "const uint8_t __code qmradio_phy_lbt_forcetx = %d;\n",
                  get_phy_lbt_forcetx());
}

// Emits the preamble section: the wake-on-radio and normal preamble lengths, each split into
// blocks of 256 bits and a remainder, followed by the pattern byte and flags.
void preamble_constants(std::string& file, const SnippetSettings& s) {
    const framing& fr = s.fr;
    // In 64 bits, so that no length in ms or bits that the settings hold can overflow.
    const long long bits = wakeup_preamble_bits(fr.wakeup_preamble_len_ms, fr.preamble_unenc);
    // Wake on radio keeps the preamble within 0 to 65535 blocks of 256 bits; in the other modes
    // no firmware sends it, and one beyond is held to what the two constants hold.
    const long long total = std::clamp(bits + fr.preamble_len, 0LL, wakeup_preamble_total_max);
    // The total is split into whole 256-bit blocks and a remainder. For example, 1000 wake-up bits
    // plus a preamble_len of 32 gives 1032, written as longlen 4 and len 8.
    append_printf(file,
                  "const uint16_t __code qmradio_phy_preamble_wor_longlen = %lld; // wor_longlen "
                  "+ wor_len totals to %.1fms plus %dbits\n",
                  total / 256, bits_to_ms(bits, state_get_preamble_unenc()), fr.preamble_len);
    append_printf(file, "const uint16_t __code qmradio_phy_preamble_wor_len = %lld;\n",
                  total % 256);
    // The normal preamble uses only preamble_len, split the same way; for example, 32 gives
    // longlen 0 and len 32.
    append_printf(file, "const uint16_t __code qmradio_phy_preamble_longlen = %d;\n",
                  fr.preamble_len / 256);
    append_printf(file, "const uint16_t __code qmradio_phy_preamble_len = %d;\n",
                  fr.preamble_len % 256);

    // The firmware sends least significant bit first unless MSB first is set; an unencoded
    // preamble bypasses the inversion of the encoder, so it is inverted here.
    uint8_t pbyte = fr.preamble_char;
    if (fr.preamble_unenc && get_inv() == 1) pbyte = static_cast<uint8_t>(~pbyte);
    // Mirroring is applied after any inversion. For example, 0x01 sent LSB first becomes 0x80.
    if (!fr.msb_first) pbyte = mirror_byte(pbyte);
    append_printf(file, "const uint8_t __code qmradio_phy_preamble_byte = 0x%02x;\n", pbyte);
    // The two flag values differ only in bit 0x20, which is set for an unencoded preamble; the
    // sync flags below follow the same rule.
    append_printf(file, "const uint8_t __code qmradio_phy_preamble_flags = 0x%02x;\n",
                  fr.preamble_unenc ? 0x38 : 0x18);
    append_printf(file, "const uint8_t __code qmradio_phy_preamble_appendbits = %d;\n",
                  fr.preamble_appendbits);
    // The append pattern is mirrored like the preamble byte but is never inverted.
    append_printf(file, "const uint8_t __code qmradio_phy_preamble_appendpattern = 0x%02x;\n",
                  fr.msb_first ? fr.preamble_appendpattern
                               : mirror_byte(fr.preamble_appendpattern));
}

// The four sync word bytes, most significant first, as the firmware sends them.
void syncword_bytes(const framing& fr, uint8_t out[4]) {
    // Inversion applies only when the sync word is unencoded and get_inv() returns 1, matching the
    // preamble byte.
    uint8_t w[4];
    for (int i = 0; i < 4; ++i) {
        w[i] = fr.syncword[i];
        if (fr.sync_unenc && get_inv() == 1) w[i] = static_cast<uint8_t>(~w[i]);
    }
    // A length that ends inside a byte: the bit right after the last sync bit is set as the
    // end marker of the pattern, the bits below it cleared.
    const int len = fr.syncword_len;
    // Lengths of 0, of 32 and of whole bytes leave the bytes unchanged.
    if (len > 0 && len < 32 && len % 8 != 0) {
        const int r = len % 8;
        // For example, a length of 12 gives r = 4 and byte index 2: the top nibble is kept, bit
        // 0x08 is set and bits 0x07 are cleared. Byte 3 carries the first 8 bits.
        uint8_t& b = w[3 - len / 8];
        b = static_cast<uint8_t>((b & (0xFF << (8 - r))) | (0x80 >> r));
    }
    // The order is reversed, so the output byte 0 is syncword[3]; each byte is mirrored unless it
    // is sent MSB first.
    for (int i = 0; i < 4; ++i)
        out[i] = fr.msb_first ? w[3 - i] : mirror_byte(w[3 - i]);
}

// Emits the frame layout, the sync word, the acknowledgement timing and the minimum payload
// length.
void framing_constants(std::string& file, const SnippetSettings& s) {
    const framing& fr = s.fr;
    append_printf(file,
                  "\n//framing\nconst uint8_t __code qmradio_framing_maclen = %d;\nconst uint8_t "
                  "__code qmradio_framing_addrlen = %d;\n",
                  fr.maclen, fr.addrlen);
    // When no sender address is sent, the source position is written as 0xFF; the ack
    // sequence-number position below uses the same 0xFF value when the ack counter is off.
    append_printf(file,
                  "const uint8_t __code qmradio_framing_destaddrpos = %d;\nconst uint8_t __code "
                  "qmradio_framing_sourceaddrpos = 0x%02x;\n",
                  fr.addrpos, state_get_tx_senderaddr() != 0 ? fr.senderaddrpos : 0xFF);
    append_printf(file, "const uint8_t __code qmradio_framing_lenpos = %d;\n", fr.lenpos);
    append_printf(file, "const uint8_t __code qmradio_framing_lenoffs = %d;\n", fr.lenoffs);
    // lenbits above 8 would shift by a negative count; 8 already selects every bit.
    const unsigned lenmask =
        fr.len_byte_enabled ? 0xFFu >> (8 - limit_int(fr.lenbits, 0, 8)) : 0x00u;
    append_printf(file, "const uint8_t __code qmradio_framing_lenmask = 0x%02x;\n", lenmask);
    append_printf(file, "const uint8_t __code qmradio_framing_swcrclen = %u;\n",
                  static_cast<unsigned>(get_swcrclen() / 8));

    append_printf(file, "\nconst uint8_t __code qmradio_framing_synclen = %d;\n", fr.syncword_len);
    uint8_t w[4];
    syncword_bytes(fr, w);
    append_printf(file,
                  "const uint8_t __code qmradio_framing_syncword[] = { 0x%02x, 0x%02x, 0x%02x, "
                  "0x%02x};\n",
                  w[0], w[1], w[2], w[3]);
    append_printf(file, "const uint8_t __code qmradio_framing_syncflags = 0x%02x;\n",
                  fr.sync_unenc ? 0x38 : 0x18);
    append_printf(file, "const uint8_t __code qmradio_framing_enable_sfdcallback = %d;\n\n",
                  fr.sfdcallback);

    const double timeout_ms = compute_ack_timeout_ms();
    const double wt0_freq = get_wtimer_frequency_master();
    // The timeout is counted in master wake-up timer ticks, and the comment prints that frequency
    // rounded to whole Hz.
    append_printf(file,
                  "const uint32_t __code qmradio_framing_ack_timeout = %u; // %.1fms in wtimer0 "
                  "units (%dHz)\n",
                  time_to_periods_plus(timeout_ms * 0.001, wt0_freq, 1), timeout_ms,
                  truncate_to<int>(wt0_freq + 0.5));
    const double delay_ms = get_ack_delay_ms();
    // Counted at the fixed 312.5 kHz. For example, a 5 ms delay is 1562.5 periods before
    // time_to_periods turns it into an integer.
    append_printf(file,
                  "const uint32_t __code qmradio_framing_ack_delay = %u; // %.1fms in wtimer1 "
                  "units (20MHz/64)\n",
                  ttp(delay_ms * 0.001, wt1_freq), delay_ms);
    append_printf(file, "const uint8_t __code qmradio_framing_ack_retransmissions = %d;\n",
                  state_get_ack_nr_retx());
    append_printf(file, "const uint8_t __code qmradio_framing_ack_seqnrpos = 0x%02x;\n",
                  fr.use_ackcounter ? fr.ackcounterpos : 0xFF);
    append_printf(file,
                  "\nconst uint8_t __code qmradio_framing_minpayloadlen = %d; // must be set to 1 "
                  "if the payload directly follows the destination address, and a CRC is "
                  "configured\n",
                  get_minpayloadlen());
}

// The integer division truncates: for example, a worper of 1000 gives 640 ticks and a worper of 3
// gives 1920 / 1000 = 1.
void wor_constant(std::string& file) {
    // Ticks of the 640 Hz low-power oscillator; 64-bit so that no period can overflow.
    const long long ticks = static_cast<long long>(state_get_worper()) * 640 / 1000;
    append_printf(file, "//WOR\nconst uint16_t __code qmradio_wor_period = %d;\n",
                  static_cast<int>(ticks));
}

// Emits the synchronized-mode timing, with every time counted in ticks of the low-power oscillator
// frequency.
void sync_constants(std::string& file) {
    const double lpx = get_lpxoscfrequency();
    const double period = get_sync_packetperiod();
    const double prestart = get_radio_xtal_prestart();

    file += "\n// synchronous mode\n";
    append_printf(file,
                  "const uint32_t __code qmradio_sync_period = %u; // ACTUALLY FREQ, NOT PERIOD!\n",
                  ttp(period, lpx));
    append_printf(file, "const uint32_t __code qmradio_sync_xoscstartup = %u;\n",
                  ttp(prestart, lpx));
    // The slave's sync window spans resync-timeout packet periods.
    const double syncwindow = period * get_resync_timeout();
    append_printf(file, "const uint32_t __code qmradio_sync_slave_syncwindow = %u; // %.3fs\n",
                  ttp(syncwindow, lpx), syncwindow);
    const double initialwindow = get_resync_timeout_after_powerup();
    append_printf(file,
                  "const uint32_t __code qmradio_sync_slave_initialsyncwindow = %u; //%.3fs\n",
                  ttp(initialwindow, lpx), initialwindow);
    const double pause = get_resync_pause();
    append_printf(file, "const uint32_t __code qmradio_sync_slave_syncpause = %u; // %.3fs\n",
                  ttp(pause, lpx), pause);
    // The synchronized mode keeps its packet period within what this holds; in the other modes
    // no firmware reads it, and a longer period is held at the type's limit.
    append_printf(file,
                  "const int16_t __code qmradio_sync_slave_maxperiod = %d; // in (2^SYNC_K1) * "
                  "wtimer0 units\n",
                  static_cast<int>(std::min<uint32_t>(
                      sync_slave_maxperiod(period, get_lposc_ppm(), lpx), INT16_MAX)));
    append_printf(
        file,
        "const uint8_t __code qmradio_sync_slave_resyncloss = %lld;  // resyncloss is one "
        "more than the number of missed packets to cause a resync\n",
        get_resync_after_N_lost_packets() + 1LL);
    file += "// window 0 is the first window after synchronisation\n// window 1 is the "
            "window normally used when there are no lost packets\n// window 2 is used "
            "after one packet is lost, etc\n";
    // This count matches the three entries of each of the rxadvance and rxwindow arrays.
    file += "const uint8_t __code qmradio_sync_slave_nrrx = 3;\n";

    const double startup = get_rx_startup_time();
    const double timestamp = get_dt_timestamp();
    const double margin_resync = get_rx_margin_after_resync();
    const double margin = get_rx_margin();
    // Each entry opens the receiver early by startup + timestamp + prestart plus one margin:
    // margin_resync for window 0, margin for window 1, and 4 * margin for window 2. For example,
    // with startup 1 ms, timestamp 0.5 ms, margin 2 ms and prestart 1 ms, advance[1] is 4.5 ms.
    const double advance[3] = {startup + timestamp + margin_resync + prestart,
                               startup + timestamp + margin + prestart,
                               startup + timestamp + 4 * margin + prestart};
    append_printf(
        file,
        "const uint32_t __code qmradio_sync_slave_rxadvance[] = { %u, %u, %u };// %.3fms, "
        "%.3fms, %.3fms\n",
        ttp(advance[0], lpx), ttp(advance[1], lpx), ttp(advance[2], lpx), advance[0] * 1000,
        advance[1] * 1000, advance[2] * 1000);
    // Each window holds twice the margin of its advance entry and leaves out prestart. With the
    // same example numbers, window[1] is 1 + 4 + 0.5 = 5.5 ms.
    const double window[3] = {startup + 2 * margin_resync + timestamp,
                              startup + 2 * margin + timestamp, startup + 8 * margin + timestamp};
    append_printf(
        file,
        "const uint32_t __code qmradio_sync_slave_rxwindow[] = { %u, %u, %u }; // %.3fms, "
        "%.3fms, %.3fms\n",
        ttp(window[0], lpx), ttp(window[1], lpx), ttp(window[2], lpx), window[0] * 1000,
        window[1] * 1000, window[2] * 1000);
    const double packet_ms = compute_total_packetlen_ms(0);
    // The packet length in ms is converted to seconds before it is counted in low-power oscillator
    // ticks.
    append_printf(file,
                  "const uint32_t __code qmradio_sync_slave_rxtimeout = %u; // %.1fms, maximum "
                  "duration of a packet\n",
                  ttp(packet_ms * 0.001, lpx), packet_ms);
}

} // namespace

// The calls run in this order, so the sections appear in the file in this order; the
// physical-layer section starts with the blank lines that separate it from the text before it.
void snippets_params(std::string& file, const SnippetSettings& s) {
    phy_constants(file, s);
    preamble_constants(file, s);
    framing_constants(file, s);
    wor_constant(file);
    sync_constants(file);
}
