#pragma once
// The settings record: the settings that no panel control holds.
// Initially every field is 0 except framingmode = FRAMINGMODE_RAW and the synchronized slave's
// timing, NaN; state_reset puts it back.
#include <cstdint>
#include <string>

inline constexpr unsigned STATE_PAYLOAD_MAX = 1024; // bytes

// Transmit modes (mode.txmode).
inline constexpr int TXMODE_PERIODIC = 0;
inline constexpr int TXMODE_PERIODIC_LPXOSC = 1; // periodic by the LPXOSC wake-up timer
inline constexpr int TXMODE_ONDEMAND = 2;

// Receive modes (mode.rxmode).
inline constexpr int RXMODE_CONTINUOUS = 0;
inline constexpr int RXMODE_WOR = 1;  // wake-on-radio
inline constexpr int RXMODE_SYNC = 2; // synchronized

struct mode {
    int txmode;       // TXMODE_*
    int rxmode;       // RXMODE_*
    double packetper; // s, in use: the requested period held to what the mode's firmware counts
    int ack;          // 0/1
    int ack_nr_retx;  // maximum number of retransmissions
    // s, as the user set it (typed or read), raised to what the exchange needs and never
    // lowered by the rules: a receive mode that counts more gives it back. Above 0 once set.
    double requested_packetper;
};

// Framing modes (framing.framingmode).
inline constexpr int FRAMINGMODE_HDLC = 2;
inline constexpr int FRAMINGMODE_RAW = 3; // raw with pattern match
inline constexpr int FRAMINGMODE_PN9_COMPAT = 11;
inline constexpr int FRAMINGMODE_SYNC_COMPAT = 19;

// The compatibility framings fix the preamble, sync word, length and CRC settings.
constexpr bool is_compat_framingmode(int mode) {
    return mode == FRAMINGMODE_PN9_COMPAT || mode == FRAMINGMODE_SYNC_COMPAT;
}

// CRC modes (framing.crcmode); the extended mode adds the Wireless M-Bus frame formats.
inline constexpr int CRCMODE_OFF = 0;
inline constexpr int CRCMODE_CCITT = 1;
inline constexpr int CRCMODE_CRC16 = 2;
inline constexpr int CRCMODE_DNP = 3;
inline constexpr int CRCMODE_CRC32 = 6;
inline constexpr int CRCMODE_WMBUS_A = 8;
inline constexpr int CRCMODE_WMBUS_B = 9;

// The frame's length byte is its first byte (lenpos 0): the compatibility framings fix it
// there, and the Wireless M-Bus CRC routines read the length at the frame's start.
constexpr bool is_lenpos_fixed(int framingmode, int crcmode) {
    return is_compat_framingmode(framingmode) || crcmode == CRCMODE_WMBUS_A ||
           crcmode == CRCMODE_WMBUS_B;
}

struct framing {
    int preamble_len;           // bits
    int wakeup_preamble_len_ms; // ms
    uint8_t preamble_char;
    int preamble_unenc; // 0/1
    int preamble_appendbits;
    uint8_t preamble_appendpattern;
    int sync_unenc;       // 0/1
    uint8_t framingmode;  // FRAMINGMODE_*
    int syncword_len;     // bits, the upper bits of the 32-bit sync word
    uint8_t syncword[4];  // [0] least significant byte
    int len_byte_enabled; // 0/1
    uint8_t maclen;       // bytes
    int use_ackcounter;   // 0 or 1
    uint8_t ackcounterpos;
    uint8_t senderaddrpos;
    int tx_senderaddr; // 0/1
    uint8_t lenpos;
    uint8_t lenbits;
    uint8_t lenoffs; // bytes; the fixed length when there is no length byte
    uint8_t pktmaxlen;
    int address_enabled; // 0/1
    uint8_t addrlen;     // bytes, 0 to 4
    uint8_t addrpos;
    uint32_t master_addr;
    uint32_t slave_addr;
    uint32_t addr_mask;
    int sfdcallback;    // 0/1
    int msb_first;      // 0/1
    int crc_skip_first; // 0/1
    uint8_t crcmode;    // CRCMODE_*
    uint32_t crcinit;
    uint8_t pktacceptflags; // 0x04 CRC failures, 0x08 address failures, 0x10 size failures
    uint8_t payload[STATE_PAYLOAD_MAX];
    uint32_t payloadlen; // bytes, at most STATE_PAYLOAD_MAX
    uint8_t counter_pos; // payload position of the 16-bit packet counter
    int insert_counter;  // 0/1
};

// The inputs of the RX margins' formula: the packet period in use (s), the LPXOSC timer's
// clock (Hz) and precision (ppm), the symbol rate (symbols/s).
struct rxmargin_inputs {
    double packetper;
    double lpxosc;
    double ppm;
    double br;
    bool operator==(const rxmargin_inputs&) const = default;
};

// The synchronized slave's timing as the user set it (typed, read or set up), before the timing
// panel shows it rounded to whole LPXOSC ticks and held to what the slave counts in the receive
// mode in use. NaN until set: the control's own value counts then.
struct sync_timing {
    double timeout_after_powerup; // s
    double resync_pause;          // s
    double powerupdelay;          // s
    double radio_xtal_prestart;   // s
    double resync_timeout;        // packet periods, a whole number
    // The RX margins typed by hand (s), each for the inputs of its formula when it was typed,
    // while those stay; NaN: the formula's.
    double rx_margin;
    double rx_margin_after_resync;
    rxmargin_inputs rx_margin_for;
    rxmargin_inputs rx_margin_after_resync_for;
};

struct StateRecord {
    mode mode_part;
    int compiler;            // 0 SDCC, 1 IAR
    int useinnerafcloop;     // 0/1
    double maxafc_outer;     // Hz
    double ppm;              // reference oscillator tolerance, ppm
    int manualfif;           // 0/1
    double fif;              // Hz
    uint8_t wakeupxoearly_B; // count of low-power oscillator cycles
    // Timing codes: bits 7-5 exponent, bits 4-0 mantissa.
    uint8_t tmgrxboost_B;
    uint8_t tmgrxsettle_B;
    uint8_t tmgrxoffsacq_B;
    uint8_t tmgrxcoarseagc_B;
    uint8_t tmgrxagc_B;
    uint8_t tmgrxrssi_B;
    uint8_t tmgrxpa1_B;        // always in bit periods
    int tmgrxagc_unit;         // nonzero: bit periods; 0: ticks of the crystal frequency / 16
    int tmgrxrssi_unit;        // as tmgrxagc_unit
    int worper;                // ms
    int wor_trigger_on_energy; // 0/1
    int8_t wor_rssiabsthr;     // dBm
    int8_t wor_rssirelthr;     // dB above the background
    framing framing_part;
    sync_timing sync_part;
};

extern StateRecord state;

// Every field back to its initial value.
void state_reset();

// Accessors taking int xp: 1 returns the expert value of the register table where its
// override is set; any other value the plain setting.
//
// A field that a panel control shows takes what that control would hold of a typed value:
// the control's range, derived from the firmware constant it feeds, and its type; a count
// beyond them saturates, never wraps. While the panels are not loaded, the field's type alone
// holds it. The setters of such fields take an int; the flags of check boxes store 0 or 1.

mode state_get_mode();

int state_get_txmode();
void state_set_txmode(int v);
int state_get_rxmode();
void state_set_rxmode(int v);
double state_get_packetper(); // s, in use
// The period that the user sets (typed or read), or that the rules raise it to, s: requested
// and in use until the rules hold it; 0 or below is stored as 1.0.
void state_set_packetper(double s);
double state_get_requested_packetper(); // s
// The period in use, held by the rules to what the mode's firmware counts (limit_packet_period).
void state_set_packetper_in_use(double s);
int state_get_ack();
void state_set_ack(int v);
int state_get_ack_nr_retx();
void state_set_ack_nr_retx(int v);

int state_get_compiler();
void state_set_compiler(int v);
int state_get_useinnerafcloop();
void state_set_useinnerafcloop(int v);
double state_get_maxafc_outer();
void state_set_maxafc_outer(double hz);
double state_get_maxafc_innerouter(); // Hz: bit rate / 4 with the inner loop, else maxafc_outer
double state_get_ppm();
void state_set_ppm(double v);
int state_get_manualfif();
void state_set_manualfif(int v);
double state_get_fif();
void state_set_fif(double hz);

double get_timeconv(); // ticks of the crystal frequency / 16 per µs

uint8_t state_get_wakeupxoearly_B();
void state_set_wakeupxoearly_B(uint8_t v);
double state_get_wakeupxoearly_US(); // µs
uint8_t state_get_tmgrxboost_B();
void state_set_tmgrxboost_B(uint8_t v);
double state_get_tmgrxboost_US(); // µs
uint8_t state_get_tmgrxsettle_B();
void state_set_tmgrxsettle_B(uint8_t v);
double state_get_tmgrxsettle_US(); // µs
uint8_t state_get_tmgrxoffsacq_B();
void state_set_tmgrxoffsacq_B(uint8_t v);
double state_get_tmgrxoffsacq_US(); // µs
uint8_t state_get_tmgrxcoarseagc_B();
void state_set_tmgrxcoarseagc_B(uint8_t v);
double state_get_tmgrxcoarseagc_US(); // µs
uint8_t state_get_tmgrxagc_B(int xp); // override: entry 0x3000
void state_set_tmgrxagc_B(uint8_t v);
double state_get_tmgrxagc_US(int xp);  // µs
uint8_t state_get_tmgrxrssi_B(int xp); // override: entry 0x228
void state_set_tmgrxrssi_B(uint8_t v);
double
state_get_tmgrxrssi_US(int xp); // µs; in bit periods one period more than the code, 0 stays 0
uint8_t state_get_tmgrxpa1_B(int xp); // override: entry 0x3001
void state_set_tmgrxpa1_B(uint8_t v);
double state_get_tmgrxpa1_US(int xp); // µs
int state_get_tmgrxagc_unit(int xp);  // override: bit 1 of entry 0x3002
void state_set_tmgrxagc_unit(int v);
int state_get_tmgrxrssi_unit(int xp); // override: bit 0 of entry 0x3002
void state_set_tmgrxrssi_unit(int v);
int state_get_worper();
void state_set_worper(int ms);
int state_get_wor_trigger_on_energy(int xp); // override: bit 2 of entry 0x3002
void state_set_wor_trigger_on_energy(int v);
int state_get_wor_rssiabsthr(); // dBm, sign-extended
void state_set_wor_rssiabsthr(int dbm);
int state_get_wor_rssirelthr(); // dB, sign-extended
void state_set_wor_rssirelthr(int db);

int state_get_preamble_len();
void state_set_preamble_len(int bits);
int state_get_wakeup_preamble_len_ms();
void state_set_wakeup_preamble_len_ms(int ms);
uint8_t state_get_preamble_char();
void state_set_preamble_char(int v);
int state_get_preamble_unenc();
void state_set_preamble_unenc(int v);
int state_get_preamble_appendbits();
void state_set_preamble_appendbits(int bits);
uint8_t state_get_preamble_appendpattern();
void state_set_preamble_appendpattern(int v);
int state_get_sync_unenc();
void state_set_sync_unenc(int v);
uint8_t state_get_framingmode();
void state_set_framingmode(int v);
int state_get_syncword_len();
void state_set_syncword_len(int bits);
uint32_t state_get_syncword_as_uint(); // syncword[3] in bits 31-24 ... syncword[0] in bits 7-0
void state_set_syncword_as_uint(uint32_t w);
int state_get_len_byte_enabled();
void state_set_len_byte_enabled(int v); // then runs the length-byte side effects
uint8_t state_get_maclen();
void state_set_maclen(int bytes);
int state_get_use_ackcounter();
void state_set_use_ackcounter(int v); // stores 1 for any nonzero value
uint8_t state_get_ackcounterpos();
void state_set_ackcounterpos(int v);
uint8_t state_get_senderaddrpos();
void state_set_senderaddrpos(int v);
int state_get_tx_senderaddr();
void state_set_tx_senderaddr(int v);
uint8_t state_get_lenpos();
void state_set_lenpos(int v);
uint8_t state_get_lenbits();
void state_set_lenbits(int v);
uint8_t state_get_lenoffs();
void state_set_lenoffs(int v);
uint8_t state_get_pktmaxlen();
void state_set_pktmaxlen(int v);
int state_get_address_enabled();
void state_set_address_enabled(int v);
uint8_t state_get_addrlen();
void state_set_addrlen(int v);
uint8_t state_get_addrpos();
void state_set_addrpos(int v);
uint32_t state_get_master_addr();
void state_set_master_addr(uint32_t v);
uint32_t state_get_slave_addr();
void state_set_slave_addr(uint32_t v);
uint32_t state_get_addr_mask();
void state_set_addr_mask(uint32_t v);
int state_get_sfdcallback();
void state_set_sfdcallback(int v);
int state_get_msb_first();
void state_set_msb_first(int v);
int state_get_crc_skip_first();
void state_set_crc_skip_first(int v);
uint8_t state_get_crcmode();
void state_set_crcmode(int v);
uint32_t state_get_crcinit();
void state_set_crcinit(uint32_t v);
uint8_t state_get_pktacceptflags();
void state_set_pktacceptflags(int v);
uint8_t state_get_counter_pos();
void state_set_counter_pos(int v);
int state_get_insert_counter();
void state_set_insert_counter(int v);

sync_timing state_get_sync_timing();
void state_set_sync_timing(const sync_timing& t);

// Stores at most STATE_PAYLOAD_MAX bytes of data; a null data pointer stores none.
void state_set_payload_and_len(const uint8_t* data, unsigned len);
const uint8_t* state_get_payload(); // STATE_PAYLOAD_MAX bytes, payloadlen of them in use
unsigned state_get_payloadlen();
// Replaces buffer with the payload as "%02X" per byte, separator between bytes.
void state_print_payload(std::string& buffer, const std::string& separator);

// Installed 8051 compilers: bit 0 SDCC, bit 1 IAR.
int state_get_compilermask();
