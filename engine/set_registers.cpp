#include "engine/set_registers.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/compute_defaults.h"
#include "engine/compute_filter.h"
#include "engine/compute_vco.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/qm7310_plain_rx.h"
#include "engine/qm7310_plain_tx.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The description file is read in the pieces that a 100-character line buffer takes:
// at most 99 characters, ending after a line end when one comes first.
constexpr std::size_t piece_chars = 99;

// A line for each table entry is well under a megabyte; the bound keeps out only absurd files.
constexpr std::size_t description_max_bytes = std::size_t{64} << 20;

struct TabLine {
    std::string_view name;
    unsigned index;
    uint8_t value;
};

void set_name(qm7310_reg& r, std::string_view name) {
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
}

// "%x" of any length: the index test sees a saturated magnitude and the stored byte the exact
// low 8 bits, so neither can be fooled by wrap-around.
constexpr HexForm tab_hex{.leading_space = true, .sign = true, .prefix = HexForm::Prefix::Optional};

// Names that no register can have, each list in ASCII order. Each register name becomes a
// macro of the firmware's register header (#define NAME EASYQM7310_REG(addr)) and the left
// side of an assignment in the generated config.c, which SDCC 4.2 compiles (-mmcs51) in its
// default --std-sdcc11 mode or in another that the project names. The compiler's plain
// words (at, bit, code, data, idata, interrupt, pdata, reentrant, sfr, using, xdata, asm,
// ...) are names in every mode of SDCC 4.2 and are not listed; its underscored keywords and
// macros are refused whole by is_register_name. Nor are the names listed that the template
// headers give their own routines and constants.

// The keywords of C90 to C23 and the _Pragma operator, which are no identifiers. SDCC 4.2
// refuses the C90 keywords, _Pragma, _Alignas, _Alignof, _Generic, _Noreturn, _Static_assert
// and _Thread_local in every mode, _Bool, inline and restrict from C99 on, and alignas,
// alignof, bool and static_assert in its C2X modes. It still takes _Atomic, _BitInt,
// _Complex, _Decimal32, _Decimal64, _Decimal128, _Imaginary, constexpr, false, nullptr,
// thread_local, true, typeof and typeof_unqual for names, which a compiler of C23 refuses.
constexpr std::string_view c_keywords[] = {
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Pragma",
    "_Static_assert",
    "_Thread_local",
    "alignas",
    "alignof",
    "auto",
    "bool",
    "break",
    "case",
    "char",
    "const",
    "constexpr",
    "continue",
    "default",
    "do",
    "double",
    "else",
    "enum",
    "extern",
    "false",
    "float",
    "for",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "nullptr",
    "register",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "struct",
    "switch",
    "thread_local",
    "true",
    "typedef",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "void",
    "volatile",
    "while",
};

// Every type and macro of <stdint.h>, which the generated code includes (libqmtypes.h), and
// its guard _STDINT_H. SDCC refuses a type or an object-like macro (INT8_MAX) as a variable;
// as a macro of the register header the name would define a macro again (INT8_C too) or a
// type away for the code after it.
constexpr std::string_view stdint_names[] = {
    "INT16_C",         "INT16_MAX",        "INT16_MIN",        "INT32_C",
    "INT32_MAX",       "INT32_MIN",        "INT64_C",          "INT64_MAX",
    "INT64_MIN",       "INT8_C",           "INT8_MAX",         "INT8_MIN",
    "INTMAX_C",        "INTMAX_MAX",       "INTMAX_MIN",       "INTPTR_MAX",
    "INTPTR_MIN",      "INT_FAST16_MAX",   "INT_FAST16_MIN",   "INT_FAST32_MAX",
    "INT_FAST32_MIN",  "INT_FAST64_MAX",   "INT_FAST64_MIN",   "INT_FAST8_MAX",
    "INT_FAST8_MIN",   "INT_LEAST16_MAX",  "INT_LEAST16_MIN",  "INT_LEAST32_MAX",
    "INT_LEAST32_MIN", "INT_LEAST64_MAX",  "INT_LEAST64_MIN",  "INT_LEAST8_MAX",
    "INT_LEAST8_MIN",  "PTRDIFF_MAX",      "PTRDIFF_MIN",      "SIG_ATOMIC_MAX",
    "SIG_ATOMIC_MIN",  "SIZE_MAX",         "UINT16_C",         "UINT16_MAX",
    "UINT32_C",        "UINT32_MAX",       "UINT64_C",         "UINT64_MAX",
    "UINT8_C",         "UINT8_MAX",        "UINTMAX_C",        "UINTMAX_MAX",
    "UINTPTR_MAX",     "UINT_FAST16_MAX",  "UINT_FAST32_MAX",  "UINT_FAST64_MAX",
    "UINT_FAST8_MAX",  "UINT_LEAST16_MAX", "UINT_LEAST32_MAX", "UINT_LEAST64_MAX",
    "UINT_LEAST8_MAX", "WCHAR_MAX",        "WCHAR_MIN",        "WINT_MAX",
    "WINT_MIN",        "_STDINT_H",        "int16_t",          "int32_t",
    "int64_t",         "int8_t",           "int_fast16_t",     "int_fast32_t",
    "int_fast64_t",    "int_fast8_t",      "int_least16_t",    "int_least32_t",
    "int_least64_t",   "int_least8_t",     "intmax_t",         "intptr_t",
    "uint16_t",        "uint32_t",         "uint64_t",         "uint8_t",
    "uint_fast16_t",   "uint_fast32_t",    "uint_fast64_t",    "uint_fast8_t",
    "uint_least16_t",  "uint_least32_t",   "uint_least64_t",   "uint_least8_t",
    "uintmax_t",       "uintptr_t",
};

// SDCC, the macro that SDCC predefines in its sdcc modes (the default), and defined, which no
// macro may be called.
constexpr std::string_view macro_names[] = {
    "SDCC",
    "defined",
};

// The controller's special registers (qm2196.h): such a name compiles, but the register write
// of the generated set-up would reach that special register instead of the radio's.
constexpr std::string_view controller_registers[] = {
    "DIRA", "DIRB",  "DIRC",  "DIRR",  "PALTRADIO", "PINA",   "PINB",    "PINC",
    "PINR", "PORTA", "PORTB", "PORTC", "PORTR",     "WTCFG0", "WTCNT0H", "WTCNT0L",
};

constexpr std::span<const std::string_view> reserved_lists[] = {c_keywords, stdint_names,
                                                                macro_names, controller_registers};
static_assert(std::all_of(std::begin(reserved_lists), std::end(reserved_lists),
                          [](auto names) { return std::is_sorted(names.begin(), names.end()); }));

// "%s %x %x": name, table index and reset value; anything after the third field is ignored.
// A name that is no usable register name, or a negative index, makes the line a bad one.
std::optional<TabLine> parse_line(std::string_view s) {
    s = s.substr(0, s.find('\0')); // the text of a line buffer ends at a NUL
    const auto name = scan_token(s);
    if (!name || !is_register_name(*name)) return std::nullopt;
    const auto index = scan_hex(s, tab_hex);
    if (!index) return std::nullopt;
    const auto value = scan_hex(s, tab_hex);
    if (!value) return std::nullopt;
    // A negative index names no entry; "-0" is entry 0, as %x reads it.
    if ((index->negative && index->value != 0) || index->value >= QM7310_NUM_REGS)
        return std::nullopt;
    return TabLine{*name, index->value, value->low8};
}

std::string_view next_piece(std::string_view& text) {
    std::size_t n = std::min(text.size(), piece_chars);
    const std::size_t line_end = text.substr(0, n).find('\n');
    if (line_end != std::string_view::npos) n = line_end + 1;
    const std::string_view piece = text.substr(0, n);
    text.remove_prefix(n);
    return piece;
}

// "QM7310_0x%03X"
void set_default_name(qm7310_reg& r, unsigned index) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char text[sizeof "QM7310_0x3013"] = "QM7310_0x";
    std::size_t n = sizeof "QM7310_0x" - 1;
    if (index > 0xFFF) text[n++] = digits[index >> 12 & 0xF];
    text[n++] = digits[index >> 8 & 0xF];
    text[n++] = digits[index >> 4 & 0xF];
    text[n++] = digits[index & 0xF];
    set_name(r, {text, n});
}

// The clean table of the description-file text it was made from (no value: no file).
// Making it names 12,308 entries, far more work than reading the file, so it is made again
// only when the text differs; every reload still reads the file.
struct CleanTable {
    bool made = false;
    std::optional<std::string> text;
    qm7310_reg regs[QM7310_NUM_REGS];
};

const qm7310_reg* clean_table(std::optional<std::string>&& text) {
    static CleanTable clean;
    if (!clean.made || clean.text != text) {
        load_description(text ? *text : std::string_view{}, clean.regs);
        clean.text = std::move(text);
        clean.made = true;
    }
    return clean.regs;
}

} // namespace

bool is_register_name(std::string_view s) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return !s.empty() && letter(s.front()) &&
           std::all_of(s.begin(), s.end(), [&](char c) { return letter(c) || digit(c); }) &&
           !s.starts_with("__") &&
           std::none_of(std::begin(reserved_lists), std::end(reserved_lists), [s](auto names) {
               return std::binary_search(names.begin(), names.end(), s);
           });
}

void load_description(std::string_view text, qm7310_reg (&table)[QM7310_NUM_REGS]) {
    for (unsigned i = 0; i < QM7310_NUM_REGS; ++i) {
        qm7310_reg& r = table[i];
        set_default_name(r, i);
        r.resetvalue = r.value = r.xpertvalue = r.mask = r.usexpertvalue = 0;
    }
    while (!text.empty()) {
        const auto line = parse_line(next_piece(text));
        if (!line) continue;
        qm7310_reg& r = table[line->index];
        r.resetvalue = r.value = r.xpertvalue = line->value;
        set_name(r, line->name);
    }
}

void InitRegisters(int keep) {
    const std::filesystem::path path = sys::program_files().data / "qm7310_regs.tab";
    // Anything but a regular file of that name counts as missing, and so does a file that
    // cannot be read or is larger than any description file.
    std::optional<std::string> text = sys::read_regular_file(path, description_max_bytes);
    const bool missing = !text;
    const qm7310_reg* clean = clean_table(std::move(text));
    if (keep == 1) {
        // Name, reset value and computed value lie before the expert value, the mask after it.
        // One copy of the leading fields: field-by-field assignments make a reload measurably
        // slower (set_registers_bench).
        static_assert(offsetof(qm7310_reg, xpertvalue) == offsetof(qm7310_reg, value) + 1 &&
                      offsetof(qm7310_reg, mask) == offsetof(qm7310_reg, xpertvalue) + 1);
        for (int i = 0; i < QM7310_NUM_REGS; ++i) {
            std::memcpy(&qm7310_regs[i], &clean[i], offsetof(qm7310_reg, xpertvalue));
            qm7310_regs[i].mask = clean[i].mask;
        }
    } else {
        std::memcpy(qm7310_regs, clean, sizeof qm7310_regs);
    }
    if (missing) {
        std::printf("Warning: File %s not found\n", path.c_str());
        std::fflush(stdout);
    }
}

namespace {

// Selects the value of the offset registers 0x1F00 and 0x2F00.
constexpr int dirty_offset_fix = 1;

uint8_t low8(unsigned v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// floor(x + 0.5) as an unsigned count; saturates instead of wrapping on absurd inputs.
unsigned round_count(double x) {
    return ui::convert_number<unsigned>(x + 0.5);
}

void write_reference_tx_rx(const phyl& p) {
    Write_QM12_Reg(0xF0D, 3);
    Write_QM12_Reg(0x011, p.encoding);
    Write_QM12_Reg(0x1184, p.xtalcap);
    set_tx(2 * p.halfdev, p.br, p.modulation, p.afsk_space, p.afsk_mark);
    Write_QM12_Reg(0x011, p.encoding);
    Write_QM12_Reg(0x2184, p.xtalcap);
    set_rx(p.bw, p.br, p.modulation, p.afsk_space, p.afsk_mark);
    if (p.rfdiv != 0) Write_QM12_Mask(0xF34, 0x20, 0x20);
}

uint8_t pll_mode(const pinconfig& n, const phyl& p, uint8_t refdiv) {
    unsigned v = static_cast<unsigned>(p.rfdiv) << 2 | (refdiv & 3u);
    if (n.vcomode < VCOMODE_EXTVCO) v |= 0x20;
    if (n.vcomode > VCOMODE_VCO1) v |= 0x10;
    return low8(v);
}

void write_synthesizer(const phyl& p, const pinconfig& n) {
    Write_QM12_Reg(0x1032, pll_mode(n, p, get_refdiv_tx()));
    Write_QM12_Reg(0x2032, pll_mode(n, p, get_refdiv_rx()));
    Write_QM12_Reg(0x180, low8((static_cast<unsigned>(p.vcoi) & 0x3F) | 0x80));
    // The start value replaces the panel's VCOI unless that is set by hand; under an expert
    // override the computed value keeps the panel's VCOI.
    if (p.manual_vcoi == 0 && xprtpnl_use_val_xprt(0x180) == 0) {
        const uint8_t s = compute_vcoi_startval(p.fcarrier, p.rfdiv, get_iref());
        if (s != 0) Write_QM12_Reg(0x180, s);
    }
    Write_QM12_Mask(0x164, low8(static_cast<unsigned>(n.pa) & 3), 0xC3);
    const auto amplitude = static_cast<unsigned>(p.pa_amplitude);
    Write_QM12_Reg(0x16A, low8(amplitude >> 8 & 0x0F));
    Write_QM12_Reg(0x16B, low8(amplitude));
    if (n.refosc == 1) { // TCXO
        Write_QM12_Reg(0xF10, 4);
        Write_QM12_Reg(0xF11, 0);
    } else {
        Write_QM12_Reg(0xF10, 3);
        Write_QM12_Reg(0xF11, 7);
        if (is_fastref()) Write_QM12_Reg(0xF10, 0x0D);
    }
    Write_QM12_Reg(0x1030, low8(static_cast<unsigned>(p.filt_tx)));
    Write_QM12_Reg(0x2030, low8(static_cast<unsigned>(p.filt_rx)));
    Write_QM12_Reg(0x1031, low8(static_cast<unsigned>(p.cpi_tx)));
    Write_QM12_Reg(0x2031, low8(static_cast<unsigned>(p.cpi_rx)));
    Write_QM12_Reg(0x183, compute_pllrngclk());
}

// The sync word right-aligned: its upper syncword_len bits moved down to bit 0. Lengths
// outside 1 to 32 bits only come from a broken state file; they are held to that range of
// shifts (no word for 0 or less, the whole word above 32) instead of shifting past it.
uint32_t aligned_syncword(int syncword_len) {
    const int shift = 32 - limit_int(syncword_len, 0, 32);
    return static_cast<uint32_t>(static_cast<uint64_t>(state_get_syncword_as_uint()) >> shift);
}

void write_framing(const framing& f, int modulation) {
    const unsigned mode = f.framingmode & 7u;
    // The firmware makes the CRC where the chip cannot, so the chip's CRC is then off.
    const unsigned crc = get_swcrclen() != 0 ? 0 : f.crcmode & 7u;
    Write_QM12_Reg(0x012, low8(mode << 1 | crc << 4));
    if (f.crcinit != 0xFFFFFFFF) write_reg_word(0x014, f.crcinit, 4);
    Write_QM12_Reg(0x230, 0x0D);
    Write_QM12_Reg(0x201, low8(static_cast<unsigned>(f.lenbits) << 4 | f.lenpos));
    Write_QM12_Reg(0x202, f.lenoffs);
    Write_QM12_Reg(0x203, f.pktmaxlen);

    const uint32_t w = aligned_syncword(f.syncword_len);
    Write_QM12_Reg(0x213, mirror_byte(low8(w >> 24)));
    Write_QM12_Reg(0x212, mirror_byte(low8(w >> 16)));
    Write_QM12_Reg(0x211, mirror_byte(low8(w >> 8)));
    Write_QM12_Reg(0x210, mirror_byte(low8(w)));
    // Unsigned: any length a state file holds wraps instead of overflowing.
    const unsigned sync_bits = static_cast<unsigned>(f.syncword_len) - 1u;
    if (f.framingmode != FRAMINGMODE_HDLC) { // HDLC has no sync word
        Write_QM12_Reg(0x214, low8((f.sync_unenc ? 0x80u : 0u) | sync_bits));
        Write_QM12_Reg(0x216, low8(sync_bits));
    }

    Write_QM12_Reg(0x218, mirror_byte(f.preamble_char));
    Write_QM12_Reg(0x219, mirror_byte(f.preamble_char));
    const unsigned preamble_bits = modulation == MOD_4FSK ? 16 : 11;
    Write_QM12_Reg(0x21C, low8((f.preamble_unenc ? 0x80u : 0u) | (preamble_bits - 1)));
    Write_QM12_Reg(0x21E, low8(preamble_bits - 1));
    unsigned k = 42;
    if (mode == FRAMINGMODE_HDLC) k = 23;
    if (mode == FRAMINGMODE_RAW) k = static_cast<unsigned>(f.syncword_len) + 10u;
    Write_QM12_Reg(0x22A, to_log_35(k));

    Write_QM12_Reg(0x200, low8((f.addrpos & 0x0Fu) | static_cast<unsigned>(f.crc_skip_first) << 6 |
                               static_cast<unsigned>(f.msb_first) << 7));
    Write_QM12_Reg(0x233, f.pktacceptflags);
}

// The IRQ pin (0x024) is left to the firmware.
void write_pins(const pinconfig& n) {
    Write_QM12_Reg(0x021, low8(static_cast<unsigned>(n.pinfuncsysclk)));
    Write_QM12_Reg(0x022, low8(static_cast<unsigned>(n.pinfuncdclk)));
    Write_QM12_Reg(0x023, low8(static_cast<unsigned>(n.pinfuncdata)));
    Write_QM12_Reg(0x025, low8(static_cast<unsigned>(n.pinfuncantsel)));
    Write_QM12_Reg(0x026, low8(static_cast<unsigned>(n.pinfuncpwramp)));
    Write_QM12_Reg(0x332, low8(static_cast<unsigned>(n.dacconfig)));
    write_reg_word(0x330, static_cast<unsigned>(n.dacvalue), 2);
}

void write_rx_timing() {
    const double t = get_timeconv();
    Write_QM12_Reg(0x220, to_log_35(round_count(36 * t)));
    Write_QM12_Reg(0x221, to_log_35(round_count(20 * t)));
    Write_QM12_Reg(0x06E, state_get_wakeupxoearly_B());
    Write_QM12_Reg(0x223, state_get_tmgrxboost_B());
    Write_QM12_Reg(0x224, state_get_tmgrxsettle_B());
    Write_QM12_Reg(0x225, state_get_tmgrxoffsacq_B());
    Write_QM12_Reg(0x226, state_get_tmgrxcoarseagc_B());
    Write_QM12_Reg(0x3000, state_get_tmgrxagc_B(0));
    Write_QM12_Reg(0x228, state_get_tmgrxrssi_B(0));
    Write_QM12_Reg(0x3001, state_get_tmgrxpa1_B(0));
    Write_QM12_Reg(0x22D, low8(static_cast<unsigned>(state_get_wor_rssiabsthr() + rssioffset)));
    Write_QM12_Reg(0x22F, low8(static_cast<unsigned>(state_get_wor_rssirelthr())));
    unsigned flags = static_cast<unsigned>(state_get_wor_trigger_on_energy(0)) << 2;
    if (state_get_tmgrxagc_unit(0) != 0) flags |= 2;
    if (state_get_tmgrxrssi_unit(0) != 0) flags |= 1;
    Write_QM12_Reg(0x3002, low8(flags));
}

void write_fixed(const phyl& p, const pinconfig& n) {
    const uint8_t offset_fix = dirty_offset_fix ? 0x0F : 0x00;
    Write_QM12_Mask(0xF34, 0x08, 0x0F);
    Write_QM12_Reg(0xF21, 0x68);
    Write_QM12_Reg(0xF22, 0xFF);
    Write_QM12_Reg(0xF26, 0x98);
    Write_QM12_Reg(0xF44, 0x25);
    Write_QM12_Reg(0xF1C, 0x07);
    Write_QM12_Reg(0x2F00, offset_fix);
    Write_QM12_Reg(0x1F00, offset_fix);
    Write_QM12_Reg(0x1F18, 0x06);
    Write_QM12_Reg(0x2F18, n.vcomode == VCOMODE_VCO1 && p.rfdiv == 1 ? 0x02 : 0x06);
    write_reg_word(0x106, 0, 3);
    Write_QM12_Reg(0x117, 0xF4);
}

// The gain follows the shaping the transmitter really uses, so an expert override of 0x160
// counts.
double shaping_gain() {
    switch (xprtpnl_get_regval(0x160) & 3) {
    case 2:
        return 0.437;
    case 3:
        return 0.781;
    default:
        return 0.7;
    }
}

void write_deviation_gains() {
    const int modulation = get_modulation();
    const double h = modulation >= MOD_MSK && modulation <= MOD_4FSK ? get_modh() : 0.0;
    const unsigned d = round_count(128 * h * shaping_gain());
    Write_QM12_Reg(0x12C, 0);
    Write_QM12_Reg(0x12D, 0);
    write_reg_word(0x13C, d, 2);
    write_reg_word(0x15C, d, 2);
}

void write_fec_and_baseband() {
    if (get_phy_fec() != 0) {
        const int modulation = get_modulation();
        Write_QM12_Reg(0x018, modulation == MOD_PSK || modulation == MOD_PSK_SHAPED ? 0x33 : 0x13);
    }
    Write_QM12_Reg(0x188, compute_bbtune());
}

void copy_computed_to_expert() {
    for (qm7310_reg& r : qm7310_regs)
        if (r.usexpertvalue == 0) r.xpertvalue = r.value;
}

} // namespace

void set_rxtx_registers() {
    const phyl p = get_phyl();
    const pinconfig n = get_pinconfig();
    const framing f = get_framing();

    InitRegisters(1);
    write_reference_tx_rx(p);
    write_synthesizer(p, n);
    write_framing(f, p.modulation);
    write_pins(n);
    write_rx_timing();
    write_fixed(p, n);
    write_deviation_gains();
    write_fec_and_baseband();
    copy_computed_to_expert();
}
