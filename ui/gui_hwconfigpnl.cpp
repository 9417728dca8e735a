/*
 * Kit configuration panel callbacks: the kit, output and compiler controls themselves hold the
 * settings, so most callbacks only enforce cross-rules between controls and then call modified().
 * Choosing the mini kit forces its pin functions, switches the LCD off and dims the LCD box.
 * Choosing the plain kit turns the LCD on and UART0 off. The housekeeping rebuilds the compiler
 * ring from the compiler mask before selecting the state's compiler in it.
 */
#include "ui/gui_hwconfigpnl.h"

#include "engine/settings_mainpnl.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

namespace {

// Pin functions "Output TCXO Enable": the mini kit's radio clock comes from a TCXO.
constexpr int MINIKIT_PWRAMP = 7;
constexpr int MINIKIT_ANTSEL = 4;

// Item values of the compiler ring, passed on unchanged to state_set_compiler.
constexpr int COMPILER_SDCC = 0;
constexpr int COMPILER_IAR = 1;
// Bits of state_get_compilermask that add an SDCC or IAR entry to the ring.
constexpr int MASK_SDCC = 1;
constexpr int MASK_IAR = 2;

void set_lcd_dimmed(int dimmed) {
    SetCtrlAttribute(HwcfgPnlNum, HWCFG_USELCD, ATTR_DIMMED, dimmed);
}

} // namespace

void hwcfg_housekeeping_gui() {
    set_lcd_dimmed(get_hwcfg_kittype() == KITTYPE_MINI);

    // Empties the ring first, so repeated refreshes never duplicate entries.
    DeleteListItem(HwcfgPnlNum, HWCFG_COMPILER, 0, -1);
    const int mask = state_get_compilermask();
    if (mask & MASK_SDCC) InsertListItem(HwcfgPnlNum, HWCFG_COMPILER, -1, "SDCC", COMPILER_SDCC);
    if (mask & MASK_IAR) InsertListItem(HwcfgPnlNum, HWCFG_COMPILER, -1, "IAR", COMPILER_IAR);
    // Mask 1 (SDCC only) hides and dims the ring; mask 3 lists both entries and shows it.
    const int choice = mask >= MASK_IAR;
    SetCtrlAttribute(HwcfgPnlNum, HWCFG_COMPILER, ATTR_VISIBLE, choice);
    SetCtrlAttribute(HwcfgPnlNum, HWCFG_COMPILER, ATTR_DIMMED, !choice);

    // Selected only after the items exist, so the value can match an entry.
    set_hwcfg_compiler(state_get_compiler());
}

int kittype_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Undimmed first, so leaving the mini kit gives the LCD box back; only the mini branch dims it
    // again.
    set_lcd_dimmed(0);
    const int kit = get_hwcfg_kittype();
    if (kit == KITTYPE_MINI) {
        set_pwramp(MINIKIT_PWRAMP);
        set_antsel(MINIKIT_ANTSEL);
        set_hwcfg_use_lcd(0);
        set_lcd_dimmed(1);
    } else if (kit == KITTYPE_PLAIN) {
        set_hwcfg_use_lcd(1);
        // Turning UART0 off keeps the LCD and UART0 outputs from being on together.
        set_hwcfg_use_com0(0);
    }
    modified();
    return 0;
}

int lcd_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (get_hwcfg_use_lcd()) set_hwcfg_use_com0(0);
    modified();
    return 0;
}

int com0_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (get_hwcfg_use_com0()) set_hwcfg_use_lcd(0);
    modified();
    return 0;
}

// The control keeps its own value, so only the modified mark is needed.
int hw_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) modified();
    return 0;
}

int compiler_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The chosen compiler also goes into the state, which the housekeeping reads back into the
    // ring.
    state_set_compiler(get_hwcfg_compiler());
    modified();
    return 0;
}

void register_gui_hwconfigpnl_callbacks() {
    RegisterCallback("kittype_CB", kittype_CB);
    RegisterCallback("lcd_CB", lcd_CB);
    RegisterCallback("com0_CB", com0_CB);
    RegisterCallback("hw_CB", hw_CB);
    RegisterCallback("compiler_CB", compiler_CB);
}
