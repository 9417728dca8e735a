/*
 * Builds the VCO calibration panel. A run section holds Start, Stop and a log, and a measurement
 * section holds a VTune graph under its title text. A ranges graph has a second y axis for VCO
 * current. A 0.5 s timer drives tickvcocal_CB.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Section keys; run and record double as their decorations' heading labels.
const char* const run = "Calibration run";
const char* const record = "Measurement";
const char* const summary = "Ranges and currents";
} // namespace

// Idle at load: Stop and Save & Close dimmed, the poll timer off until a launch.
Panel uir_panels::vcocal_panel() {
    // Start and Stop share row 0 of the run section, and the log sits in row 1 below them. This
    // panel closes through quitvcocal_CB rather than the QuitPnl that the other panels use. The
    // timer has no layout entry.
    return {
        UIR_PANEL(VCOCAL), .title = "QM7310 VCO Calibration",
        .controls = {
            {UIR_CONTROL(VCOCAL_DECORATION), .label = run, .layout = {run}},
            {UIR_CONTROL(VCOCAL_CLOSE), .kind = Kind::Button, .label = "Close",
             .callback = "quitvcocal_CB", .layout = {"", 0, 1}},
            {UIR_CONTROL(VCOCAL_DECORATION_2), .label = record, .layout = {record}},
            {UIR_CONTROL(VCOCAL_VTUNEGRAPH), .kind = Kind::Graph, .x_label = "VCOI [register]",
             .y_label = "VTune", .layout = {record, 1, 0}},
            {UIR_CONTROL(VCOCAL_RNGGRAPH), .kind = Kind::Graph, .x_label = "Frequency [MHz]",
             .y_label = "VCO Range", .y2_label = "VCO Current", .layout = {summary, 0, 0}},
            // A left click on a record line shows that record.
            {UIR_CONTROL(VCOCAL_LOG), .kind = Kind::TextBox, .type = ValueType::Text,
             .label = "Log", .indicator = true, .callback = "logvcocal_CB",
             .layout = {run, 1, 0, 3}},
            {UIR_CONTROL(VCOCAL_STOPCAL), .kind = Kind::Button, .label = "Stop", .dimmed = true,
             .callback = "stopvcocal_CB", .layout = {run, 0, 1}},
            {UIR_CONTROL(VCOCAL_SAVECLOSE), .kind = Kind::Button, .label = "Save & Close",
             .dimmed = true, .callback = "saveclosevcocal_CB", .layout = {"", 0, 0}},
            {UIR_CONTROL(VCOCAL_STARTCAL), .kind = Kind::Button, .label = "Start",
             .callback = "startvcocal_CB", .layout = {run, 0, 0}},
            {UIR_CONTROL(VCOCAL_TIMER), .kind = Kind::Timer, .callback = "tickvcocal_CB",
             .interval = 0.5, .enabled = false},
            {UIR_CONTROL(VCOCAL_VTUNEGRAPHTITLE), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "Frequency X MHz Range Y", .layout = {record, 0, 0}},
        }};
}
