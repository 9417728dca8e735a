/*
 * Reads and writes settings that live in controls of the main panel and the kit configuration
 * panel, each call going straight to GetCtrlVal or SetCtrlVal on MainPnlNum or HwcfgPnlNum. Reads
 * start from zero, so a failed read yields 0. The acknowledgement box setter stores 1 for any
 * nonzero value, and the current displays convert units on the way in. The kit type read also
 * steers the LCD read and the mini-kit test.
 */
#include "engine/settings_mainpnl.h"

#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <limits>

namespace {

// Starting from 0 means a read that fails reports 0.
int main_int(int control) {
    int v = 0;
    GetCtrlVal(MainPnlNum, control, &v);
    return v;
}

int hwcfg_int(int control) {
    int v = 0;
    GetCtrlVal(HwcfgPnlNum, control, &v);
    return v;
}

void set_hwcfg_int(int control, int v) {
    SetCtrlVal(HwcfgPnlNum, control, v);
}

} // namespace

int gui_get_mainpnl_ack() {
    return main_int(MAINPNL_ACK) != 0;
}

void gui_set_mainpnl_ack(int v) {
    SetCtrlVal(MainPnlNum, MAINPNL_ACK, v != 0 ? 1 : 0);
}

int gui_get_mainpnl_ack_nr_retx() {
    return main_int(MAINPNL_ACKNRRETX);
}

void gui_set_mainpnl_ack_nr_retx(int n) {
    SetCtrlVal(MainPnlNum, MAINPNL_ACKNRRETX, n);
}

double gui_get_mainpnl_packetper() {
    double s = 0.0;
    GetCtrlVal(MainPnlNum, MAINPNL_PACKETGAP, &s);
    return s;
}

// Infinity is held at the control's upper limit, so the result is the largest period the control
// accepts, in s.
double gui_longest_mainpnl_packetper() {
    return ui::held_in_range(MainPnlNum, MAINPNL_PACKETGAP,
                             std::numeric_limits<double>::infinity());
}

void gui_set_mainpnl_packetper_mainpnl(double s) {
    SetCtrlVal(MainPnlNum, MAINPNL_PACKETGAP, s);
}

void set_TX_I_mainpnl(double ma) {
    SetCtrlVal(MainPnlNum, MAINPNL_TXI, ma);
}

void set_TX_IA_mainpnl(double ma) {
    // The display is in uA: 0.012 mA becomes 12.
    SetCtrlVal(MainPnlNum, MAINPNL_TXIA, ma * 1000.0);
}

void set_RX_I_mainpnl(double ua) {
    // The display is in mA: 25000 uA becomes 25.
    SetCtrlVal(MainPnlNum, MAINPNL_RXI, ua / 1000.0);
}

void set_RX_IA_mainpnl(double ua) {
    SetCtrlVal(MainPnlNum, MAINPNL_RXIA, ua);
}

void set_xpertled(int v) {
    SetCtrlVal(MainPnlNum, MAINPNL_EXPERTLED, v);
}

int get_hwcfg_kittype() {
    return hwcfg_int(HWCFG_KITTYPE);
}

void set_hwcfg_kittype(int v) {
    set_hwcfg_int(HWCFG_KITTYPE, v);
}

int get_hwcfg_use_lcd() {
    // A state file may bring the box set together with the mini kit; the read corrects it.
    if (get_hwcfg_kittype() == KITTYPE_MINI) {
        set_hwcfg_int(HWCFG_USELCD, 0);
        return 0;
    }
    return hwcfg_int(HWCFG_USELCD);
}

void set_hwcfg_use_lcd(int v) {
    set_hwcfg_int(HWCFG_USELCD, v);
}

int get_hwcfg_use_com0() {
    return hwcfg_int(HWCFG_USECOM0);
}

void set_hwcfg_use_com0(int v) {
    set_hwcfg_int(HWCFG_USECOM0, v);
}

int get_hwcfg_use_dbglink() {
    return hwcfg_int(HWCFG_USEDBGLINK);
}

void set_hwcfg_use_dbglink(int v) {
    set_hwcfg_int(HWCFG_USEDBGLINK, v);
}

int get_hwcfg_dbgmsg() {
    return hwcfg_int(HWCFG_DBGMSG);
}

void set_hwcfg_dbgmsg(int v) {
    set_hwcfg_int(HWCFG_DBGMSG, v);
}

int get_hwcfg_mcusleep() {
    return hwcfg_int(HWCFG_MCUSLEEP);
}

void set_hwcfg_mcusleep(int v) {
    set_hwcfg_int(HWCFG_MCUSLEEP, v);
}

int get_hwcfg_compiler() {
    // An empty ring leaves v untouched: SDCC.
    return hwcfg_int(HWCFG_COMPILER);
}

void set_hwcfg_compiler(int v) {
    set_hwcfg_int(HWCFG_COMPILER, v);
}

// Compares with KITTYPE_MINI, so any other kit type, including one not listed, gives 0.
int hwcfg_is_minikit() {
    return get_hwcfg_kittype() == KITTYPE_MINI;
}

int hwcfg_is_g508() {
    return hwcfg_is_minikit();
}
