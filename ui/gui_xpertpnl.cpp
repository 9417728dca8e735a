/*
 * Keeps the expert table and the register table in step: row r shows entry xpertregs[r - 1] of
 * qm7310_regs, with its value in Default Value and its xpertvalue in Custom Value. A committed
 * Custom Value that passes the register check becomes an override. A double click on one of a
 * row's first three cells drops that override, and reset drops all of them. Each path refreshes
 * the LED and can move wlstate to Calculated. The table cells, not the register entries, decide a
 * row's colour.
 */
#include "ui/gui_xpertpnl.h"

#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/register_limits.h"
#include "engine/settings_mainpnl.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_framingpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cstring>
#include <string>
#include <vector>

// The extra entries 0x3000-0x3006 stand where the chip registers they replace would be.
const int xpertregs[] = {
    0x0010, 0x0011, 0x0012, 0x0038, 0x0039, 0x006E, 0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105,
    0x0106, 0x0107, 0x0108, 0x0109, 0x010A, 0x010B, 0x010C, 0x010D, 0x010E, 0x010F, 0x1110, 0x1111,
    0x1112, 0x1113, 0x2110, 0x2111, 0x2112, 0x2113, 0x0114, 0x0115, 0x0116, 0x0117, 0x0120, 0x0121,
    0x0122, 0x0123, 0x0124, 0x0125, 0x0126, 0x0127, 0x0128, 0x0129, 0x012A, 0x012B, 0x012C, 0x012D,
    0x012E, 0x012F, 0x0130, 0x0131, 0x0132, 0x0133, 0x0134, 0x0135, 0x0136, 0x0137, 0x0138, 0x0139,
    0x013A, 0x013B, 0x013C, 0x013D, 0x013E, 0x013F, 0x0150, 0x0151, 0x0152, 0x0153, 0x0154, 0x0155,
    0x0156, 0x0157, 0x0158, 0x0159, 0x015A, 0x015B, 0x015C, 0x015D, 0x015E, 0x015F, 0x0160, 0x0161,
    0x0162, 0x0163, 0x0164, 0x0165, 0x0166, 0x0167, 0x0168, 0x0169, 0x016A, 0x016B, 0x016C, 0x016D,
    0x016E, 0x016F, 0x0170, 0x0171, 0x0182, 0x0183, 0x0188, 0x0189, 0x0200, 0x0201, 0x0202, 0x0203,
    0x0210, 0x0211, 0x0212, 0x0213, 0x0214, 0x0215, 0x0216, 0x0218, 0x0219, 0x021C, 0x021D, 0x021E,
    0x0220, 0x0221, 0x0223, 0x0224, 0x0225, 0x0226, 0x3003, 0x3000, 0x0228, 0x3004, 0x3001, 0x022A,
    0x022B, 0x3006, 0x3005, 0x3002, 0x0233, 0x0300, 0x0301, 0x0310, 0x0312, 0x0313, 0x0314, 0x0315,
    0x0316, 0x0317, 0x0318, 0x0319, 0x0330, 0x0331, 0x0332, 0x0F10, 0x0F11, 0x0F1C, 0x0F35, 0x0F21,
    0x0F22, 0x0F23, 0x0F26, 0x0F34, 0x0F44, 0x0F5F, 0x1030, 0x2030, 0x1031, 0x2031, 0x1032, 0x2032,
    0x0180, 0x1F00, 0x2F00, 0x0F0D, 0x1F08, 0x2F08, 0x1F18, 0x2F18, 0x1184, 0x2184, 0,
};

namespace {

// Table columns count from 1, in the order the expert panel declares them; cell points are
// (column, row).
constexpr int kName = 1;
constexpr int kAddress = 2;
constexpr int kDefault = 3;
constexpr int kCustom = 4;

constexpr int kBuiltInMenuItem = -4;

// Scans to the 0 terminator on each call, so each is_row call costs one pass over the list.
int row_count() {
    int n = 0;
    while (xpertregs[n] != 0)
        ++n;
    return n;
}

bool is_row(int r) {
    return r >= 1 && r <= row_count();
}

// Rows count from 1; r must satisfy is_row.
qm7310_reg& entry_of_row(int r) {
    return qm7310_regs[xpertregs[r - 1]];
}

// name is a fixed array that may fill up without a terminator, hence strnlen. Bits 12 and up pick
// the set: 0x1110 gets _(TX), 0x2110 gets _(RX), and 0x3000 entries get no suffix.
std::string row_name(int index) {
    const qm7310_reg& e = qm7310_regs[index];
    std::string name(e.name, strnlen(e.name, sizeof e.name));
    const int set = index >> 12;
    if (set == 1) name += "_(TX)";
    if (set == 2) name += "_(RX)";
    return name;
}

// "0x%03X"
std::string row_address(int index) {
    // Entries from 0x3000 take their address from specialbase_get_physical_addr; the others keep
    // their low 12 bits, so 0x2110 shows 0x110.
    const int addr = index >= 0x3000 ? specialbase_get_physical_addr(index) : index & 0xFFF;
    char text[16];
    return {text, put_hex(text, static_cast<unsigned>(addr), 3)};
}

void set_cell(int r, int column, int v) {
    SetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(column, r), v);
}

void set_custom_color(int r, int color) {
    SetTableCellAttribute(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(kCustom, r), ATTR_TEXT_BGCOLOR,
                          color);
}

// The user edited row r's Custom Value: it becomes the row's override, unless the register or
// the firmware cannot hold it. A value refused leaves the cell showing the expert value, which
// is what the register gets.
void commit_custom_value(int r) {
    int typed = 0;
    qm7310_reg& e = entry_of_row(r);
    if (GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(kCustom, r), &typed) !=
        UIE_NONE) {
        // Not a number: nothing changes.
        set_cell(r, kCustom, e.xpertvalue);
        return;
    }
    const std::string beyond = expert_value_beyond_text(xpertregs[r - 1], typed);
    if (!beyond.empty()) {
        set_cell(r, kCustom, e.xpertvalue);
        MessagePopup("Error", beyond + "\nThe custom value has not been taken.");
        return;
    }
    // The colour reads the cells, which already hold the typed value, so it can run before the
    // entry changes.
    color_xpert_row(r);
    e.xpertvalue = static_cast<uint8_t>(typed);
    e.usexpertvalue = 1;
    update_expertled();
    check_pa_len();
    // Every accepted commit marks the output Calculated, even one equal to the previous override.
    set_wlstate(WlState::Calculated);
    housekeeping_gui();
}

// A double click on the Register, Address or Default Value cell removes the row's override.
void release_row(Point mouse) {
    Point cell{};
    GetTableCellFromPoint(ExpertPnlNum, EXPERT_XPERTTABLE, mouse, &cell);
    // Only the first three columns of an existing row count, so a double click on Custom Value
    // keeps the override.
    if (cell.x < kName || cell.x > kDefault || !is_row(cell.y)) return;
    const int r = cell.y;
    qm7310_reg& e = entry_of_row(r);
    // The old override is kept so that a saved state turns Calculated only when dropping the
    // override changes the register's value.
    const uint8_t old = e.xpertvalue;
    set_cell(r, kCustom, e.value);
    e.xpertvalue = e.value;
    e.usexpertvalue = 0;
    set_custom_color(r, VAL_WHITE);
    update_expertled();
    housekeeping_gui();
    if (wlstate == WlState::Saved && old != e.xpertvalue) set_wlstate(WlState::Calculated);
}

} // namespace

void init_xpert_table() {
    HideBuiltInCtrlMenuItem(ExpertPnlNum, EXPERT_XPERTTABLE, kBuiltInMenuItem);
    // Every row at once: one redraw of the table instead of one per row and cell.
    static_assert(kName == 1 && kAddress == 2 && kDefault == 3 && kCustom == 4);
    std::vector<TableCellValue> cells;
    // Four cells per row in row order, in the column order that the static_assert pins.
    cells.reserve(static_cast<std::size_t>(4 * row_count()));
    for (int i = 0; xpertregs[i] != 0; ++i) {
        const qm7310_reg& e = qm7310_regs[xpertregs[i]];
        cells.emplace_back(row_name(xpertregs[i]));
        cells.emplace_back(row_address(xpertregs[i]));
        cells.emplace_back(int{e.value});
        cells.emplace_back(int{e.xpertvalue});
    }
    SetTableContents(ExpertPnlNum, EXPERT_XPERTTABLE, 4, cells);
    // Colouring reads the cells just written, so it must follow SetTableContents.
    for (int r = 1; xpertregs[r - 1] != 0; ++r)
        if (entry_of_row(r).usexpertvalue) color_xpert_row(r);
    update_expertled();
}

void color_xpert_row(int r) {
    int custom = 0;
    int computed = 0;
    GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(kCustom, r), &custom);
    GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(kDefault, r), &computed);
    set_custom_color(r, custom == computed ? VAL_GREEN : VAL_YELLOW);
}

void forget_expert_settings() {
    for (int i = 0; xpertregs[i] != 0; ++i) {
        qm7310_reg& e = qm7310_regs[xpertregs[i]];
        e.usexpertvalue = 0;
        e.xpertvalue = e.value;
    }
    // Rebuilding the table also refreshes the LED.
    init_xpert_table();
    housekeeping_gui();
    if (wlstate == WlState::Saved) set_wlstate(WlState::Calculated);
}

// Stops at the first override found, and gives 0 when no listed entry has one.
int xpertsettings_active() {
    for (int i = 0; xpertregs[i] != 0; ++i)
        if (qm7310_regs[xpertregs[i]].usexpertvalue) return 1;
    return 0;
}

void update_expertled() {
    set_xpertled(xpertsettings_active());
}

int xpert_table_CB(int, int, int event, void*, int eventData1, int eventData2) {
    // A commit carries the row in eventData1 and the column in eventData2; only Custom Value
    // commits on existing rows are taken.
    if (event == EVENT_COMMIT && eventData2 == kCustom && is_row(eventData1))
        commit_custom_value(eventData1);
    else if (event == EVENT_LEFT_DOUBLE_CLICK)
        release_row(MakePoint(eventData2, eventData1));
    return 0;
}

int resetexpert_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    forget_expert_settings();
    set_xpertled(0);
    return 0;
}

void register_gui_xpertpnl_callbacks() {
    // The names must match the callback strings in the panel resources.
    RegisterCallback("xpert_table_CB", xpert_table_CB);
    RegisterCallback("resetexpert_CB", resetexpert_CB);
}
