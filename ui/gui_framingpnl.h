#pragma once
// Framing panel: a view of the framing part of the settings record. Each callback copies its
// controls into the record and runs the rules; the refresh writes the record back into the
// controls and then runs the panel's checks and greying. Checks never refuse input: they
// colour controls red or black, show or hide warning texts and fill indicators.

// Callbacks (commit, except txt_pa_CB: left click).
int framingmode_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int prea_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int syncword_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int mac_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int len_en_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int lenpos_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int addr_en_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int addrpos_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int addrlen_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int addrn_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int addrmask_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int tx_senderaddr_CB(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int senderaddrpos_CB(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int ackcounterpos_CB(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int crc_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int msbfirst_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int sfdcallback_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int pktacc_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int msg_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int counter_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int show_binary_sync_CB(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int txt_pa_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);

// The panel refresh: every framing field into its control, then the checks and greying.
void framing_housekeeping_gui();

// Greying of the refresh. "Compatibility mode": is_compat_framingmode.
void preamble_greyout();
void framingmode_greyout();
void crc_greyout();
void address_greying();
void len_greying(); // the length position also dimmed where is_lenpos_fixed holds
void greyout_wakeup_preamble();
void greyout_ackcounterpos();
void gui_adjust_addr_field_len(); // address, slave and mask bytes 0 .. addrlen - 1 enabled
void greyout_counter_pos();

// MAC header layout: length byte, ACK counter, address and sender address must lie inside
// the maclen bytes of the header without overlapping; a field that collides with an earlier
// one, or reaches beyond the header, shows its position in red.
void check_len_addr_overlap();
// Fixed-length packets above 127 bytes (payload plus MAC header) are not received.
void max_fixlen_msg();

// Sync word and preamble checks.
// Sync-word controls by framing mode and length, the quality check and the fractional-byte
// text.
void gui_restrict_syncword_field();
// Running DC, its largest magnitude and the transitions of the sync word as sent, and the
// unwise-sync-word text (Hamming distance below 3 to a preamble-like pattern).
void compute_syncword_dc();
// Minimum preamble length (bits) and the wake-up preamble against the wake-on-radio period.
void check_pa_len();
// Which bits of a fractional preamble byte and of the appended bits are sent.
void set_preafrac_messages();
// The preamble in binary, in a popup.
void show_binary_pa();

// Extended mode: the two Wireless M-Bus CRC formats.
void add_crcmodes();

void register_gui_framingpnl_callbacks();
