/*
 * Describes the Basic and Regulatory Tests panel as data: a Transmitter Tests box, a BER Tests
 * box, and the unnamed group with Edit TESTS and CLOSE. Each control's place in the grid comes
 * from its layout entry, not from its position in the list.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Each title serves twice, as its decoration's frame label and as the group key in layouts, so a
// control joins a box only when its layout names exactly this string.
const char* const tx_tests = "Transmitter Tests";
const char* const ber_tests = "BER Tests";
} // namespace

// The test buttons start dimmed: they are used only once the output is saved (WlState::Saved).
Panel uir_panels::basictests_panel() {
    // Transmitter Tests fills column 0, rows 0 to 4: CW, Pattern, Random, 1010, then the TX
    // Pattern field. TX Pattern is a range-checked hex field over the full unsigned 32-bit range.
    // BER Tests puts the TX and RX buttons for PN9, PN15 and PN17 in columns 0 and 1 of rows 0 to
    // 2. Row 3 holds RX 1010 and the DATA pin output, and row 4 holds BER digits, 1 to 9 and
    // starting at 4. Edit TESTS and CLOSE are the only buttons not dimmed.
    return {
        UIR_PANEL(BASICTESTS), .title = "Basic and RegulatoryTests",
        .controls = {
            {UIR_CONTROL(BASICTESTS_DECORATION)},
            {UIR_CONTROL(BASICTESTS_SETRND), .kind = Kind::Button, .label = "Transmit Random",
             .dimmed = true, .callback = "set_rnd_CB", .layout = {tx_tests, 2, 0}},
            {UIR_CONTROL(BASICTESTS_CLOSE), .kind = Kind::Button, .label = "CLOSE",
             .callback = "QuitPnl", .layout = {"", 0, 1}},
            {UIR_CONTROL(BASICTESTS_SETPAT), .kind = Kind::Button, .label = "Transmit Pattern",
             .dimmed = true, .callback = "set_pattern_CB", .layout = {tx_tests, 1, 0}},
            {UIR_CONTROL(BASICTESTS_DECORATION_2), .label = tx_tests, .layout = {tx_tests}},
            {UIR_CONTROL(BASICTESTS_SETCW), .kind = Kind::Button, .label = "Transmit CW",
             .dimmed = true, .callback = "set_cw_CB", .layout = {tx_tests, 0, 0}},
            {UIR_CONTROL(BASICTESTS_DECORATION_3), .label = ber_tests, .layout = {ber_tests}},
            {UIR_CONTROL(BASICTESTS_EDITTESTS), .kind = Kind::Button, .label = "Edit TESTS",
             .callback = "edittests_CB", .layout = {"", 0, 0}},
            {UIR_CONTROL(BASICTESTS_SETTXPN17), .kind = Kind::Button, .label = "TX PN17",
             .dimmed = true, .callback = "set_txpn17_CB", .layout = {ber_tests, 2, 0}},
            {UIR_CONTROL(BASICTESTS_SETRXPN17), .kind = Kind::Button, .label = "RX PN17",
             .dimmed = true, .callback = "set_rxpn17_CB", .layout = {ber_tests, 2, 1}},
            {UIR_CONTROL(BASICTESTS_SETTXPN15), .kind = Kind::Button, .label = "TX PN15",
             .dimmed = true, .callback = "set_txpn15_CB", .layout = {ber_tests, 1, 0}},
            {UIR_CONTROL(BASICTESTS_SETRXPN15), .kind = Kind::Button, .label = "RX PN15",
             .dimmed = true, .callback = "set_rxpn15_CB", .layout = {ber_tests, 1, 1}},
            {UIR_CONTROL(BASICTESTS_SETTXPN9), .kind = Kind::Button, .label = "TX PN9",
             .dimmed = true, .callback = "set_txpn9_CB", .layout = {ber_tests, 0, 0}},
            {UIR_CONTROL(BASICTESTS_SETRXPN9), .kind = Kind::Button, .label = "RX PN9",
             .dimmed = true, .callback = "set_rxpn9_CB", .layout = {ber_tests, 0, 1}},
            {UIR_CONTROL(BASICTESTS_SETTX1010), .kind = Kind::Button, .label = "TX 1010",
             .dimmed = true, .callback = "set_tx1010_CB", .layout = {tx_tests, 3, 0}},
            {UIR_CONTROL(BASICTESTS_SETRX1010_2), .kind = Kind::Button,
             .label = "Output RX via DATA pin", .dimmed = true, .callback = "set_rxpin_CB",
             .layout = {ber_tests, 3, 1}},
            {UIR_CONTROL(BASICTESTS_SETRX1010), .kind = Kind::Button, .label = "RX 1010",
             .dimmed = true, .callback = "set_rx1010_CB", .layout = {ber_tests, 3, 0}},
            {UIR_CONTROL(BASICTESTS_BERDIGITS), .kind = Kind::Numeric, .type = ValueType::Int,
             .label = "BER digits", .value = 4, .min = 1, .max = 9, .layout = {ber_tests, 4, 0}},
            {UIR_CONTROL(BASICTESTS_TXPATTERN), .kind = Kind::Numeric, .type = ValueType::UInt,
             .label = "TX Pattern", .value = 0x55555555, .min = 0, .max = 0xFFFFFFFF,
             .range_check = true, .format = Format::Hex, .layout = {tx_tests, 4, 0}},
        }};
}
