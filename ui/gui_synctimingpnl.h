#pragma once
// Synchronous timing panel.

// Set-up values of a new or opened project, with the times on whole LPXOSC ticks and the
// RX margins computed.
void InitSynctimingPnl();

// After a user action that rounded the synchronous times: when limited, tells the user once
// that a time was shortened to the longest the wake-up timer counts.
void report_sync_time_limit(bool limited);

int syncper_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int csync_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int lposc_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit: rounds the typed margin. Left double click: both margins become editable.
int rxmargin_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);

void register_gui_synctimingpnl_callbacks();
