#pragma once
// Physical-layer settings. The controls of the physical-layer panel are their only store:
// every accessor reads or writes the control, in internal SI units (Hz, symbols/s, bit/s,
// dBm); the panel shows MHz, kHz, kS/s and kbit/s.
#include <cstdint>

// Modulation codes 0 to 14; the codes 1, 3, 4, 6, 13 and 14 have no panel name. Codes 1 and 3
// to 7 use the inner AFC loop.
inline constexpr int MOD_ASK = 0;
inline constexpr int MOD_ASK_INNERLOOP = 1;
inline constexpr int MOD_ASK_SHAPED = 2;
inline constexpr int MOD_ASK_SHAPED_INNERLOOP = 3;
inline constexpr int MOD_PSK = 4; // the registers of MOD_PSK_SHAPED
inline constexpr int MOD_PSK_SHAPED = 5;
inline constexpr int MOD_FSK_INNERLOOP = 6;
inline constexpr int MOD_MSK = 7;
inline constexpr int MOD_FSK = 8;
inline constexpr int MOD_GFSK_BT03 = 9;
inline constexpr int MOD_GFSK_BT05 = 10;
inline constexpr int MOD_4FSK = 11; // two bits per symbol
inline constexpr int MOD_AFSK = 12;
inline constexpr int MOD_ASK_AGC = 13; // ASK-type AGC and gains, no ASK filter
inline constexpr int MOD_RAW = 14;     // no data-rate word, deviation word at twice the scale

// ASK and PSK, shaped or not, with or without the inner AFC loop (not MOD_ASK_AGC): the
// signal takes one symbol rate of bandwidth.
constexpr bool is_ask_psk_modulation(int m) {
    return m == MOD_ASK || m == MOD_ASK_INNERLOOP || m == MOD_ASK_SHAPED ||
           m == MOD_ASK_SHAPED_INNERLOOP || m == MOD_PSK || m == MOD_PSK_SHAPED;
}

// The modulations whose carrier is tracked by the inner AFC loop.
constexpr bool is_inner_afc_loop_modulation(int m) {
    return m == MOD_ASK_INNERLOOP || m == MOD_ASK_SHAPED_INNERLOOP || m == MOD_PSK ||
           m == MOD_PSK_SHAPED || m == MOD_FSK_INNERLOOP || m == MOD_MSK;
}

// Encoding bits: the value of register 0x011.
inline constexpr unsigned ENC_INV = 0x01;
inline constexpr unsigned ENC_DIFF = 0x02;
inline constexpr unsigned ENC_SCRAM = 0x04;
inline constexpr unsigned ENC_MANCH = 0x08;

struct phyl {
    double fcarrier; // Hz, channel 0
    int nrchannels;
    int rfdiv;       // 0/1
    double fxtal;    // Hz
    int manual_vcoi; // 0/1
    int vcoi;
    int cpi_tx;
    int cpi_rx;
    int filt_tx;
    int filt_rx;
    double br;   // symbols/s on air
    double bw;   // Hz
    double chbw; // Hz
    int modulation;
    double modh;
    double halfdev;    // Hz
    double txpwr;      // dBm
    int pa_amplitude;  // from txpwr; set_phyl ignores it
    unsigned encoding; // ENC_* bits
    int fec;           // 0/1
    int xtalcap;
    int acq_channelstate; // 0/1
    int channelstate_per; // ms
    double afsk_mark;     // Hz
    double afsk_space;    // Hz
    int chanbusythr;      // dBm
    int lbt_retries;      // 0: listen before talk off
    int lbt_forcetx;      // 0/1
};

double get_freq(); // Hz
void set_freq(double hz);
double get_xtal_frequency(); // Hz
void set_xtal_frequency(double hz);
double get_br(); // symbols/s
void set_br(double sps);
double get_br_wire(); // bit/s
void set_br_wire(double bps);
double get_chbw(); // Hz
void set_chbw(double hz);
double get_bw(); // Hz
void set_bw(double hz);
void set_true_bw(double hz); // 3 dB bandwidth, display only
double get_halfdev();        // Hz
void set_halfdev(double hz);
double get_afsk_mark(); // Hz
void set_afsk_mark(double hz);
double get_afsk_space(); // Hz
void set_afsk_space(double hz);
void set_freqmaxchn(double hz); // carrier of the topmost channel, display only
double gui_get_phy_maxafc();    // Hz
void gui_set_phy_maxafc(double hz);
double gui_get_phy_fif(); // Hz
void gui_set_phy_fif(double hz);
void gui_set_phy_ppm(double ppm);
double gui_get_phy_manualfif(); // 0.0 or 1.0
void gui_set_phy_manualfif(int v);
double get_modh();
void set_modh(double h);
double get_txpwr(); // dBm
void set_txpwr(double dbm);
int get_modulation();
void set_modulation(int code); // a code the ring does not list leaves it as it was
int get_adcclkdiv();           // 0 "/1", 1 "/2", 2 "/4", 3 automatic
void set_adcclkdiv(int v);
int get_nrchannels();
int get_phy_nrchannels();
void set_phy_nrchannels(int n);
int get_vcoi();
void set_vcoi(int v);
int get_cpi_tx();
void set_cpi_tx(int v);
int get_cpi_rx();
void set_cpi_rx(int v);
int get_filt_tx();
void set_filt_tx(int v);
int get_filt_rx();
void set_filt_rx(int v);
int get_phy_channelstate_per(); // ms
void set_phy_channelstate_per(int ms);
int get_phy_chanbusythr(); // dBm
void set_phy_chanbusythr(int dbm);
// Byte controls: a value beyond the byte is held at its limit, never wrapped.
uint8_t get_xtalcap();
void set_xtalcap(int v);
uint8_t get_phy_lbt_retries();
void set_phy_lbt_retries(int n);
int get_manual_vcoi();
void set_manual_vcoi(int v);

// Check boxes: the getters give 0 or 1, the setters set the box for any nonzero value.
int get_rfdiv();
void set_rfdiv(int v);
int get_manch();
int get_scram();
int get_diff();
void set_diff(int v);
int get_inv();
int get_phy_fec();
void set_phy_fec(int v);
int get_phy_lbt();
void set_phy_lbt(int v);
int get_phy_lbt_forcetx();
void set_phy_lbt_forcetx(int v);
int get_phy_acq_channelstate();
void set_phy_acq_channelstate(int v);
// Whether the firmware uses the channel-state period and busy threshold: to acquire the
// channel state, or as the retry interval of listen before talk (retries above 0).
bool phy_channelstate_in_use();

// The four encoding boxes as ENC_* bits.
unsigned get_encoding();
void set_encoding(unsigned bits);

phyl get_phyl();
// Restores the panel from a record, then refreshes the displays that depend on it.
void set_phyl(phyl p);

// useinnerafcloop of the settings record from the modulation.
void update_useinnerafcloop();
// ppm of the settings record: the AFC range relative to the carrier; 0 without a carrier.
void compute_ppm();
// Outer AFC range: 0 with the inner loop, else 2 x 1 ppm (TCXO) or 2 x 10 ppm (crystal)
// of the carrier.
void set_default_maxafc_outer();
// Channel spacing from the signal, then the values that depend on it.
void set_default_chbw();
// Channel-busy threshold and wake-on-radio absolute RSSI threshold for the channel spacing.
void set_default_lbtthr();
