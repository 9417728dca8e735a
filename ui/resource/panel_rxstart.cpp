/*
 * Builds the RX Startup panel, which shows each wake-up phase's duration, current and share of the
 * average current in a grid, with the overall average in a separate Total section. Four helpers
 * build the repeated numeric and text cells and fix their range, precision, unit and column. The
 * macros feed each helper a constant together with its stringized name. The Row enum picks the
 * grid row, so the table can stay in control id order while the cells still land in phase order.
 * Every numeric cell is display-only, and only Close names a callback.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Each of these is used both as a decoration's heading label and as its section key, so the
// heading text and the group it labels cannot drift apart.
const char* const phases = "Wake-up phases";
const char* const total = "Total";

// One row per wake-up phase: duration, its unit text (AGC and RSSI), current, share.
enum Row { xo_early, rx_boost, rx_settle, offset_acq, coarse_agc, agc, rssi, preamble1 };

// Durations in us, or in bit periods where the unit says so.
Control duration(int id, const char* constant, const char* label, const char* unit, Row row) {
    // Column 0 of the phase's row, from 0 to 1e9 with one decimal. Preamble 1 passes "bit", while
    // the AGC and RSSI rows pass an empty unit and take theirs from the separate text in column 1.
    return {.id = id,
            .constant = constant,
            .kind = Kind::Numeric,
            .type = ValueType::Double,
            .label = label,
            .min = 0.0,
            .max = 1e9,
            .precision = 1,
            .unit = unit,
            .indicator = true,
            .layout = {phases, row, 0}};
}

// The phase's current, uA.
Control current(int id, const char* constant, Row row, bool dimmed = false) {
    // Column 2. The false default lets a call leave out the flag, so only the RSSI row passes
    // starts_dimmed.
    return {.id = id,
            .constant = constant,
            .kind = Kind::Numeric,
            .type = ValueType::Double,
            .label = "Current",
            .min = 0.0,
            .max = 1e6,
            .precision = 1,
            .unit = "uA",
            .dimmed = dimmed,
            .indicator = true,
            .layout = {phases, row, 2}};
}

// The phase's share of the average current, uA.
Control share(int id, const char* constant, Row row, bool dimmed = false) {
    // Column 3, with three decimals against the single decimal of the phase's current and
    // duration.
    return {.id = id,
            .constant = constant,
            .kind = Kind::Numeric,
            .type = ValueType::Double,
            .label = "Average",
            .min = 0.0,
            .max = 1e6,
            .precision = 3,
            .unit = "uA",
            .dimmed = dimmed,
            .indicator = true,
            .layout = {phases, row, 3}};
}

// A column 1 text that starts as "us"; only the agc and rssi rows get one.
Control unit_text(int id, const char* constant, Row row) {
    return {.id = id,
            .constant = constant,
            .kind = Kind::TextMsg,
            .type = ValueType::Text,
            .text = "us",
            .layout = {phases, row, 1}};
}

// Names the trailing bool at the call sites, so CURRENT(..., rssi, starts_dimmed) reads as intent
// rather than a bare true.
constexpr bool starts_dimmed = true;

} // namespace

// Each macro stringizes its first argument for the constant field: DURATION(RXSTARTPNL_RXPA1,
// "Preamble 1", "bit", preamble1) becomes duration(RXSTARTPNL_RXPA1, "RXSTARTPNL_RXPA1", "Preamble
// 1", "bit", preamble1).
#define DURATION(c, ...) duration(c, #c, __VA_ARGS__)
#define CURRENT(c, ...) current(c, #c, __VA_ARGS__)
#define SHARE(c, ...) share(c, #c, __VA_ARGS__)
#define UNIT_TEXT(c, ...) unit_text(c, #c, __VA_ARGS__)

// A display of the wake-on-radio current model. With the default trigger (preamble, not RF
// energy) the RSSI phase does not count and starts dimmed.
Panel uir_panels::rxstart_panel() {
    // Entries follow control id order, which scatters a phase's four cells through the list, and
    // their Row argument places them: xo_early is row 0 and preamble1 is row 7, the bottom of the
    // grid. Only the RSSI share and current pass starts_dimmed; the RSSI duration is built without
    // a dimmed flag.
    return {UIR_PANEL(RXSTARTPNL), .title = "RX Startup",
            .controls = {
                {UIR_CONTROL(RXSTARTPNL_DECORATION), .label = phases, .layout = {phases}},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_2), .label = total, .layout = {total}},
                {UIR_CONTROL(RXSTARTPNL_RXIA), .kind = Kind::Numeric, .type = ValueType::Double,
                 .label = "Average RX current", .min = 0.0, .max = 1e6, .precision = 3,
                 .unit = "uA", .indicator = true, .layout = {total, 0, 0}},
                SHARE(RXSTARTPNL_RXPA1IA, preamble1),
                CURRENT(RXSTARTPNL_RXPA1I, preamble1),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_3)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_4)},
                DURATION(RXSTARTPNL_RXPA1, "Preamble 1", "bit", preamble1),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_5)},
                SHARE(RXSTARTPNL_RXRSSIIA, rssi, starts_dimmed),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_6)},
                CURRENT(RXSTARTPNL_RXRSSII, rssi, starts_dimmed),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_7)},
                DURATION(RXSTARTPNL_RXRSSI, "RSSI", "", rssi),
                SHARE(RXSTARTPNL_RXAGCIA, agc),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_8)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_9)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_10)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_11)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_12)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_13)},
                CURRENT(RXSTARTPNL_RXAGCI, agc),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_14)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_15)},
                SHARE(RXSTARTPNL_RXCOARSEAGCIA, coarse_agc),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_16)},
                DURATION(RXSTARTPNL_RXAGC, "AGC", "", agc),
                SHARE(RXSTARTPNL_RXOFFSACQIA, offset_acq),
                UNIT_TEXT(RXSTARTPNL_TAGCUNIT, agc),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_17)},
                SHARE(RXSTARTPNL_RXSETTLEIA, rx_settle),
                UNIT_TEXT(RXSTARTPNL_TRSSIUNIT, rssi),
                CURRENT(RXSTARTPNL_RXCOARSEAGCI, coarse_agc),
                SHARE(RXSTARTPNL_XOEARLYIA, xo_early),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_18)},
                SHARE(RXSTARTPNL_RXBOOSTIA, rx_boost),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_19)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_20)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_21)},
                CURRENT(RXSTARTPNL_RXOFFSACQI, offset_acq),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_22)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_23)},
                CURRENT(RXSTARTPNL_RXSETTLEI, rx_settle),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_24)},
                DURATION(RXSTARTPNL_RXCOARSEAGC, "Coarse AGC", "us", coarse_agc),
                CURRENT(RXSTARTPNL_XOEARLYI, xo_early),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_25)},
                CURRENT(RXSTARTPNL_RXBOOSTI, rx_boost),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_26)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_27)},
                {UIR_CONTROL(RXSTARTPNL_DECORATION_28)},
                DURATION(RXSTARTPNL_RXOFFSACQ, "Offset acquisition", "us", offset_acq),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_29)},
                DURATION(RXSTARTPNL_RXSETTLE, "RX settling", "us", rx_settle),
                DURATION(RXSTARTPNL_XOEARLY, "XTAL early wake-up", "us", xo_early),
                {UIR_CONTROL(RXSTARTPNL_DECORATION_30)},
                DURATION(RXSTARTPNL_RXBOOST, "RX boost", "us", rx_boost),
                {UIR_CONTROL(RXSTARTPNL_CLOSE), .kind = Kind::Button, .label = "Close",
                 .callback = "QuitPnl", .layout = {"", 0, 0}},
            }};
}
