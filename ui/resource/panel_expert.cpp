/*
 * Lays out the Expert Settings panel: the register table in the Registers group, with Reset
 * Changes and Close side by side in the unnamed group. The four columns follow the order of
 * gui_xpertpnl.cpp's column constants, and the callback names are the ones it registers.
 */
#include "ui/resource/panels.h"

using namespace uir;

// Only the Custom Value column is edited; the table is rebuilt from the register table.
Panel uir_panels::expert_panel() {
    return {UIR_PANEL(EXPERT), .title = "Expert Settings",
            .controls = {
                {UIR_CONTROL(EXPERT_DECORATION)},
                {UIR_CONTROL(EXPERT_XPERTTABLE), .kind = Kind::Table, .callback = "xpert_table_CB",
                 .columns = {"Register", "Address", "Default Value", "Custom Value"},
                 .column_editable = {false, false, false, true}, .layout = {"Registers", 0, 0, 2}},
                {UIR_CONTROL(EXPERT_CLOSE), .kind = Kind::Button, .label = "Close",
                 .callback = "QuitPnl", .layout = {"", 0, 1}},
                {UIR_CONTROL(EXPERT_RESETEXPERT), .kind = Kind::Button, .label = "Reset Changes",
                 .callback = "resetexpert_CB", .layout = {"", 0, 0}},
            }};
}
