#pragma once
// Physical-layer defaults that follow from other settings, and the predicates that classify
// the synthesizer configuration (VCO, band, reference speed, wide or narrow channel).

// Charge-pump current (cpi) and PLL loop-filter (flt) codes per synthesizer class, for
// transmit and receive. wb: wide channel, nb: narrow channel.
inline constexpr int cpi_tx_48_868int_wb = 2;
inline constexpr int cpi_rx_48_868int_wb = 1;
inline constexpr int flt_tx_48_868int_wb = 9;
inline constexpr int flt_rx_48_868int_wb = 9;
inline constexpr int cpi_tx_48_868int_nb = 18;
inline constexpr int cpi_rx_48_868int_nb = 8;
inline constexpr int flt_tx_48_868int_nb = 7;
inline constexpr int flt_rx_48_868int_nb = 7;
inline constexpr int cpi_tx_48_433int_wb = 2;
inline constexpr int cpi_rx_48_433int_wb = 1;
inline constexpr int flt_tx_48_433int_wb = 9;
inline constexpr int flt_rx_48_433int_wb = 9;
inline constexpr int cpi_tx_48_433int_nb = 16;
inline constexpr int cpi_rx_48_433int_nb = 16;
inline constexpr int flt_tx_48_433int_nb = 11;
inline constexpr int flt_rx_48_433int_nb = 11;
inline constexpr int cpi_tx_48_433ext_nb = 32;
inline constexpr int cpi_rx_48_433ext_nb = 32;
inline constexpr int flt_tx_48_433ext_nb = 11;
inline constexpr int flt_rx_48_433ext_nb = 11;
inline constexpr int cpi_tx_16_169ext_nb = 16;
inline constexpr int cpi_rx_16_169ext_nb = 16;
inline constexpr int flt_tx_16_169ext_nb = 10;
inline constexpr int flt_rx_16_169ext_nb = 10;
inline constexpr int cpi_tx_ext_wb = 2;
inline constexpr int cpi_rx_ext_wb = 1;
inline constexpr int flt_tx_ext_wb = 9;
inline constexpr int flt_rx_ext_wb = 9;

// Predicates, 0 or 1. VCO mode 0: internal VCO, 1: external-inductor VCO.
int is_vco1();         // VCO mode 0
int is_vco2();         // VCO mode 1
int is_868();          // VCO mode 0, RF divider off
int is_fastref();      // reference frequency >= 30 MHz
int is_868int_wb_tx(); // VCO mode 0, RF divider off, channel spacing > 25 kHz
int is_433int_wb_tx(); // VCO mode 0, RF divider on, channel spacing > 25 kHz
int is_ext_wb_tx();    // VCO mode 1, channel spacing > 25 kHz
int is_868int_wb_rx(); // VCO mode 0, RF divider off, channel spacing > 150 kHz
int is_433int_wb_rx(); // VCO mode 0, RF divider on, channel spacing > 140 kHz
int is_ext_wb_rx();    // VCO mode 1, channel spacing > 140 kHz

// 1 when the VCO of vcomode reaches carrier f (Hz; doubled when rfdiv != 0):
// mode 0 800-1050 MHz, mode 1 140-525 MHz, mode 2 always; any other mode 0.
int frequency_possible(double f, int vcomode, int rfdiv);

// Loop-filter and charge-pump codes for the synthesizer class and channel spacing.
void set_default_filt();
void set_default_cpi();

// Modulation index that suits the modulation and symbol rate; 0.0 where none applies.
double get_empirical_optimal_modh();
// Receiver bandwidth, modulation index and deviation for the modulation and symbol rate.
void set_optimal_dev_and_bw();
void adjust_modh();    // modulation index from the deviation and the symbol rate
void adjust_halfdev(); // deviation from the modulation index and the symbol rate

// Preamble pattern and length for the encoding, FEC and modulation.
void adjust_prealen();
void set_default_preamble();

// Data bit rate on the wire from the symbol rate, modulation, Manchester and FEC.
void update_br_wire();

// Crystal load-capacitor code: 0 for a TCXO (refosc != 0), 12 for a crystal.
void set_default_xtalcap(int refosc);
