/*
 * Builds the kit configuration panel as one table: a kit section with the kit type and compiler
 * rings, a firmware section with five output and power checkboxes, and a Close button outside any
 * section. Each entry gives its control constant, kind, default value and the name of the callback
 * that handles it.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Section keys for the layout entries, so every control in the kit or firmware group points at the
// same string.
const char* const kit = "Kit";
const char* const firmware = "Firmware options";
} // namespace

// The box defaults are those a state file without kit settings leaves; the compiler ring is
// rebuilt from the compilers found and shown only when there is a choice.
Panel uir_panels::hwcfg_panel() {
    // The debug link, extra messages and MCU sleep checkboxes share hw_CB, while LCD, UART0, kit
    // type and compiler each name their own callback. A ring's value is the number paired with an
    // item, so the default 0 selects the first kit and SDCC. Entries follow control id order, so a
    // new control goes at its id's place, not beside its section.
    return {UIR_PANEL(HWCFG), .title = "Kit Configuration",
            .controls = {
                {UIR_CONTROL(HWCFG_DECORATION)},
                {UIR_CONTROL(HWCFG_KITTYPE), .kind = Kind::Ring, .type = ValueType::Int,
                 .label = "Kit Type", .value = 0,
                 .items = {{"TBK-2 / QM2196G500 + QM7310", 0}, {"G508-MINI-TBK / QM2196G508", 1}},
                 .callback = "kittype_CB", .layout = {kit, 0, 0}},
                {UIR_CONTROL(HWCFG_USELCD), .kind = Kind::CheckBox, .type = ValueType::Int,
                 .label = "Output on LCD display", .value = 1, .callback = "lcd_CB",
                 .layout = {firmware, 0, 0}},
                {UIR_CONTROL(HWCFG_USECOM0), .kind = Kind::CheckBox, .type = ValueType::Int,
                 .label = "Output via UART0 ", .value = 0, .callback = "com0_CB",
                 .layout = {firmware, 1, 0}},
                {UIR_CONTROL(HWCFG_USEDBGLINK), .kind = Kind::CheckBox, .type = ValueType::Int,
                 .label = "Output on debug link", .value = 1, .callback = "hw_CB",
                 .layout = {firmware, 2, 0}},
                {UIR_CONTROL(HWCFG_DBGMSG), .kind = Kind::CheckBox, .type = ValueType::Int,
                 .label = "Extra debug messages on debug link", .value = 0, .callback = "hw_CB",
                 .layout = {firmware, 3, 0}},
                {UIR_CONTROL(HWCFG_MCUSLEEP), .kind = Kind::CheckBox, .type = ValueType::Int,
                 .label = "Use MCU sleep instead of Stdby", .value = 1, .callback = "hw_CB",
                 .layout = {firmware, 4, 0}},
                {UIR_CONTROL(HWCFG_COMPILER), .kind = Kind::Ring, .type = ValueType::Int,
                 .label = "Compiler", .value = 0, .items = {{"SDCC", 0}, {"IAR", 1}},
                 .hidden = true, .dimmed = true, .callback = "compiler_CB", .layout = {kit, 1, 0}},
                {UIR_CONTROL(HWCFG_CLOSE), .kind = Kind::Button, .label = "Close",
                 .callback = "QuitPnl", .layout = {"", 0, 0}},
            }};
}
