#pragma once
// Wake-on-radio and RX start-up panels.

// Refreshes the wake-on-radio panel from the settings and the register table.
void wor_housekeeping_gui();
// Dims the thresholds and switches the trigger texts; hides the panel outside wake-on-radio.
void gui_restrict_wor_panel();
// The wake-on-radio average-current model (uA) on both panels and the main panel.
void rxstartup_housekeeping_gui();
void gui_restrict_rxstartup_panel();

// The hand-set RSSI settling time as the expert override of register entry 0x228.
void tmgrssi_to_xprtpnl();
void release_tmgrssi_xprt();

int worper_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int rxstartup_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int trssi_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int adjust_trssi_CB(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int maybe_show_rxstartup_CB(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int WOR_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void register_gui_rxstartuppnl_callbacks();
