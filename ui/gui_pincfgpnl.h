#pragma once
// Pin configuration panel, and the loop-filter code check of the physical-layer panel.

// Set-up values of a new or opened project. On the mini kit its own ANTSEL and PWRAMP rings
// do not list code 1 and keep their codes.
void InitPincfgPnl();

// Adapts the panel to the kit: rings shown, boxes dimmed, pin numbers, board picture, the
// DAC controls and the warnings. On the mini kit DCLK and DATA are forced to function 1.
void pincfg_housekeeping_gui();

int refosc_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int vcocal_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int vco_config_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int lf_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cpincfg_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
// PHY_FLTTX and PHY_FLTRX: with the internal loop filter a code of 0 becomes 1.
int flt_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void register_gui_pincfgpnl_callbacks();
