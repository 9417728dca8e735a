#pragma once
// Settings held by controls of the main panel (mode fields, current displays, expert LED)
// and of the kit configuration panel. The controls are the only store; nothing is cached.

int gui_get_mainpnl_ack();       // 0 or 1
void gui_set_mainpnl_ack(int v); // any nonzero value sets the box
int gui_get_mainpnl_ack_nr_retx();
void gui_set_mainpnl_ack_nr_retx(int n);
double gui_get_mainpnl_packetper(); // s
// The longest packet period that the period control takes, s.
double gui_longest_mainpnl_packetper();
void gui_set_mainpnl_packetper_mainpnl(double s);

// Current displays: peak currents are shown in mA, average currents in uA.
void set_TX_I_mainpnl(double ma);
void set_TX_IA_mainpnl(double ma);
void set_RX_I_mainpnl(double ua);
void set_RX_IA_mainpnl(double ua);
void set_xpertled(int v);

// Kit types.
inline constexpr int KITTYPE_PLAIN = 0; // the development kit
inline constexpr int KITTYPE_MINI = 1;  // the G508 mini kit

int get_hwcfg_kittype(); // KITTYPE_*
void set_hwcfg_kittype(int v);
// The mini kit has no LCD: with KITTYPE_MINI every read clears the box and gives 0.
int get_hwcfg_use_lcd();
void set_hwcfg_use_lcd(int v);
int get_hwcfg_use_com0();
void set_hwcfg_use_com0(int v);
int get_hwcfg_use_dbglink();
void set_hwcfg_use_dbglink(int v);
int get_hwcfg_dbgmsg();
void set_hwcfg_dbgmsg(int v);
int get_hwcfg_mcusleep();
void set_hwcfg_mcusleep(int v);
// 0 SDCC, 1 IAR; 0 when the ring lists no compiler. A value not listed is ignored.
int get_hwcfg_compiler();
void set_hwcfg_compiler(int v);

// 1 when the mini kit is selected, else 0; two names with the same answer.
int hwcfg_is_minikit();
int hwcfg_is_g508();
