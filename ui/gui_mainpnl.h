#pragma once
// Main panel: transmit and receive modes, packet period and acknowledgement, the buttons that
// open the other panels and run the actions, the current displays and two warnings.

// The two firmware sub-projects; their folders, project files and builds carry these names.
const char* get_name_master(); // "MASTER"
const char* get_name_slave();  // "SLAVE"

// Panel set-up before a project is loaded: expert LED and acknowledgement off.
void InitMainPnl();

// Writes the mode part of the settings record back into the panel, then the dimming, labels
// and warnings that follow from it.
void mode_housekeeping_gui();
// Shows mode m (0, 1 or 2) as exactly one set box of its group; any other m changes nothing.
void gui_set_mainpnl_rxmode(int m);
void gui_set_mainpnl_txmode(int m);
void gui_mode_greyouts();
void set_buttonlabels_cd();
// The LPOSC calibration warning of the main and physical-layer panels: wake-on-radio with a
// reference between 33 and 47 MHz.
void lposccal_warning();
// RX average current (uA) for the receive mode.
void update_irx();

// Commit callbacks; each returns 0.
int packetgap_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int tx_periodic_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int tx_periodic_lpxosc_CB(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int tx_ondemand_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int rx_cont_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int wor_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int rxsync_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int ack_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int acknrretx_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int hwcfg_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int pincfg_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int phy_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int vcocalib_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int framing_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int expert_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int basictest_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int synctiming_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int calcregs_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int saveout_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int cdmaster_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int cdslave_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
// The LED cannot be lit by hand; switching it off discards every expert override.
int expertled_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

void register_gui_mainpnl_callbacks();
