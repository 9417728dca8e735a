#include "output/fileio.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/applied_limits.h"
#include "engine/compute_current.h"
#include "engine/compute_defaults.h"
#include "engine/compute_vco.h"
#include "engine/misc.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/read_limits.h"
#include "engine/register_limits.h"
#include "engine/set_registers.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/sys/files.h"
#include "platform/ui/userint.h"
#include "platform/ui/value_conv.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The read forms of the state file. Numbers out of range saturate at the limits of their
// type, so neither a range test nor a low byte taken afterwards sees a wrapped value.

// "0x%X", and "0x%02X" / "0x%08X" with width 2 / 8: the text starts with 0x, then at least
// one hexadecimal digit.
std::optional<uint32_t> scan_0x(std::string_view s, std::size_t width = 0) {
    const auto h = scan_hex(s, {.prefix = HexForm::Prefix::Required, .max_digits = width});
    if (!h) return std::nullopt;
    return h->value;
}

// "%x": white space, an optional 0x or 0X, hexadecimal digits; no sign. The number goes to
// v, for the many REGISTER attributes that a return through std::optional would slow.
bool scan_x(std::string_view s, uint32_t& v) {
    const auto h = scan_hex(s, {.leading_space = true, .prefix = HexForm::Prefix::Optional});
    if (h) v = h->value;
    return h.has_value();
}

// Optional sign and decimal digits after white space; the magnitude saturates at limit.
std::optional<std::pair<bool, uint64_t>> scan_decimal(std::string_view s, uint64_t limit) {
    skip_space(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    uint64_t v = 0;
    std::size_t n = 0;
    for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n)
        v = std::min<uint64_t>(v * 10 + static_cast<unsigned>(s[n] - '0'), limit);
    if (n == 0) return std::nullopt;
    return std::pair{negative, v};
}

// "%d"
std::optional<int> scan_int(std::string_view s) {
    constexpr uint64_t magnitude_max = uint64_t{INT_MAX} + 1;
    const auto d = scan_decimal(s, magnitude_max);
    if (!d) return std::nullopt;
    const auto [negative, v] = *d;
    if (negative) return static_cast<int>(-static_cast<int64_t>(v));
    return static_cast<int>(std::min<uint64_t>(v, INT_MAX));
}

// "%u": a minus sign negates modulo 2^32, as the C library does.
std::optional<unsigned> scan_unsigned(std::string_view s) {
    const auto d = scan_decimal(s, UINT32_MAX);
    if (!d) return std::nullopt;
    const auto [negative, v] = *d;
    const auto u = static_cast<uint32_t>(v);
    return negative ? 0u - u : u;
}

// "%lf" from the front of s (which ends in a terminator, as the texts of the document do),
// advancing s past the number. Infinite and NaN values are not taken: no setting can use
// them.
std::optional<double> scan_double_at(const char*& s) {
    char* end = nullptr;
    const double v = strtod_l(s, &end, c_locale());
    if (end == s || !std::isfinite(v)) return std::nullopt;
    s = end;
    return v;
}

std::optional<double> scan_double(const char* s) {
    return scan_double_at(s);
}

// A key of a section: the text of the first child element with the tag. A missing section
// (a null node) gives no key.
std::optional<std::string_view> key_text(pugi::xml_node section, const char* tag) {
    const pugi::xml_node key = section.child(tag);
    if (!key) return std::nullopt;
    return std::string_view(key.child_value());
}

std::optional<int> read_d(pugi::xml_node s, const char* tag) {
    const auto t = key_text(s, tag);
    return t ? scan_int(*t) : std::nullopt;
}

std::optional<unsigned> read_u(pugi::xml_node s, const char* tag) {
    const auto t = key_text(s, tag);
    return t ? scan_unsigned(*t) : std::nullopt;
}

std::optional<double> read_lf(pugi::xml_node s, const char* tag) {
    const pugi::xml_node key = s.child(tag);
    return key ? scan_double(key.child_value()) : std::nullopt;
}

// A key's number / 1000 (ms read as s): a plain decimal by moving its point, so that it reads
// as the nearest double to the decimal, which is what the user typed in s and what the limits
// of whole ms compute; any other form divided.
std::optional<double> read_lf_thousandths(pugi::xml_node s, const char* tag) {
    const pugi::xml_node key = s.child(tag);
    if (!key) return std::nullopt;
    const char* text = key.child_value();
    const char* end = text;
    const auto v = scan_double_at(end);
    if (!v) return std::nullopt;
    const std::string number(text, end);
    if (number.find_first_not_of(" \t\n\r+-.0123456789") != std::string::npos) return *v / 1000;
    return scan_double((number + "e-3").c_str());
}

// "0x%02X" with width 2, "0x%08X" with width 8, "0x%X" with no width.
std::optional<uint32_t> read_0x(pugi::xml_node s, const char* tag, std::size_t width = 0) {
    const auto t = key_text(s, tag);
    return t ? scan_0x(*t, width) : std::nullopt;
}

// A number of the file, of any size, as the int that a setter takes: a larger one saturates,
// which changes nothing of what a control whose range lies within int then holds of it.
int as_int(uint32_t v) {
    return ui::convert_number<int>(static_cast<double>(v));
}

// "0x%02X" of a signed byte: its two hexadecimal digits are the byte's bits (0xB0 is -80).
int signed_byte(uint32_t two_digits) {
    const int byte = as_int(two_digits);
    return byte > INT8_MAX ? byte - 256 : byte;
}

// A byte of a register entry: no control holds one, so a number beyond the byte is held at
// 0xFF here, never wrapped to its low byte.
uint8_t register_byte(uint32_t v) {
    return ui::convert_number<uint8_t>(static_cast<double>(v));
}

// Several "%lf" numbers separated by white space; given only when all of them parse.
bool read_doubles(pugi::xml_node s, const char* tag, double* out, int count) {
    const pugi::xml_node key = s.child(tag);
    if (!key) return false;
    const char* p = key.child_value();
    double v[3];
    for (int i = 0; i < count; ++i) {
        const auto d = scan_double_at(p);
        if (!d) return false;
        v[i] = *d;
    }
    std::copy(v, v + count, out);
    return true;
}

// The payload text: its first token, cut into three-character pieces of two hexadecimal
// digits and a separator; a trailing piece shorter than a pair is dropped. Only the bytes
// that the record can hold are decoded.
std::vector<uint8_t> payload_bytes(std::string_view text) {
    const std::string_view token = scan_token(text).value_or(std::string_view{});
    const std::size_t n = std::min<std::size_t>((token.size() + 1) / 3, STATE_PAYLOAD_MAX);
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A pair that starts with no hexadecimal digit counts as 0.
        std::string_view pair = token.substr(3 * i, 2);
        const auto h = scan_hex(pair, {.max_digits = 2});
        bytes[i] = h ? static_cast<uint8_t>(h->value) : 0; // two digits: a byte
    }
    return bytes;
}

// The next element of the subtree of top in document order, without recursion.
pugi::xml_node next_in_subtree(pugi::xml_node top, pugi::xml_node n) {
    if (n.first_child()) return n.first_child();
    for (; n && n != top; n = n.parent())
        if (n.next_sibling()) return n.next_sibling();
    return {};
}

void check_version(pugi::xml_node root) {
    const pugi::xml_node v = root.child("WAVELOREVERSION");
    const pugi::xml_attribute major = v.attribute("wlversion");
    const pugi::xml_attribute minor = v.attribute("wlversionmin");
    const auto same = [](pugi::xml_attribute a, const char* want) {
        return a && std::strcmp(a.value(), want) == 0;
    };
    if (!same(major, version) || !same(minor, versionmin))
        MessagePopup("Warning", "Project was created by a different version of QM-WaveLore\n"
                                "Compatibility is not guaranteed.");
}

// The attributes of a REGISTER element that are read, in the writer's order; a text of no
// value stands for an attribute that is not there.
enum RegisterAttribute { ADDR, VALUE, XPERTVALUE, MASK, USEXPERTVALUE, REGISTER_ATTRIBUTES };
constexpr const char* register_attribute_names[REGISTER_ATTRIBUTES] = {
    "addr", "value", "xpertvalue", "mask", "usexpertvalue"};
using RegisterTexts = std::array<std::optional<std::string_view>, REGISTER_ATTRIBUTES>;

void apply_register(const RegisterTexts& texts) {
    uint32_t v[REGISTER_ATTRIBUTES] = {};
    bool given[REGISTER_ATTRIBUTES];
    for (int k = 0; k < REGISTER_ATTRIBUTES; ++k)
        given[k] = texts[k] && scan_x(*texts[k], v[k]);
    if (!given[ADDR] || v[ADDR] >= static_cast<uint32_t>(QM7310_NUM_REGS)) return;
    qm7310_reg& r = qm7310_regs[v[ADDR]];
    if (given[VALUE]) r.value = register_byte(v[VALUE]);
    if (given[XPERTVALUE]) r.xpertvalue = register_byte(v[XPERTVALUE]);
    if (given[MASK]) r.mask = register_byte(v[MASK]);
    if (given[USEXPERTVALUE]) r.usexpertvalue = register_byte(v[USEXPERTVALUE]);
}

void read_register(pugi::xml_node e) {
    // One walk over the attributes finds all five; the first of a name counts, as a look-up
    // by name would find it.
    RegisterTexts texts;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        for (int k = 0; k < REGISTER_ATTRIBUTES; ++k) {
            const char* want = register_attribute_names[k];
            if (!texts[k] && name[0] == want[0] && std::strcmp(name, want) == 0) {
                texts[k] = a.value();
                break;
            }
        }
    }
    apply_register(texts);
}

// The register section in the writer's layout, read straight from the file's text: walking
// a document of 12,308 elements and 73,848 attributes costs as much as parsing it. The text
// is read only where it says exactly what the XML library's document holds: the section
// starts where the library found it and holds nothing but white space and REGISTER elements
// with the writer's six attributes in the writer's order, and no value that is read holds a
// reference or a tab or line end (which the library replaces); each value ends at the same
// quote for both. Anything else is read from the document.
class RegisterLines {
  public:
    explicit RegisterLines(std::string_view s) : s_(s) {}

    // Applies the lines one by one; false at the first one that is not in the writer's
    // layout. The elements applied before it come first in the document as well, so reading
    // the document afterwards gives the same table.
    bool apply_all() {
        if (!take("REGISTERS>")) return false;
        for (;;) {
            skip_blanks();
            if (take("</REGISTERS>")) return true;
            RegisterTexts texts;
            const bool in_layout = take("<REGISTER name=\"") && skip_to_quote() &&
                                   take(" addr=\"") && value(texts[ADDR]) && take(" value=\"") &&
                                   value(texts[VALUE]) && take(" xpertvalue=\"") &&
                                   value(texts[XPERTVALUE]) && take(" mask=\"") &&
                                   value(texts[MASK]) && take(" usexpertvalue=\"") &&
                                   value(texts[USEXPERTVALUE]) && take(" />");
            if (!in_layout) return false;
            apply_register(texts);
        }
    }

  private:
    // A literal of constant length compares without a call.
    template <std::size_t N> bool take(const char (&literal)[N]) {
        if (s_.size() < N - 1 || std::memcmp(s_.data(), literal, N - 1) != 0) return false;
        s_.remove_prefix(N - 1);
        return true;
    }
    void skip_blanks() {
        std::size_t n = 0;
        while (n < s_.size() && (s_[n] == ' ' || s_[n] == '\t' || s_[n] == '\n' || s_[n] == '\r'))
            ++n;
        s_.remove_prefix(n);
    }
    // Past the closing quote of a value that is not read.
    bool skip_to_quote() {
        const std::size_t quote = s_.find('"');
        if (quote == std::string_view::npos) return false;
        s_.remove_prefix(quote + 1);
        return true;
    }
    // A value up to its closing quote, in one pass: values are a few characters long.
    bool value(std::optional<std::string_view>& v) {
        for (std::size_t n = 0; n < s_.size(); ++n) {
            const char c = s_[n];
            if (c == '"') {
                v = s_.substr(0, n);
                s_.remove_prefix(n + 1);
                return true;
            }
            if (c == '&' || c == '\t' || c == '\n' || c == '\r') return false;
        }
        return false;
    }

    std::string_view s_;
};

// The section's text from the element's name on, when the document was parsed from text
// without conversion, so that the library's offsets are offsets into text.
std::optional<std::string_view> section_text(pugi::xml_node section, std::string_view text,
                                             const pugi::xml_parse_result& parsed) {
    if (parsed.encoding != pugi::encoding_utf8) return std::nullopt;
    const std::ptrdiff_t at = section.offset_debug();
    if (at < 1 || static_cast<std::size_t>(at) >= text.size() || text[at - 1] != '<')
        return std::nullopt;
    return text.substr(static_cast<std::size_t>(at));
}

void read_registers(pugi::xml_node root, std::string_view text,
                    const pugi::xml_parse_result& parsed) {
    const pugi::xml_node regs = root.child("REGISTERS");
    const auto section = regs ? section_text(regs, text, parsed) : std::nullopt;
    if (!section || !RegisterLines(*section).apply_all()) {
        for (pugi::xml_node n = regs.first_child(); n; n = next_in_subtree(regs, n))
            if (n.type() == pugi::node_element && std::strcmp(n.name(), "REGISTER") == 0)
                read_register(n);
    }
    note_applied_limits(hold_read_rssireference());
    call_hook(panel_hooks.init_xpert_table);
    call_hook(panel_hooks.update_expertled);
}

// The numbers that the file gives for settings whose controls hold them. Each is told where
// its control held it elsewhere, with what the setting is once the rules have run, and before
// the rules' own limits, so that a rule's later limit of the same setting replaces it.
class HeldReads {
  public:
    // read, noted for the setting whose setter takes it.
    template <class T> std::optional<T> note(ReadSetting setting, std::optional<T> read) {
        if (read) reads_.emplace_back(setting, static_cast<double>(*read));
        return read;
    }
    AppliedLimits told() const {
        AppliedLimits limits;
        for (const auto& [setting, read] : reads_)
            limits.add(read_setting_held(setting, read));
        return limits;
    }

  private:
    std::vector<std::pair<ReadSetting, double>> reads_;
};

// The record's setters hold what they are given as the panels hold a typed value. A key that
// the file leaves out keeps the record's value, which Open and New start from the fresh start
// (init_clean), and that is held the same way: what the panel shows is what the firmware gets.
void read_mode(pugi::xml_node s, HeldReads& held) {
    if (const auto v = read_d(s, "txmode")) state_set_txmode(*v);
    if (const auto v = read_d(s, "rxmode")) state_set_rxmode(*v);
    const auto period = read_lf_thousandths(s, "packetgap"); // ms
    state_set_packetper(
        held.note(ReadSetting::PacketPeriod, period).value_or(state_get_packetper()));
    state_set_worper(
        held.note(ReadSetting::WorPeriod, read_d(s, "worper")).value_or(state_get_worper()));
    state_set_ack(read_d(s, "ack").value_or(0));
    state_set_ack_nr_retx(
        held.note(ReadSetting::AckRetransmissions, read_d(s, "ack_nr_retx")).value_or(0));
}

void read_rxstartup(pugi::xml_node s) {
    if (const auto v = read_0x(s, "RSSIABSTHR", 2)) state_set_wor_rssiabsthr(signed_byte(*v));
    if (const auto v = read_0x(s, "BGNDRSSITHR", 2)) state_set_wor_rssirelthr(signed_byte(*v));
    if (const auto v = read_d(s, "compute_bgndrssi")) state_set_wor_trigger_on_energy(*v);
}

void read_kitconfig(pugi::xml_node s) {
    set_hwcfg_kittype(KITTYPE_PLAIN);
    set_hwcfg_use_lcd(1);
    set_hwcfg_use_dbglink(1);
    set_hwcfg_use_com0(0);
    set_hwcfg_dbgmsg(0);
    set_hwcfg_mcusleep(1);
    if (const auto v = read_d(s, "kittype_0")) set_hwcfg_kittype(*v);
    if (const auto v = read_d(s, "use_lcd_0")) set_hwcfg_use_lcd(*v);
    if (const auto v = read_d(s, "use_dbglink_0")) set_hwcfg_use_dbglink(*v);
    if (const auto v = read_d(s, "use_com0_0")) set_hwcfg_use_com0(*v);
    if (const auto v = read_d(s, "dbgmsg_0")) set_hwcfg_dbgmsg(*v);
    if (const auto v = read_d(s, "mcusleep_0")) set_hwcfg_mcusleep(*v);
}

void read_pinconfig(pugi::xml_node s) {
    pinconfig c = get_pinconfig();
    const auto take = [&](const char* tag, int& field, std::size_t width) {
        if (const auto v = read_0x(s, tag, width)) field = as_int(*v);
    };
    take("refosc", c.refosc, 2);
    take("vcocal", c.vcocal, 2);
    take("pa", c.pa, 2);
    take("lf", c.lf, 2);
    take("vcomode", c.vcomode, 2);
    take("pinfuncantsel", c.pinfuncantsel, 2);
    take("pinfuncpwramp", c.pinfuncpwramp, 2);
    take("pinfuncirq", c.pinfuncirq, 2);
    take("pinfuncsysclk", c.pinfuncsysclk, 2);
    take("pinfuncdclk", c.pinfuncdclk, 2);
    take("pinfuncdata", c.pinfuncdata, 2);
    take("dacconfig", c.dacconfig, 0);
    take("dacvalue", c.dacvalue, 0);
    set_pinconfig(c.refosc, c.vcocal, c.pa, c.lf, c.vcomode, c.pinfuncantsel, c.pinfuncpwramp,
                  c.pinfuncirq, c.pinfuncsysclk, c.pinfuncdclk, c.pinfuncdata, c.dacconfig,
                  c.dacvalue);
}

void read_phy(pugi::xml_node s, HeldReads& held) {
    phyl p = get_phyl();
    const auto take_lf = [&](const char* tag, double& field) {
        if (const auto v = read_lf(s, tag)) field = *v;
    };
    const auto take_0x = [&](const char* tag, int& field, std::size_t width) {
        if (const auto v = read_0x(s, tag, width)) field = as_int(*v);
    };
    // A number that set_phyl holds through its control.
    const auto take_held = [&](ReadSetting setting, const char* tag, double& field) {
        if (const auto v = held.note(setting, read_lf(s, tag))) field = *v;
    };
    take_held(ReadSetting::Carrier, "fcarrier", p.fcarrier);
    if (const auto v = read_d(s, "rfdiv")) p.rfdiv = *v;
    take_0x("manual_vcoi", p.manual_vcoi, 2);
    const auto vcoi = read_0x(s, "vcoi", 2);
    if (vcoi) p.vcoi = as_int(*vcoi);
    take_0x("cpi_tx", p.cpi_tx, 2);
    take_0x("cpi_rx", p.cpi_rx, 2);
    take_0x("filt_tx", p.filt_tx, 2);
    take_0x("filt_rx", p.filt_rx, 2);
    take_lf("afsk_mark", p.afsk_mark);
    take_lf("afsk_space", p.afsk_space);
    take_held(ReadSetting::CrystalFrequency, "fxtal", p.fxtal);
    if (const auto v = read_lf(s, "maxafc_outer")) state_set_maxafc_outer(*v);
    take_held(ReadSetting::SymbolRate, "br", p.br);
    take_lf("chbw", p.chbw);
    take_0x("modulation", p.modulation, 0);
    take_lf("modh", p.modh);
    take_lf("halfdev", p.halfdev);
    take_held(ReadSetting::TransmitPower, "txpwr", p.txpwr);
    take_lf("bw", p.bw);
    if (const auto v = read_0x(s, "encoding", 2)) p.encoding = *v;
    if (const auto v = held.note(ReadSetting::CrystalCapacitance, read_0x(s, "xtalcap")))
        p.xtalcap = as_int(*v);
    set_adcclkdiv(read_0x(s, "adcclkdiv").value_or(3));
    p.nrchannels = held.note(ReadSetting::Channels, read_d(s, "nrchannels")).value_or(1);
    const auto acq = read_d(s, "acq_channelstate");
    p.acq_channelstate = acq.value_or(0) != 0;
    const auto channelstate_per =
        acq ? held.note(ReadSetting::ChannelStatePeriod, read_d(s, "channelstate_per"))
            : std::nullopt;
    p.channelstate_per = acq ? channelstate_per.value_or(p.channelstate_per) : 0;
    p.fec = read_d(s, "fec").value_or(0) != 0;
    p.chanbusythr = held.note(ReadSetting::BusyThreshold, read_d(s, "chanbusythr")).value_or(-90);
    p.lbt_retries = held.note(ReadSetting::LbtRetries, read_d(s, "lbt_retries")).value_or(0);
    p.lbt_forcetx = read_d(s, "lbt_forcetx").value_or(0);
    state_set_manualfif(read_d(s, "manualfif").value_or(0));
    state_set_fif(read_lf(s, "fif").value_or(0.0));
    set_phyl(p);
    // Without a VCO current of its own the project gets the estimate for its carrier, set by
    // hand or not: the panel's own still follows the project opened before.
    if (!vcoi) set_vcoi(vcoi_estimate());
}

void read_framing(pugi::xml_node s, HeldReads& held) {
    // A byte of a key that keeps the record's own value when the file leaves it out.
    const auto byte_or = [&](const char* tag, int own, std::size_t width = 2) {
        const auto v = read_0x(s, tag, width);
        return v ? as_int(*v) : own;
    };
    // An int or a byte, as above, that the record's setter holds through its control.
    const auto held_d_or = [&](ReadSetting setting, const char* tag, int own) {
        return held.note(setting, read_d(s, tag)).value_or(own);
    };
    const auto held_byte_or = [&](ReadSetting setting, const char* tag, int own) {
        const auto v = held.note(setting, read_0x(s, tag, 2));
        return v ? as_int(*v) : own;
    };
    state_set_preamble_len(
        held_d_or(ReadSetting::PreambleLength, "preamble_len", state_get_preamble_len()));
    state_set_preamble_char(byte_or("preamble_char", state_get_preamble_char()));
    if (const auto v = read_d(s, "preamble_unenc")) state_set_preamble_unenc(*v);
    state_set_preamble_appendbits(held_d_or(ReadSetting::PreambleAppendBits, "preamble_appendbits",
                                            state_get_preamble_appendbits()));
    state_set_preamble_appendpattern(
        byte_or("preamble_appendpattern", state_get_preamble_appendpattern()));
    if (const auto v = held.note(ReadSetting::WakeupPreamble, read_d(s, "wakeup_preamble_len"))) {
        state_set_wakeup_preamble_len_ms(*v);
    } else {
        set_framing_default_wakeup_preamble_len_ms();
        if (state_get_rxmode() == RXMODE_WOR) adjust_prealen();
    }
    if (const auto v = read_d(s, "sync_unenc")) state_set_sync_unenc(*v);
    if (const auto v = read_0x(s, "framing_mode", 2)) state_set_framingmode(as_int(*v));
    state_set_syncword_len(
        held_d_or(ReadSetting::SyncWordLength, "syncword_len", state_get_syncword_len()));
    if (const auto v = read_0x(s, "syncword", 8)) state_set_syncword_as_uint(*v);
    if (const auto v = read_d(s, "len_byte_enabled")) state_set_len_byte_enabled(*v);
    state_set_lenpos(held_byte_or(ReadSetting::LenPos, "lenpos", state_get_lenpos()));
    state_set_lenbits(held_byte_or(ReadSetting::LenBits, "lenbits", state_get_lenbits()));
    state_set_lenoffs(byte_or("lenoffs", state_get_lenoffs()));
    state_set_pktmaxlen(byte_or("pktmaxlen", state_get_pktmaxlen()));
    if (const auto v = held.note(ReadSetting::AddressLength, read_0x(s, "addrlen", 2))) {
        state_set_addrlen(as_int(*v));
        state_set_address_enabled(state_get_addrlen() > 0 ? 1 : 0);
    }
    state_set_addrpos(byte_or("addrpos", state_get_addrpos()));
    if (const auto v = read_0x(s, "master_addr")) state_set_master_addr(*v);
    if (const auto v = read_0x(s, "slave_addr")) state_set_slave_addr(*v);
    if (const auto v = read_0x(s, "addr_mask")) state_set_addr_mask(*v);
    state_set_sfdcallback(read_d(s, "sfdcallback").value_or(0));
    if (const auto v = read_d(s, "msb_first")) state_set_msb_first(*v);
    if (const auto v = read_d(s, "crc_skip_first")) state_set_crc_skip_first(*v);
    state_set_crcmode(byte_or("crcmode", state_get_crcmode(), 0));
    if (const auto v = read_0x(s, "crcinit")) state_set_crcinit(*v);
    state_set_pktacceptflags(byte_or("pktacceptflags", state_get_pktacceptflags(), 0));
    if (const auto v = read_d(s, "insert_counter")) state_set_insert_counter(*v);
    state_set_counter_pos(
        held_d_or(ReadSetting::CounterPosition, "counter_pos", state_get_counter_pos()));
    state_set_maclen(held_d_or(ReadSetting::MacLength, "maclen", 3));
    state_set_use_ackcounter(read_d(s, "use_ackcounter").value_or(0));
    state_set_ackcounterpos(held_d_or(ReadSetting::AckCounterPosition, "ackcounterpos", 0));
    state_set_senderaddrpos(held_d_or(ReadSetting::SenderAddressPosition, "senderaddrpos", 0));
    state_set_tx_senderaddr(read_d(s, "tx_senderaddr").value_or(0));
    if (const auto t = key_text(s, "pktdata")) {
        const std::vector<uint8_t> bytes = payload_bytes(*t);
        state_set_payload_and_len(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
}

void read_synctiming(pugi::xml_node s, HeldReads& held) {
    // The panel's period is the record's, read with the mode; the margins read below belong to
    // it and to the clock and rate read before them, and hold while those stay.
    set_sync_packetperiod(state_get_packetper());
    if (const auto v = held.note(ReadSetting::LpxoscFrequency, read_lf(s, "LPOSCFREQUENCY")))
        set_lpxoscfrequency(*v);
    if (const auto v = held.note(ReadSetting::LpxoscPrecision, read_lf(s, "LPOSCPPM")))
        set_lposc_ppm(*v);
    if (const auto v = held.note(ReadSetting::ResyncAfterLostPackets, read_d(s, "RESYNCNLOST")))
        set_resync_after_N_lost_packets(*v);
    note_applied_limits(set_read_sync_times({
        .powerupdelay = read_lf(s, "POWERUPDELAY"),
        .timeout_after_powerup = read_lf(s, "RESYNCTIMEOUTPU"),
        .resync_timeout = read_d(s, "RESYNCTIMEOUT"),
        .resync_pause = read_lf(s, "RESYNCPAUSE"),
        .radio_xtal_prestart = read_lf(s, "RADIOXTALPRESTART"),
        .rx_margin = read_lf(s, "RXMARGIN"),
        .rx_margin_after_resync = read_lf(s, "RXMARGINRESYNC"),
    }));
}

void read_vcocal(pugi::xml_node s) {
    vcocalib c = get_vcocalib();
    if (const auto v = read_lf(s, "MINFREQ")) c.minfreq = *v;
    if (const auto v = read_lf(s, "MAXFREQ")) c.maxfreq = *v;
    read_doubles(s, "RANGEBORDERPOLY", c.rangeborderpoly, 3);
    for (int i = 0; i < 16; ++i) {
        const std::string tag = "VCOIPOLY" + std::to_string(i);
        read_doubles(s, tag.c_str(), c.vcoipoly[i], 2);
    }
    set_vcocalib(c);
}

// A project saved in the extended mode opens in it, and so does one whose CRC mode is a
// Wireless M-Bus format, which only that mode's CRC ring offers: the ring shows what the
// firmware gets.
bool opens_in_extended_mode(pugi::xml_node root) {
    if (const auto v = read_d(root, "iv"); v && *v != 0) return true;
    const auto crc = read_0x(root.child("FRAMING"), "crcmode");
    return crc && (*crc == CRCMODE_WMBUS_A || *crc == CRCMODE_WMBUS_B);
}

// Every section of the document below root, each key through its setter; a null root gives
// no key at all. The register section is read from text where it is in the writer's layout.
// The numbers that controls held are to be told.
HeldReads apply_sections(pugi::xml_node root, std::string_view text,
                         const pugi::xml_parse_result& parsed) {
    HeldReads held;
    if (opens_in_extended_mode(root)) call_hook(panel_hooks.set_internalversion);
    if (const auto v = read_u(root, "compiler")) state_set_compiler(as_int(*v));
    read_registers(root, text, parsed);
    read_mode(root.child("MODE"), held);
    read_rxstartup(root.child("RXSTARTUP"));
    read_kitconfig(root.child("KITCONFIG"));
    read_pinconfig(root.child("PINCONFIG"));
    read_phy(root.child("PHY"), held);
    read_framing(root.child("FRAMING"), held);
    read_synctiming(root.child("SYNCTIMING"), held);
    read_vcocal(root.child("VCOCAL"));
    note_applied_limits(granularize_read_sync_times(STATE_FILE_SECONDS_RESOLUTION));
    return held;
}

// The dependent settings from the ones read, and every panel showing them.
void settle_read_settings(const HeldReads& held) {
    const AppliedLimits rules = housekeeping_state();
    note_applied_limits(held.told());
    note_applied_limits(rules);
    housekeeping_gui();
    call_hook(panel_hooks.update_irx);
    update_itx();
}

int not_read() {
    MessagePopup("Error", "Could not read configuration file");
    return 1;
}

} // namespace

int read_xml(const std::filesystem::path& path) {
    // Read first: a folder, FIFO, device or oversized file is refused here, before the parser.
    std::optional<std::string> text = sys::read_regular_file(path, STATE_FILE_MAX_BYTES);
    if (!text) {
        InitRegisters(0);
        return not_read();
    }
    return read_xml_text(*text);
}

int read_xml_text(std::string_view text) {
    InitRegisters(0);
    pugi::xml_document doc;
    // Parsed from a copy, so that the register section can be read from the text itself.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) return not_read();
    const pugi::xml_node root = doc.document_element();
    check_version(root);
    const HeldReads held = apply_sections(root, text, parsed);
    doc.reset();
    settle_read_settings(held);
    return 0;
}

void read_xml_without_keys() {
    InitRegisters(0);
    settle_read_settings(apply_sections(pugi::xml_node{}, {}, pugi::xml_parse_result{}));
}
