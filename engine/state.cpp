/*
 * Holds the one global settings record with its reset, the accessors of its fields, and the
 * conversions of its timing codes to microseconds. Macros generate most getter and setter pairs;
 * the setter's macro decides whether a value is stored as given, held to a panel control's range,
 * held to its type, or made a 0/1 flag. A few timing codes and flags can be replaced by an expert
 * register-table entry when the caller passes xp 1. The file also stores the payload and prints it
 * as hex, and it probes the machine for installed 8051 compilers through the registry and the
 * executable search.
 */
#include "engine/state.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_framing.h"
#include "engine/settings_phy.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/registry.h"
#include "platform/ui/value_conv.h"
#include "platform/ui/values.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// Widens v to double, lets ui::held_in_range hold it to the given control's range, then
// ui::convert_number narrows it into T; the default panel and control of 0 are what the type-only
// accessors pass.
template <class T> T held_field(int v, int panel = 0, int control = 0) {
    return ui::convert_number<T>(ui::held_in_range(panel, control, static_cast<double>(v)));
}

} // namespace

namespace {

// Built once at compile time: value-initialization zeroes every field, including the payload and
// its length, and then framing and the sync timing get their own starting values.
constexpr StateRecord initial_state = [] {
    StateRecord s{};
    s.framing_part.framingmode = FRAMINGMODE_RAW;
    // NaN marks a sync time as not set; because NaN never equals itself, the defaulted operator==
    // on rxmargin_inputs holding NaN is false against any inputs, even other NaN inputs.
    constexpr double unset = std::numeric_limits<double>::quiet_NaN();
    const rxmargin_inputs no_inputs = {unset, unset, unset, unset};
    // Brace order follows sync_timing: the four times, the resync time-out, the two hand-typed
    // margins, then the inputs each margin was typed for.
    s.sync_part = {unset, unset, unset, unset, unset, unset, unset, no_inputs, no_inputs};
    return s;
}();

} // namespace

// constinit forces static initialization, so the record already holds initial_state before any
// dynamic initializer in another translation unit can read it.
constinit StateRecord state = initial_state;

void state_reset() {
    // Copies the whole record back, which also clears payloadlen and the payload bytes.
    state = initial_state;
}

// Plain pair with no bounds: the setter takes the field's own type and stores it as given.
#define STATE_ACCESSORS(type, field, member)                                                       \
    type state_get_##field() {                                                                     \
        return state.member;                                                                       \
    }                                                                                              \
    void state_set_##field(type v) {                                                               \
        state.member = v;                                                                          \
    }

// A field that a control shows takes a value as that control holds a typed one (its range and
// type, saturating), so that the record never holds what its panel cannot show; the field's
// type alone while the panels are not loaded.
#define HELD_STATE_ACCESSORS(type, field, member, panel, control)                                  \
    type state_get_##field() {                                                                     \
        return state.member;                                                                       \
    }                                                                                              \
    void state_set_##field(int v) {                                                                \
        state.member = held_field<type>(v, panel, control);                                        \
    }

// A field that no one control shows, held in its type.
#define TYPE_HELD_STATE_ACCESSORS(type, field, member)                                             \
    type state_get_##field() {                                                                     \
        return state.member;                                                                       \
    }                                                                                              \
    void state_set_##field(int v) {                                                                \
        state.member = held_field<type>(v);                                                        \
    }

// A flag that a check box shows: any nonzero value is 1.
#define FLAG_STATE_ACCESSORS(field, member)                                                        \
    int state_get_##field() {                                                                      \
        return state.member;                                                                       \
    }                                                                                              \
    void state_set_##field(int v) {                                                                \
        state.member = v != 0 ? 1 : 0;                                                             \
    }

// Each line defines the state_get_ and state_set_ pair that state.h declares; the macro chosen
// sets how the setter bounds what it stores.
STATE_ACCESSORS(int, txmode, mode_part.txmode)
STATE_ACCESSORS(int, rxmode, mode_part.rxmode)
STATE_ACCESSORS(int, ack, mode_part.ack)
HELD_STATE_ACCESSORS(int, ack_nr_retx, mode_part.ack_nr_retx, MainPnlNum, MAINPNL_ACKNRRETX)

STATE_ACCESSORS(int, compiler, compiler)
STATE_ACCESSORS(int, useinnerafcloop, useinnerafcloop)
STATE_ACCESSORS(double, maxafc_outer, maxafc_outer)
STATE_ACCESSORS(double, ppm, ppm)
STATE_ACCESSORS(int, manualfif, manualfif)
STATE_ACCESSORS(double, fif, fif)
STATE_ACCESSORS(uint8_t, wakeupxoearly_B, wakeupxoearly_B)
STATE_ACCESSORS(uint8_t, tmgrxboost_B, tmgrxboost_B)
STATE_ACCESSORS(uint8_t, tmgrxsettle_B, tmgrxsettle_B)
STATE_ACCESSORS(uint8_t, tmgrxoffsacq_B, tmgrxoffsacq_B)
STATE_ACCESSORS(uint8_t, tmgrxcoarseagc_B, tmgrxcoarseagc_B)
HELD_STATE_ACCESSORS(int, worper, worper, WORPnlNum, WORPNL_WORPER)

HELD_STATE_ACCESSORS(int, preamble_len, framing_part.preamble_len, FramingPnlNum, FRAMING_PREALEN)
HELD_STATE_ACCESSORS(int, wakeup_preamble_len_ms, framing_part.wakeup_preamble_len_ms,
                     FramingPnlNum, FRAMING_WORPREALENMS)
HELD_STATE_ACCESSORS(uint8_t, preamble_char, framing_part.preamble_char, FramingPnlNum,
                     FRAMING_PREACHAR)
STATE_ACCESSORS(int, preamble_unenc, framing_part.preamble_unenc)
HELD_STATE_ACCESSORS(int, preamble_appendbits, framing_part.preamble_appendbits, FramingPnlNum,
                     FRAMING_PREAAPPENDBITS)
HELD_STATE_ACCESSORS(uint8_t, preamble_appendpattern, framing_part.preamble_appendpattern,
                     FramingPnlNum, FRAMING_PREAAPPENDPAT)
STATE_ACCESSORS(int, sync_unenc, framing_part.sync_unenc)
HELD_STATE_ACCESSORS(uint8_t, framingmode, framing_part.framingmode, FramingPnlNum, FRAMING_FRAMING)
HELD_STATE_ACCESSORS(int, syncword_len, framing_part.syncword_len, FramingPnlNum, FRAMING_SYNCLEN)
HELD_STATE_ACCESSORS(uint8_t, maclen, framing_part.maclen, FramingPnlNum, FRAMING_MACLEN)
HELD_STATE_ACCESSORS(uint8_t, ackcounterpos, framing_part.ackcounterpos, FramingPnlNum,
                     FRAMING_ACKCOUNTERPOS)
HELD_STATE_ACCESSORS(uint8_t, senderaddrpos, framing_part.senderaddrpos, FramingPnlNum,
                     FRAMING_SENDERADDRPOS)
FLAG_STATE_ACCESSORS(tx_senderaddr, framing_part.tx_senderaddr)
HELD_STATE_ACCESSORS(uint8_t, lenpos, framing_part.lenpos, FramingPnlNum, FRAMING_LENPOS)
HELD_STATE_ACCESSORS(uint8_t, lenbits, framing_part.lenbits, FramingPnlNum, FRAMING_LENBITS)
HELD_STATE_ACCESSORS(uint8_t, lenoffs, framing_part.lenoffs, FramingPnlNum, FRAMING_LENOFFS)
HELD_STATE_ACCESSORS(uint8_t, pktmaxlen, framing_part.pktmaxlen, FramingPnlNum, FRAMING_MAXLEN)
STATE_ACCESSORS(int, address_enabled, framing_part.address_enabled)
HELD_STATE_ACCESSORS(uint8_t, addrlen, framing_part.addrlen, FramingPnlNum, FRAMING_ADDRLEN)
HELD_STATE_ACCESSORS(uint8_t, addrpos, framing_part.addrpos, FramingPnlNum, FRAMING_ADDRPOS)
STATE_ACCESSORS(uint32_t, master_addr, framing_part.master_addr)
STATE_ACCESSORS(uint32_t, slave_addr, framing_part.slave_addr)
STATE_ACCESSORS(uint32_t, addr_mask, framing_part.addr_mask)
FLAG_STATE_ACCESSORS(sfdcallback, framing_part.sfdcallback)
STATE_ACCESSORS(int, msb_first, framing_part.msb_first)
STATE_ACCESSORS(int, crc_skip_first, framing_part.crc_skip_first)
TYPE_HELD_STATE_ACCESSORS(uint8_t, crcmode, framing_part.crcmode)
STATE_ACCESSORS(uint32_t, crcinit, framing_part.crcinit)
TYPE_HELD_STATE_ACCESSORS(uint8_t, pktacceptflags, framing_part.pktacceptflags)
HELD_STATE_ACCESSORS(uint8_t, counter_pos, framing_part.counter_pos, FramingPnlNum,
                     FRAMING_COUNTERPOS)
FLAG_STATE_ACCESSORS(insert_counter, framing_part.insert_counter)

#undef STATE_ACCESSORS
#undef HELD_STATE_ACCESSORS
#undef TYPE_HELD_STATE_ACCESSORS
#undef FLAG_STATE_ACCESSORS

mode state_get_mode() {
    // Returns a copy, so callers cannot change the record through it.
    return state.mode_part;
}

double state_get_packetper() {
    return state.mode_part.packetper;
}

namespace {

// 0 or below is stored as 1.0.
double packetper_held(double s) {
    // The test s > 0.0 is also false for NaN, so -2, 0 and NaN are all stored as 1.0 before the
    // control's range holds the value.
    return ui::held_in_range(MainPnlNum, MAINPNL_PACKETGAP, s > 0.0 ? s : 1.0);
}

} // namespace

void state_set_packetper(double s) {
    // Both fields get the same held value: a period the user sets is both requested and in use
    // until the rules change the one in use.
    state.mode_part.requested_packetper = state.mode_part.packetper = packetper_held(s);
}

double state_get_requested_packetper() {
    return state.mode_part.requested_packetper;
}

void state_set_packetper_in_use(double s) {
    // Only the period in use changes; requested_packetper keeps the user's value, so a later mode
    // that counts more can give it back.
    state.mode_part.packetper = packetper_held(s);
}

sync_timing state_get_sync_timing() {
    return state.sync_part;
}

void state_set_sync_timing(const sync_timing& t) {
    state.sync_part = t;
}

double state_get_maxafc_innerouter() {
    // With the inner loop the limit follows the bit rate, for example 100000 b/s gives 25000 Hz;
    // otherwise the stored outer limit is returned.
    return state.useinnerafcloop ? get_br() / 4.0 : state.maxafc_outer;
}

double get_timeconv() {
    // Crystal frequency over 16 MHz, for example a 48 MHz crystal gives 3 ticks per µs.
    return get_xtal_frequency() / 16000000.0;
}

double state_get_wakeupxoearly_US() {
    // Turns the count of low-power oscillator cycles into µs, for example 32 cycles at a
    // val_lposcfreq of 32000 Hz gives 1000 µs.
    return state.wakeupxoearly_B * 1000000.0 / val_lposcfreq;
}

double state_get_tmgrxboost_US() {
    // from_log_35 turns the exponent/mantissa code into a tick count, and dividing by ticks per µs
    // gives µs, for example 96 ticks with a 48 MHz crystal gives 32 µs.
    return from_log_35(state.tmgrxboost_B) / get_timeconv();
}

double state_get_tmgrxsettle_US() {
    return from_log_35(state.tmgrxsettle_B) / get_timeconv();
}

double state_get_tmgrxoffsacq_US() {
    return from_log_35(state.tmgrxoffsacq_B) / get_timeconv();
}

double state_get_tmgrxcoarseagc_US() {
    return from_log_35(state.tmgrxcoarseagc_B) / get_timeconv();
}

namespace {

constexpr int XP_TMGRXAGC = 0x3000;
constexpr int XP_TMGRXRSSI = 0x228;
constexpr int XP_TMGRXPA1 = 0x3001;
constexpr int XP_WOR_FLAGS = 0x3002; // bit 0 rssi unit, bit 1 agc unit, bit 2 trigger on energy

// The override is used only when xp is exactly 1 and the table marks that entry's expert value as
// in use; anything else falls back to the plain setting.
bool use_expert(int xp, int index) {
    return xp == 1 && xprtpnl_use_val_xprt(index);
}

uint8_t expert_byte(int xp, int index, uint8_t plain) {
    return use_expert(xp, index) ? xprtpnl_get_val_xprt(index) : plain;
}

int expert_flag(int xp, int bit, int plain) {
    // Takes one bit of the flags entry, for example an entry of 6 gives 1 for bit 1 and 0 for bit
    // 0.
    return use_expert(xp, XP_WOR_FLAGS) ? (xprtpnl_get_val_xprt(XP_WOR_FLAGS) >> bit) & 1 : plain;
}

} // namespace

uint8_t state_get_tmgrxagc_B(int xp) {
    return expert_byte(xp, XP_TMGRXAGC, state.tmgrxagc_B);
}

void state_set_tmgrxagc_B(uint8_t v) {
    state.tmgrxagc_B = v;
}

uint8_t state_get_tmgrxrssi_B(int xp) {
    return expert_byte(xp, XP_TMGRXRSSI, state.tmgrxrssi_B);
}

void state_set_tmgrxrssi_B(uint8_t v) {
    state.tmgrxrssi_B = v;
}

uint8_t state_get_tmgrxpa1_B(int xp) {
    return expert_byte(xp, XP_TMGRXPA1, state.tmgrxpa1_B);
}

void state_set_tmgrxpa1_B(uint8_t v) {
    state.tmgrxpa1_B = v;
}

int state_get_tmgrxrssi_unit(int xp) {
    return expert_flag(xp, 0, state.tmgrxrssi_unit);
}

void state_set_tmgrxrssi_unit(int v) {
    state.tmgrxrssi_unit = v;
}

int state_get_tmgrxagc_unit(int xp) {
    return expert_flag(xp, 1, state.tmgrxagc_unit);
}

void state_set_tmgrxagc_unit(int v) {
    state.tmgrxagc_unit = v;
}

int state_get_wor_trigger_on_energy(int xp) {
    return expert_flag(xp, 2, state.wor_trigger_on_energy);
}

void state_set_wor_trigger_on_energy(int v) {
    state.wor_trigger_on_energy = v;
}

double state_get_tmgrxagc_US(int xp) {
    const double n = from_log_35(state_get_tmgrxagc_B(xp));
    // In bit periods n is scaled by the bit rate, for example 20 periods at 100000 b/s give 200
    // µs; otherwise n counts ticks and is divided by ticks per µs.
    return state_get_tmgrxagc_unit(xp) ? n * 1000000.0 / get_br() : n / get_timeconv();
}

double state_get_tmgrxrssi_US(int xp) {
    const int n = from_log_35(state_get_tmgrxrssi_B(xp));
    if (!state_get_tmgrxrssi_unit(xp)) return n / get_timeconv();
    // In bit periods a nonzero code counts one period more, for example a code giving 7 yields 8
    // periods, which is 160 µs at 50000 b/s; 0 stays 0.
    const int periods = n > 0 ? n + 1 : 0;
    return periods * 1000000.0 / get_br();
}

double state_get_tmgrxpa1_US(int xp) {
    // No unit flag here: this phase is always counted in bit periods.
    return from_log_35(state_get_tmgrxpa1_B(xp)) * 1000000.0 / get_br();
}

int state_get_wor_rssiabsthr() {
    return state.wor_rssiabsthr;
}

void state_set_wor_rssiabsthr(int dbm) {
    // The int8_t field is held to the control's range; the getter sign-extends it back to int.
    state.wor_rssiabsthr = held_field<int8_t>(dbm, WORPnlNum, WORPNL_RSSIABSTHR_DB);
}

int state_get_wor_rssirelthr() {
    return state.wor_rssirelthr;
}

void state_set_wor_rssirelthr(int db) {
    state.wor_rssirelthr = held_field<int8_t>(db, WORPnlNum, WORPNL_BGNDRSSITHR_DB);
}

uint32_t state_get_syncword_as_uint() {
    const uint8_t* b = state.framing_part.syncword;
    // Little-endian assembly: bytes {0x12, 0x34, 0x56, 0x78} give 0x78563412.
    return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[1]) << 8 | b[0];
}

void state_set_syncword_as_uint(uint32_t w) {
    // Inverse of the getter: byte i takes bits 8i to 8i+7.
    for (int i = 0; i < 4; ++i)
        state.framing_part.syncword[i] = static_cast<uint8_t>(w >> (8 * i));
}

int state_get_len_byte_enabled() {
    return state.framing_part.len_byte_enabled;
}

void state_set_len_byte_enabled(int v) {
    // The flag is stored before the side-effect routines run, and they run on every call, even
    // when v matches the stored value.
    state.framing_part.len_byte_enabled = v;
    if (v)
        len_enable_sideeffects();
    else
        len_disable_sideeffects();
}

int state_get_use_ackcounter() {
    return state.framing_part.use_ackcounter;
}

void state_set_use_ackcounter(int v) {
    // Any nonzero value is stored as 1.
    state.framing_part.use_ackcounter = v != 0;
}

void state_set_payload_and_len(const uint8_t* data, unsigned len) {
    // A null pointer stores length 0; a length over the maximum is cut, for example 1500 becomes
    // 1024; bytes past the new length keep their old contents.
    if (!data) len = 0;
    if (len > STATE_PAYLOAD_MAX) len = STATE_PAYLOAD_MAX;
    state.framing_part.payloadlen = len;
    // memmove: the source may be the payload itself.
    if (len) std::memmove(state.framing_part.payload, data, len);
}

const uint8_t* state_get_payload() {
    return state.framing_part.payload;
}

unsigned state_get_payloadlen() {
    return state.framing_part.payloadlen;
}

void state_print_payload(std::string& buffer, const std::string& separator) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const unsigned n = state.framing_part.payloadlen;
    buffer.clear();
    // Two digits per byte plus a separator between bytes, for example 3 bytes with ", " reserve 10
    // characters; the n check keeps the unsigned n - 1 from wrapping at 0.
    if (n) buffer.reserve(2 * n + separator.size() * (n - 1));
    for (unsigned i = 0; i < n; ++i) {
        if (i) buffer += separator;
        const uint8_t b = state.framing_part.payload[i];
        // High nibble first, in uppercase digits.
        buffer += hex[b >> 4];
        buffer += hex[b & 15];
    }
}

namespace {

// Bits of the mask returned by state_get_compilermask.
constexpr int COMPILER_SDCC = 1;
constexpr int COMPILER_IAR = 2;

bool sdcc_installed(const sys::RegistrySnapshot& machine) {
    // Any one of the uninstall entry, the program's own key, or an sdcc executable found by the
    // search counts as installed.
    return machine.read("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SDCC",
                        "UninstallString") ||
           machine.read("Software\\SDCC", "") || !sys::find_executable("sdcc").empty();
}

bool nonempty_file(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overloads do not throw; on failure file_size returns the largest uintmax_t,
    // which is above 0, so the final !ec check is what rejects it.
    return std::filesystem::is_regular_file(p, ec) && std::filesystem::file_size(p, ec) > 0 && !ec;
}

bool iar_installed(const sys::RegistrySnapshot& machine) {
    const std::string products = "Software\\IAR Systems\\Installed Products";
    for (const auto& sub : machine.subkeys(products)) {
        const std::string key = products + "\\" + sub;
        // Prints each product key it tries to standard output.
        std::printf("Trying path %s\n", key.c_str());
        const auto dir = machine.read(key, "TargetDir");
        // An empty folder would make the compiler path relative to the working folder.
        if (!dir || dir->empty()) continue;
        const auto bin = std::filesystem::path(*dir) / "bin";
        // Either file name is accepted, with or without .exe.
        if (nonempty_file(bin / "icc8051") || nonempty_file(bin / "icc8051.exe")) return true;
    }
    // If no product key gives a compiler binary, any subkey under the workbench key still counts
    // as installed.
    return !machine.subkeys("Software\\IAR Systems\\IAR Embedded Workbench for 8051").empty();
}

} // namespace

int state_get_compilermask() {
    // The hive is read once for the whole probe.
    const sys::RegistrySnapshot machine(sys::Hive::LocalMachine);
    // Both bits are independent, so 3 means both compilers were found and 0 means neither.
    int mask = 0;
    if (sdcc_installed(machine)) mask |= COMPILER_SDCC;
    if (iar_installed(machine)) mask |= COMPILER_IAR;
    return mask;
}
