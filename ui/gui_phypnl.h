#pragma once
// Physical-layer panel. Its controls are the store of the physical-layer settings
// (engine/settings_phy.h); only the AFC and IF values live in the settings record.

// Initial values before a project is created or opened.
void InitPhyPnl();
// Refresh after every change of a setting.
void phy_housekeeping_gui();

// Colours the inconsistent bandwidth, spacing, deviation and AFC controls red and shows the
// AFC warnings; never changes a setting.
void check_phy();
// Greying by the modulation, and VCO_I editable only when set by hand.
void gui_restrict_phy_panel();
// Greying by the receive mode, channel-state and LBT settings, framing mode and FEC.
void phy_greyout();
// Carrier of the topmost channel, red when the VCO cannot reach it.
void update_freqmaxchn();
// Receiver 3 dB bandwidth that the register-table entries give.
void display_rxbw();
// Crystal load capacitance (pF) of the XTALCAP code.
void compute_xtalcap_pf();
// refosc: 0 crystal, nonzero TCXO.
void xtalcap_hide_show(int refosc);
void set_ppm_name(int refosc);

// Extended mode: the further modulations, and no range checks on carrier, symbol rate and
// reference frequency.
void add_modulations();
void remove_limits();

void register_gui_phypnl_callbacks();

// Control callbacks: each acts on commit only and returns 0.
int freq_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int rfdiv_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int br_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int modulation_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int modh_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int halfdev_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int bw_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int chbw_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int fxtal_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int txpwr_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int manualvcoi_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int enc_manch_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int enc_scram_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int fec_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int maxafc_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int lbtbutton_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int manualfif_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int fif_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int nrchn_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// enc_inv_CB, enc_diff_CB, xtalcap_CB, cphy_CB, afsk_CB, lbt_CB, chnstate_CB: the edit itself
// is the setting; they only run the recompute chain.
int enc_inv_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int enc_diff_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int xtalcap_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int cphy_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int afsk_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int lbt_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int chnstate_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
