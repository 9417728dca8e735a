/*
 * Builds the wake-on-radio panel with four parts: the wake-up period, the trigger choice with its
 * two RSSI thresholds and explanatory texts, the RSSI settling time, and five display-only current
 * shares ending in the total. The thresholds and the enable checkbox all report to rxstartup_CB,
 * while the period, the settling time and its manual checkbox have their own callbacks. The
 * default visibility matches the checkbox being off: the disabled-mode text shows and the
 * enabled-mode text is hidden.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Section keys that the decorations also use as heading labels. Here current is a section name,
// unrelated to the RX startup panel's current() helper, since each file's unnamed namespace is its
// own.
const char* const wakeup = "Wake-up";
const char* const trigger = "Trigger";
const char* const settling = "RSSI settling time";
const char* const current = "Average current";

// A share of the average receive current, uA.
Control share(int id, const char* constant, const char* label, int row) {
    // Column 0 of the average current section, display-only with three decimals; the rows run from
    // 0 to 4, with the total last.
    return {.id = id,
            .constant = constant,
            .kind = Kind::Numeric,
            .type = ValueType::Double,
            .label = label,
            .min = 0.0,
            .max = 1e6,
            .precision = 3,
            .unit = "uA",
            .indicator = true,
            .layout = {current, row, 0}};
}

} // namespace

// Stringizes the constant for the constant field, so SHARE(WORPNL_IAOFF, "Power down", 0) becomes
// share(WORPNL_IAOFF, "WORPNL_IAOFF", "Power down", 0).
#define SHARE(c, ...) share(c, #c, __VA_ARGS__)

// The defaults wake on a preamble (no RSSI threshold), so the threshold and settling-time
// controls start dimmed; the housekeeping rewrites every value from the settings.
Panel uir_panels::wor_panel() {
    // Trigger rows run from the enable checkbox at 0, through the two texts at 1 and 2, the
    // absolute threshold at 3 and the relative one at 4, to the hidden AFC warning at 5. The
    // settling time defaults to 3, matching the 3 bit in its hint, within 0 to 3968; it, its unit,
    // its hint and the manual checkbox all start dimmed. For the period, the 1000 ms default times
    // 0.64 gives 640 ticks, and the 65535 ms maximum gives 41942.4. Both red warnings use 0xFF0000
    // from panels.h and start hidden.
    return {
        UIR_PANEL(WORPNL), .title = "Wake on Radio",
        .controls = {
            {UIR_CONTROL(WORPNL_DECORATION), .label = wakeup, .layout = {wakeup}},
            {UIR_CONTROL(WORPNL_DECORATION_2), .label = trigger, .layout = {trigger}},
            SHARE(WORPNL_IAOFF, "Power down", 0),
            SHARE(WORPNL_IAXTAL, "XTAL oscillator", 1),
            SHARE(WORPNL_IASYNTH, "Synthesizer", 2),
            SHARE(WORPNL_IARXON, "Receiver on", 3),
            SHARE(WORPNL_RXIA, "Total average current", 4),
            {UIR_CONTROL(WORPNL_RSSHITHRMSG1), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "RSSI threshold enabled: The RX periodically wakes up and measures "
                     "RSSI.\nIf (RSSI > absolute threshold) && (RSSI >= (background RSSI + "
                     "relative threshold) )\nthe RX searches for the preamble pattern. Otherwise "
                     "it goes straight back to sleep.\nThis mode has lower current consumption "
                     "but slightly reduced sensitivity.",
             .hidden = true, .layout = {trigger, 1, 0, 2}},
            {UIR_CONTROL(WORPNL_RSSHITHRMSG0), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "RSSI threshold disabled: The RX periodically wakes up and searches for the "
                     "preamble pattern",
             .layout = {trigger, 2, 0, 2}},
            {UIR_CONTROL(WORPNL_DECORATION_3), .label = settling, .layout = {settling}},
            {UIR_CONTROL(WORPNL_DECORATION_4), .label = current, .layout = {current}},
            {UIR_CONTROL(WORPNL_DECORATION_5)},
            {UIR_CONTROL(WORPNL_TXTRSSIBIT), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "Default is 3 bit. Try 2 bit for bitrates < 2kbps or with increased RX "
                     "bandwidth.",
             .dimmed = true, .layout = {settling, 2, 0, 2}},
            {UIR_CONTROL(WORPNL_DECORATION_6)},
            {UIR_CONTROL(WORPNL_TXTTRSSIOFF), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "unreasonable value!", .hidden = true, .layout = {settling, 3, 0, 2},
             .text_color = red},
            {UIR_CONTROL(WORPNL_DECORATION_7)},
            {UIR_CONTROL(WORPNL_TXTTRSSIUNIT), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "bit", .dimmed = true, .layout = {settling, 1, 1}},
            {UIR_CONTROL(WORPNL_DECORATION_8)},
            {UIR_CONTROL(WORPNL_TRSSI), .kind = Kind::Numeric, .type = ValueType::Int,
             .label = "RSSI settling time", .value = 3, .min = 0, .max = 3968, .dimmed = true,
             .callback = "trssi_CB", .layout = {settling, 1, 0}},
            // The two thresholds are signed bytes; the accessors read the low byte.
            {UIR_CONTROL(WORPNL_BGNDRSSITHR_DB), .kind = Kind::Numeric, .type = ValueType::SChar,
             .label = "Relative threshold", .value = 6, .min = -128, .max = 127, .unit = "dB",
             .dimmed = true, .callback = "rxstartup_CB", .layout = {trigger, 4, 0}},
            {UIR_CONTROL(WORPNL_DECORATION_9)},
            {UIR_CONTROL(WORPNL_RSSIABSTHR_DB), .kind = Kind::Numeric, .type = ValueType::SChar,
             .label = "Absolute threshold", .value = -96, .min = -128, .max = 127, .unit = "dBm",
             .dimmed = true, .callback = "rxstartup_CB", .layout = {trigger, 3, 0}},
            {UIR_CONTROL(WORPNL_DECORATION_10)},
            {UIR_CONTROL(WORPNL_DECORATION_11)},
            {UIR_CONTROL(WORPNL_DECORATION_12)},
            {UIR_CONTROL(WORPNL_DECORATION_13)},
            {UIR_CONTROL(WORPNL_ADJUSTTRSSI), .kind = Kind::CheckBox, .type = ValueType::Int,
             .label = "manually adjust RSSI settling time (value is stored in Expert Settings)",
             .value = 0, .dimmed = true, .callback = "adjust_trssi_CB",
             .layout = {settling, 0, 0, 2}},
            {UIR_CONTROL(WORPNL_COMPBGNDRSSI), .kind = Kind::CheckBox, .type = ValueType::Int,
             .label = "Enable RSSI threshold", .value = 0, .callback = "rxstartup_CB",
             .layout = {trigger, 0, 0, 2}},
            // The period divides the current model, and the firmware counts it in whole ticks of
            // its 640 Hz oscillator: 2 ms is the shortest whole ms that is at least one tick.
            {UIR_CONTROL(WORPNL_WORPER), .kind = Kind::Numeric, .type = ValueType::Int,
             .label = "Wake-up period", .value = 1000, .min = 2, .max = 65535,
             .firmware = {CType::UInt16, 0.64}, .callback = "worper_CB", .layout = {wakeup, 0, 0}},
            {UIR_CONTROL(WORPNL_DECORATION_14)},
            {UIR_CONTROL(WORPNL_AFC_MSG2), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "RXBW may cover less than half of the spectrum.\nIncrease BW or use a more "
                     "precise XTAL / TCXO",
             .hidden = true, .layout = {trigger, 5, 0, 2}, .text_color = red},
            // The unit beside the period; a double click on it opens the RX start-up panel.
            {UIR_CONTROL(WORPNL_TEXTMSG_3), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "ms", .callback = "maybe_show_rxstartup_CB", .layout = {wakeup, 0, 1}},
            {UIR_CONTROL(WORPNL_CLOSE), .kind = Kind::Button, .label = "Close",
             .callback = "QuitPnl", .layout = {"", 0, 0}},
        }};
}
