/*
 * Writes the tool's current settings to the project's state file as XML, built as one string in
 * memory. write_xml puts down the declaration, a version element with escaped attributes and two
 * root keys. It then adds the register table and eight sections in a fixed order, and hands the
 * finished string to sys::write_text_file. Each section function gets a Keys that holds the output
 * string and a two-tab indent, and appends one key line per setting through add_key. Each key's
 * value comes from a Text formatted on the stack as hexadecimal, decimal, "%f" or "%g". Only the
 * register names and the version strings go through attribute references.
 */
#include "output/fileio.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/misc.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/sys/files.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

// The document is written as text in the layout of the XML library's formatted save with tab
// indents: the declaration, then every element on a line of its own, one tab deeper per level;
// an element without children closes itself ("<REGISTERS />"), one with only a text, even an
// empty one, holds it between its tags on its line.

namespace {

// A key's text, formatted on the stack; long enough for "%f" of the largest double.
struct Text {
    // size counts the characters in use; nothing ends the text with a NUL, so it is read only
    // through the string_view conversion.
    char chars[328];
    std::size_t size = 0;

    // The view points into this object's array, so it must not outlive the Text; add_key copies it
    // into out while the temporary is still alive within the same full expression.
    operator std::string_view() const { return {chars, size}; }
    void add(char c) { chars[size++] = c; }
    void add(std::string_view s) {
        std::memcpy(chars + size, s.data(), s.size());
        size += s.size();
    }
    // std::to_chars appends after the current text, and size is reset from the pointer it returns.
    // The format arguments are passed through: none gives the shortest decimal for integers, and
    // (fixed, 6) gives six decimals as "%f" does. std::to_chars ignores the locale, so the decimal
    // separator is always a point.
    template <class... Format> void add_number(auto v, Format... format) {
        size = static_cast<std::size_t>(
            std::to_chars(chars + size, chars + sizeof chars, v, format...).ptr - chars);
    }
};

// put_hex writes the digits from t.chars onward and returns one past the last; size is that
// distance, and min_digits is passed on as the least number of digits.
Text hex_text(unsigned v, int min_digits) {
    Text t;
    t.size = static_cast<std::size_t>(put_hex(t.chars, v, min_digits) - t.chars);
    return t;
}

// At least two digits, for byte-wide fields.
Text hex2(unsigned v) {
    return hex_text(v, 2);
}

// At least one digit, so the value keeps its natural width.
Text hexn(unsigned v) {
    return hex_text(v, 1);
}

// "%d"
Text dec(int v) {
    // Shortest decimal form, e.g. -5 gives "-5".
    Text t;
    t.add_number(v);
    return t;
}

// "%u"
Text unsigned_dec(unsigned v) {
    // Shortest decimal form without a sign, e.g. 4000000000 gives "4000000000".
    Text t;
    t.add_number(v);
    return t;
}

// "%f"
Text fixed(double v) {
    Text t;
    // Precision 6 in fixed notation, e.g. 868.3 gives "868.300000".
    t.add_number(v, std::chars_format::fixed, 6);
    return t;
}

// "%g", several numbers separated by one blank.
Text general(std::initializer_list<double> values) {
    // Precision 6 in general notation, as "%g" does, e.g. {1.5, 2e7} gives "1.5 2e+07".
    Text t;
    for (const double v : values) {
        // The blank goes only before the second and later values, so there is none at either end.
        if (t.size != 0) t.add(' ');
        t.add_number(v, std::chars_format::general, 6);
    }
    return t;
}

bool needs_reference(char c) {
    // Control characters below 32 include tab, newline and carriage return, which an XML reader
    // would otherwise turn into blanks in an attribute value; '>' and the apostrophe are left
    // alone because values sit between double quotes.
    return c == '&' || c == '<' || c == '"' || static_cast<unsigned char>(c) < 32;
}

// An attribute value with the references XML needs: &, < and " by name, other control
// characters by number.
void add_attribute_text(std::string& out, std::string_view s) {
    // Each pass copies the longest run of plain characters at once, then writes one reference for
    // the character that stopped the run. The loop returns when the run reaches the end, so an
    // empty s appends nothing.
    for (;;) {
        std::size_t plain = 0;
        while (plain < s.size() && !needs_reference(s[plain]))
            ++plain;
        out.append(s.data(), plain);
        if (plain == s.size()) return;
        const char c = s[plain];
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            // Two decimal digits are enough because u is below 32, e.g. a tab (9) gives "&#09;"
            // and 31 gives "&#31;".
            const char ref[] = {'&', '#', static_cast<char>('0' + u / 10),
                                static_cast<char>('0' + u % 10), ';'};
            out.append(ref, sizeof ref);
        }
        // Drops the copied run and the referenced character together.
        s.remove_prefix(plain + 1);
    }
}

// Writes a leading blank, then name="value", so several calls can follow the tag name one after
// another.
void add_attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    add_attribute_text(out, value);
    out += '"';
}

// Key elements at one depth of the document. Their texts are numbers and hexadecimal digits,
// which need no references.
struct Keys {
    // out is held by reference, so a Keys must not outlive the string; indent is put before every
    // key it writes.
    std::string& out;
    std::string_view indent;
};

// One line, indent<tag>value</tag>; an empty value gives <tag></tag>, as the layout rule above
// requires for a text-only element.
void add_key(Keys& s, std::string_view tag, std::string_view value) {
    std::string& out = s.out;
    out += s.indent;
    out += '<';
    out += tag;
    out += '>';
    out += value;
    out += "</";
    out += tag;
    out += ">\n";
}

// The section's tags sit at one tab and its keys at two; both tags are written around the call to
// write, whatever it adds.
void write_section(std::string& out, std::string_view tag, void (*write)(Keys&)) {
    out += "\t<";
    out += tag;
    out += ">\n";
    Keys keys{out, "\t\t"};
    write(keys);
    out += "\t</";
    out += tag;
    out += ">\n";
}

// Copies s to p and returns the next write position, so the register line can be chained on the
// stack.
char* put(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// The hottest loop of a full project's save: the line is put together on the stack.
void write_register(std::string& out, unsigned index, const qm7310_reg& r) {
    // The name is referenced separately because it may hold any character; the rest of the line is
    // fixed text and hexadecimal digits only.
    out += "\t\t<REGISTER name=\"";
    // strnlen keeps the read inside the name array even when the name fills it with no NUL.
    add_attribute_text(out, {r.name, strnlen(r.name, sizeof r.name)});
    // The fixed text of the five attributes and the closing is 61 characters; the remaining room
    // holds the hexadecimal digits.
    char rest[128];
    char* p = put(rest, "\" addr=\"");
    // The address is the register's index in the table, with at least three digits.
    p = put_hex(p, index, 3);
    p = put(p, "\" value=\"");
    p = put_hex(p, r.value, 2);
    p = put(p, "\" xpertvalue=\"");
    p = put_hex(p, r.xpertvalue, 2);
    p = put(p, "\" mask=\"");
    p = put_hex(p, r.mask, 2);
    p = put(p, "\" usexpertvalue=\"");
    p = put_hex(p, r.usexpertvalue, 2);
    p = put(p, "\" />\n");
    out.append(rest, static_cast<std::size_t>(p - rest));
}

void write_registers(std::string& out) {
    // Remembers where the table starts, so an empty table can be rolled back.
    const std::size_t start = out.size();
    out += "\t<REGISTERS>\n";
    bool any = false;
    for (unsigned i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        // A register is skipped only when both mask and usexpertvalue are 0; e.g. mask 0 with
        // usexpertvalue 1 is still written.
        if (r.mask == 0 && r.usexpertvalue == 0) continue;
        write_register(out, i, r);
        any = true;
    }
    // When no register was written, the opening tag is cut off and the self-closing form goes out
    // instead, as the formatted layout has it for an element without children.
    if (!any) {
        out.resize(start);
        out += "\t<REGISTERS />\n";
        return;
    }
    out += "\t</REGISTERS>\n";
}

void write_mode(Keys& s) {
    add_key(s, "txmode", dec(state_get_txmode()));
    add_key(s, "rxmode", dec(state_get_rxmode()));
    // packetper is multiplied by 1000 before formatting, e.g. 0.25 gives "250.000000".
    add_key(s, "packetgap", fixed(state_get_packetper() * 1000.0));
    add_key(s, "worper", dec(state_get_worper()));
    add_key(s, "ack", dec(state_get_ack()));
    add_key(s, "ack_nr_retx", dec(state_get_ack_nr_retx()));
}

void write_rxstartup(Keys& s) {
    // Signed thresholds go out as their two's-complement byte.
    add_key(s, "RSSIABSTHR", hex2(static_cast<uint8_t>(state_get_wor_rssiabsthr())));
    // E.g. a threshold of -70 goes out as the byte 186 in two hexadecimal digits.
    add_key(s, "BGNDRSSITHR", hex2(static_cast<uint8_t>(state_get_wor_rssirelthr())));
    // Only entry 0 of the trigger setting is written.
    add_key(s, "compute_bgndrssi", dec(state_get_wor_trigger_on_energy(0)));
}

void write_kitconfig(Keys& s) {
    add_key(s, "kittype_0", dec(get_hwcfg_kittype()));
    add_key(s, "use_lcd_0", dec(get_hwcfg_use_lcd()));
    add_key(s, "use_dbglink_0", dec(get_hwcfg_use_dbglink()));
    add_key(s, "use_com0_0", dec(get_hwcfg_use_com0()));
    add_key(s, "dbgmsg_0", dec(get_hwcfg_dbgmsg()));
    add_key(s, "mcusleep_0", dec(get_hwcfg_mcusleep()));
}

void write_pinconfig(Keys& s) {
    // One copy of the pin settings is taken, so all keys in the section come from the same
    // snapshot.
    const pinconfig c = get_pinconfig();
    add_key(s, "refosc", hex2(c.refosc));
    add_key(s, "vcocal", hex2(c.vcocal));
    add_key(s, "pa", hex2(c.pa));
    add_key(s, "lf", hex2(c.lf));
    add_key(s, "vcomode", hex2(c.vcomode));
    add_key(s, "pinfuncantsel", hex2(c.pinfuncantsel));
    add_key(s, "pinfuncpwramp", hex2(c.pinfuncpwramp));
    add_key(s, "pinfuncirq", hex2(c.pinfuncirq));
    add_key(s, "pinfuncsysclk", hex2(c.pinfuncsysclk));
    add_key(s, "pinfuncdclk", hex2(c.pinfuncdclk));
    add_key(s, "pinfuncdata", hex2(c.pinfuncdata));
    // The DAC fields use no fixed width, unlike the byte fields above.
    add_key(s, "dacconfig", hexn(c.dacconfig));
    add_key(s, "dacvalue", hexn(c.dacvalue));
}

void write_phy(Keys& s) {
    // Most keys come from one snapshot of the PHY settings; the others come from separate getters
    // placed at fixed positions, and the file's key order is exactly this call order.
    const phyl p = get_phyl();
    add_key(s, "fcarrier", fixed(p.fcarrier));
    add_key(s, "rfdiv", dec(p.rfdiv));
    add_key(s, "manual_vcoi", hex2(p.manual_vcoi));
    add_key(s, "vcoi", hex2(p.vcoi));
    add_key(s, "cpi_tx", hex2(p.cpi_tx));
    add_key(s, "cpi_rx", hex2(p.cpi_rx));
    add_key(s, "filt_tx", hex2(p.filt_tx));
    add_key(s, "filt_rx", hex2(p.filt_rx));
    add_key(s, "afsk_mark", fixed(p.afsk_mark));
    add_key(s, "afsk_space", fixed(p.afsk_space));
    add_key(s, "fxtal", fixed(p.fxtal));
    add_key(s, "maxafc_outer", fixed(state_get_maxafc_outer()));
    add_key(s, "br", fixed(p.br));
    add_key(s, "chbw", fixed(p.chbw));
    add_key(s, "modulation", hex2(p.modulation));
    add_key(s, "modh", fixed(p.modh));
    add_key(s, "halfdev", fixed(p.halfdev));
    add_key(s, "txpwr", fixed(p.txpwr));
    add_key(s, "bw", fixed(p.bw));
    add_key(s, "encoding", hex2(p.encoding));
    add_key(s, "xtalcap", hex2(p.xtalcap));
    add_key(s, "adcclkdiv", hex2(get_adcclkdiv()));
    add_key(s, "nrchannels", dec(get_phy_nrchannels()));
    add_key(s, "acq_channelstate", dec(get_phy_acq_channelstate()));
    add_key(s, "channelstate_per", dec(get_phy_channelstate_per()));
    add_key(s, "fec", dec(get_phy_fec()));
    add_key(s, "chanbusythr", dec(get_phy_chanbusythr()));
    add_key(s, "lbt_retries", dec(get_phy_lbt_retries()));
    add_key(s, "lbt_forcetx", dec(get_phy_lbt_forcetx()));
    add_key(s, "manualfif", dec(state_get_manualfif()));
    add_key(s, "fif", fixed(state_get_fif()));
}

void write_framing(Keys& s) {
    const framing f = get_framing();
    add_key(s, "preamble_len", dec(f.preamble_len));
    add_key(s, "preamble_char", hex2(f.preamble_char));
    add_key(s, "preamble_unenc", dec(f.preamble_unenc));
    add_key(s, "preamble_appendbits", dec(f.preamble_appendbits));
    add_key(s, "preamble_appendpattern", hex2(f.preamble_appendpattern));
    // The tag drops the _ms of the field it is written from.
    add_key(s, "wakeup_preamble_len", dec(f.wakeup_preamble_len_ms));
    add_key(s, "sync_unenc", dec(f.sync_unenc));
    add_key(s, "framing_mode", hex2(f.framingmode));
    add_key(s, "syncword_len", dec(f.syncword_len));
    // "0x%02X%02X%02X%02X" of the four bytes, syncword[3] first: the word's eight digits.
    add_key(s, "syncword",
            hex_text(static_cast<unsigned>(f.syncword[3]) << 24 | f.syncword[2] << 16 |
                         f.syncword[1] << 8 | f.syncword[0],
                     8));
    add_key(s, "len_byte_enabled", dec(f.len_byte_enabled));
    add_key(s, "lenpos", hex2(f.lenpos));
    add_key(s, "lenbits", hex2(f.lenbits));
    add_key(s, "lenoffs", hex2(f.lenoffs));
    add_key(s, "pktmaxlen", hex2(f.pktmaxlen));
    add_key(s, "addrlen", hex2(f.addrlen));
    add_key(s, "addrpos", hex2(f.addrpos));
    add_key(s, "master_addr", hexn(f.master_addr));
    add_key(s, "slave_addr", hexn(f.slave_addr));
    add_key(s, "addr_mask", hexn(f.addr_mask));
    add_key(s, "sfdcallback", dec(f.sfdcallback));
    add_key(s, "msb_first", dec(f.msb_first));
    add_key(s, "crc_skip_first", dec(f.crc_skip_first));
    add_key(s, "crcmode", hexn(f.crcmode));
    // crcinit always has at least eight digits.
    add_key(s, "crcinit", hex_text(f.crcinit, 8));
    add_key(s, "pktacceptflags", hexn(f.pktacceptflags));
    add_key(s, "insert_counter", dec(f.insert_counter));
    add_key(s, "counter_pos", dec(f.counter_pos));
    add_key(s, "maclen", dec(f.maclen));
    add_key(s, "use_ackcounter", dec(f.use_ackcounter));
    add_key(s, "ackcounterpos", dec(f.ackcounterpos));
    add_key(s, "senderaddrpos", dec(f.senderaddrpos));
    add_key(s, "tx_senderaddr", dec(f.tx_senderaddr));
    // The payload goes in exactly as state_print_payload formats it into this local string, with
    // "_" as its second argument.
    std::string payload;
    state_print_payload(payload, "_");
    add_key(s, "pktdata", payload);
}

void write_synctiming(Keys& s) {
    // Times and frequencies use "%f"; only the two counts below are decimal integers.
    add_key(s, "LPOSCFREQUENCY", fixed(get_lpxoscfrequency()));
    add_key(s, "LPOSCPPM", fixed(get_lposc_ppm()));
    add_key(s, "POWERUPDELAY", fixed(get_powerupdelay()));
    add_key(s, "RESYNCTIMEOUTPU", fixed(get_resync_timeout_after_powerup()));
    add_key(s, "RESYNCNLOST", dec(get_resync_after_N_lost_packets()));
    add_key(s, "RESYNCTIMEOUT", dec(get_resync_timeout()));
    add_key(s, "RESYNCPAUSE", fixed(get_resync_pause()));
    add_key(s, "RADIOXTALPRESTART", fixed(get_radio_xtal_prestart()));
    add_key(s, "RXMARGIN", fixed(get_rx_margin()));
    add_key(s, "RXMARGINRESYNC", fixed(get_rx_margin_after_resync()));
}

void write_vcocal(Keys& s) {
    const vcocalib c = get_vcocalib();
    // "%g" keeps large frequencies short, e.g. 868e6 gives "8.68e+08".
    add_key(s, "MINFREQ", general({c.minfreq}));
    add_key(s, "MAXFREQ", general({c.maxfreq}));
    add_key(s, "RANGEBORDERPOLY",
            general({c.rangeborderpoly[0], c.rangeborderpoly[1], c.rangeborderpoly[2]}));
    // Sixteen rows give tags VCOIPOLY0 to VCOIPOLY15; each tag is built on the stack, and each row
    // holds two coefficients separated by a blank.
    for (int i = 0; i < 16; ++i) {
        Text tag;
        tag.add("VCOIPOLY");
        tag.add_number(i);
        add_key(s, tag, general({c.vcoipoly[i][0], c.vcoipoly[i][1]}));
    }
}

} // namespace

// Nothing reaches the disk until the whole document is built; the returned Status is the one from
// sys::write_text_file.
sys::Status write_xml() {
    std::string out;
    // Room for a full table: a line of plain names takes about 110 characters.
    out.reserve(8192 + 128 * QM7310_NUM_REGS);
    // The root element opened here is closed only after the last section.
    out += "<?xml version=\"1.0\"?>\n<QMWaveLoreState>\n";

    out += "\t<WAVELOREVERSION";
    add_attribute(out, "wlversion", version);
    add_attribute(out, "wlversionmin", versionmin);
    out += " />\n";
    Keys root{out, "\t"};
    // The hook is optional; without it the key gets 0.
    const int iv = panel_hooks.is_internalversion ? panel_hooks.is_internalversion() : 0;
    add_key(root, "iv", dec(iv));
    // The compiler value is converted to unsigned and written as "%u" would.
    add_key(root, "compiler", unsigned_dec(static_cast<unsigned>(state_get_compiler())));

    // These calls fix the order of the root's children in the file.
    write_registers(out);
    write_section(out, "MODE", write_mode);
    write_section(out, "RXSTARTUP", write_rxstartup);
    write_section(out, "KITCONFIG", write_kitconfig);
    write_section(out, "PINCONFIG", write_pinconfig);
    write_section(out, "PHY", write_phy);
    write_section(out, "FRAMING", write_framing);
    write_section(out, "SYNCTIMING", write_synctiming);
    write_section(out, "VCOCAL", write_vcocal);
    out += "</QMWaveLoreState>\n";

    // The file name is joined to projectdir with operator/.
    return sys::write_text_file(projectdir / STATE_FILE_NAME, out);
}
