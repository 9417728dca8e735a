/*
 * Builds the synchronous timing panel in three sections. The first holds the resynchronization
 * counts and time-outs, the second the low-power oscillator's frequency, precision and settling
 * time, and the third the RX margins with the radio XTAL prestart. Most inputs go to csync_CB. The
 * packet period, the oscillator pair and the two margins have their own callbacks: syncper_CB,
 * lposc_CB and rxmargin_CB.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Section keys for the layout entries. The variable names differ from the section titles, so
// margins keys the RX timing group.
const char* const resync = "Synchronization";
const char* const lpxosc = "LPXOSC";
const char* const margins = "RX timing";
} // namespace

// The defaults are the panel's set-up values; the two margins are computed and stay
// display-only until a double click unlocks them.
Panel uir_panels::synctiming_panel() {
    // Packet period, acquisition time-out and pause are range-checked times of up to 86400 s, one
    // day, and the two packet counts are integers from 0 to 255. The settling time has no min or
    // max of its own: with the firmware factor 1000, its 3 s default becomes 3000 ms, and a UInt16
    // field holds at most 65535 ms, or 65.535 s. The margins start at 0 with a range of 0 to 10000
    // ms. The oscillator frequency must lie between 1 kHz and 1 MHz, around its 32768 Hz default.
    return {
        UIR_PANEL(SYNCTIMING), .title = "Synchronuous Timing",
        .controls = {
            {UIR_CONTROL(SYNCTIMING_DECORATION)},
            {UIR_CONTROL(SYNCTIMING_PACKETPER), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "Packet period (send packet every)", .value = 1.0, .min = 0.0, .max = 86400.0,
             .range_check = true, .precision = 3, .unit = "s", .callback = "syncper_CB",
             .layout = {resync, 0, 0}},
            {UIR_CONTROL(SYNCTIMING_IACQTO), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "Synchronization time-out after power-up", .value = 180.0, .min = 0.0,
             .max = 86400.0, .range_check = true, .precision = 3, .unit = "s",
             .callback = "csync_CB", .layout = {resync, 1, 0}},
            {UIR_CONTROL(SYNCTIMING_REACQN), .kind = Kind::Numeric, .type = ValueType::Int,
             .label = "Re-synchronization after N lost packets", .value = 10, .min = 0, .max = 255,
             .firmware = {CType::UInt8, 1, 1}, .unit = "packets", .callback = "csync_CB",
             .layout = {resync, 2, 0}},
            {UIR_CONTROL(SYNCTIMING_REACQTO), .kind = Kind::Numeric, .type = ValueType::Int,
             .label = "Re-synchronization time-out", .value = 3, .min = 0, .max = 255,
             .range_check = true, .unit = "packet periods", .callback = "csync_CB",
             .layout = {resync, 3, 0}},
            {UIR_CONTROL(SYNCTIMING_REACQPAUSE), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "Re-synchronization pause\n(upon re-synchronization timeout)", .value = 600.0,
             .min = 0.0, .max = 86400.0, .range_check = true, .precision = 3, .unit = "s",
             .callback = "csync_CB", .layout = {resync, 4, 0}},
            {UIR_CONTROL(SYNCTIMING_LPOSCFREQ), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "LPXOSC frequency", .value = 32768.0, .min = 1000.0, .max = 1e6,
             .range_check = true, .precision = 1, .unit = "Hz", .callback = "lposc_CB",
             .layout = {lpxosc, 0, 0}},
            {UIR_CONTROL(SYNCTIMING_LPOSCPPM), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "LPXOSC precision", .value = 200.0, .min = 0.0, .max = 10000.0,
             .range_check = true, .precision = 1, .unit = "ppm", .callback = "lposc_CB",
             .layout = {lpxosc, 1, 0}},
            // The firmware holds the settling time in ms.
            {UIR_CONTROL(SYNCTIMING_PUDELAY), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "LPXOSC settling time (after power-up)", .value = 3.0,
             .firmware = {CType::UInt16, 1000}, .precision = 3, .unit = "s", .callback = "csync_CB",
             .layout = {lpxosc, 2, 0}},
            {UIR_CONTROL(SYNCTIMING_RXMARGIN), .kind = Kind::Numeric, .type = ValueType::Double,
             .label = "Minimum RX margin (double click to change)", .value = 0.0, .min = 0.0,
             .max = 10000.0, .range_check = true, .precision = 3, .unit = "ms", .indicator = true,
             .callback = "rxmargin_CB", .layout = {margins, 0, 0}},
            {UIR_CONTROL(SYNCTIMING_RXMARGINRESYNC), .kind = Kind::Numeric,
             .type = ValueType::Double, .label = "RX margin after re-synchronization", .value = 0.0,
             .min = 0.0, .max = 10000.0, .range_check = true, .precision = 3, .unit = "ms",
             .indicator = true, .callback = "rxmargin_CB", .layout = {margins, 1, 0}},
            {UIR_CONTROL(SYNCTIMING_RXTALPRESTART), .kind = Kind::Numeric,
             .type = ValueType::Double, .label = "Radio XTAL prestart time", .value = 1.5,
             .min = 0.0, .max = 1000.0, .range_check = true, .precision = 3, .unit = "ms",
             .callback = "csync_CB", .layout = {margins, 2, 0}},
            {UIR_CONTROL(SYNCTIMING_CLOSE), .kind = Kind::Button, .label = "Close",
             .callback = "QuitPnl", .layout = {"", 0, 0}},
        }};
}
