// Open, Calculate and Save of a project whose state file holds numbers at the limits of
// their read forms. The sanitizer build reports any of them that reaches undefined
// arithmetic; every build checks the constants that such values used to wrap.
#include "engine/applied_limits.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "support/template_state_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Texts at the limits of each read form.
const std::vector<std::string> kInt = {"2147483647", "-2147483648", "-1", "0"};
const std::vector<std::string> kUnsigned = {"4294967295", "2147483648", "0"};
const std::vector<std::string> kHex = {"0xFFFFFFFF", "0x80000000", "0x0"};
const std::vector<std::string> kByte = {"0xFF", "0x80", "0x00"};
const std::vector<std::string> kDouble = {"1e308", "-1e308", "1e-308", "-1e-308", "0"};
const std::vector<std::string> kTwoDoubles = {"1e308 -1e308", "-1e308 1e308", "1e-308 0"};
const std::vector<std::string> kThreeDoubles = {"1e308 1e308 1e308", "-1e308 0 1e308",
                                                "1e-308 -1e-308 0"};

struct Key {
    const char* section; // nullptr: a child of the root
    const char* key;
    const std::vector<std::string>* texts;
};

// Every key of the state file that holds a number. iv first: it switches the extended mode
// on for every case after it, so that carrier, reference and symbol rate reach the
// computations without their panel limits.
const Key kKeys[] = {
    {nullptr, "iv", &kInt},
    {nullptr, "compiler", &kUnsigned},
    {"MODE", "txmode", &kInt},
    {"MODE", "rxmode", &kInt},
    {"MODE", "packetgap", &kDouble},
    {"MODE", "worper", &kInt},
    {"MODE", "ack", &kInt},
    {"MODE", "ack_nr_retx", &kInt},
    {"RXSTARTUP", "RSSIABSTHR", &kByte},
    {"RXSTARTUP", "BGNDRSSITHR", &kByte},
    {"RXSTARTUP", "compute_bgndrssi", &kInt},
    {"KITCONFIG", "kittype_0", &kInt},
    {"KITCONFIG", "use_lcd_0", &kInt},
    {"KITCONFIG", "use_dbglink_0", &kInt},
    {"KITCONFIG", "use_com0_0", &kInt},
    {"KITCONFIG", "dbgmsg_0", &kInt},
    {"KITCONFIG", "mcusleep_0", &kInt},
    {"PINCONFIG", "refosc", &kByte},
    {"PINCONFIG", "vcocal", &kByte},
    {"PINCONFIG", "pa", &kByte},
    {"PINCONFIG", "lf", &kByte},
    {"PINCONFIG", "vcomode", &kByte},
    {"PINCONFIG", "pinfuncantsel", &kByte},
    {"PINCONFIG", "pinfuncpwramp", &kByte},
    {"PINCONFIG", "pinfuncirq", &kByte},
    {"PINCONFIG", "pinfuncsysclk", &kByte},
    {"PINCONFIG", "pinfuncdclk", &kByte},
    {"PINCONFIG", "pinfuncdata", &kByte},
    {"PINCONFIG", "dacconfig", &kHex},
    {"PINCONFIG", "dacvalue", &kHex},
    {"PHY", "fcarrier", &kDouble},
    {"PHY", "rfdiv", &kInt},
    {"PHY", "manual_vcoi", &kByte},
    {"PHY", "vcoi", &kByte},
    {"PHY", "cpi_tx", &kByte},
    {"PHY", "cpi_rx", &kByte},
    {"PHY", "filt_tx", &kByte},
    {"PHY", "filt_rx", &kByte},
    {"PHY", "afsk_mark", &kDouble},
    {"PHY", "afsk_space", &kDouble},
    {"PHY", "fxtal", &kDouble},
    {"PHY", "maxafc_outer", &kDouble},
    {"PHY", "br", &kDouble},
    {"PHY", "chbw", &kDouble},
    {"PHY", "modulation", &kHex},
    {"PHY", "modh", &kDouble},
    {"PHY", "halfdev", &kDouble},
    {"PHY", "txpwr", &kDouble},
    {"PHY", "bw", &kDouble},
    {"PHY", "encoding", &kByte},
    {"PHY", "xtalcap", &kHex},
    {"PHY", "adcclkdiv", &kHex},
    {"PHY", "nrchannels", &kInt},
    {"PHY", "acq_channelstate", &kInt},
    {"PHY", "channelstate_per", &kInt},
    {"PHY", "fec", &kInt},
    {"PHY", "chanbusythr", &kInt},
    {"PHY", "lbt_retries", &kInt},
    {"PHY", "lbt_forcetx", &kInt},
    {"PHY", "manualfif", &kInt},
    {"PHY", "fif", &kDouble},
    {"FRAMING", "preamble_len", &kInt},
    {"FRAMING", "preamble_char", &kByte},
    {"FRAMING", "preamble_unenc", &kInt},
    {"FRAMING", "preamble_appendbits", &kInt},
    {"FRAMING", "preamble_appendpattern", &kByte},
    {"FRAMING", "wakeup_preamble_len", &kInt},
    {"FRAMING", "sync_unenc", &kInt},
    {"FRAMING", "framing_mode", &kByte},
    {"FRAMING", "syncword_len", &kInt},
    {"FRAMING", "syncword", &kHex},
    {"FRAMING", "len_byte_enabled", &kInt},
    {"FRAMING", "lenpos", &kByte},
    {"FRAMING", "lenbits", &kByte},
    {"FRAMING", "lenoffs", &kByte},
    {"FRAMING", "pktmaxlen", &kByte},
    {"FRAMING", "addrlen", &kByte},
    {"FRAMING", "addrpos", &kByte},
    {"FRAMING", "master_addr", &kHex},
    {"FRAMING", "slave_addr", &kHex},
    {"FRAMING", "addr_mask", &kHex},
    {"FRAMING", "sfdcallback", &kInt},
    {"FRAMING", "msb_first", &kInt},
    {"FRAMING", "crc_skip_first", &kInt},
    {"FRAMING", "crcmode", &kHex},
    {"FRAMING", "crcinit", &kHex},
    {"FRAMING", "pktacceptflags", &kHex},
    {"FRAMING", "insert_counter", &kInt},
    {"FRAMING", "counter_pos", &kInt},
    {"FRAMING", "maclen", &kInt},
    {"FRAMING", "use_ackcounter", &kInt},
    {"FRAMING", "ackcounterpos", &kInt},
    {"FRAMING", "senderaddrpos", &kInt},
    {"FRAMING", "tx_senderaddr", &kInt},
    {"SYNCTIMING", "LPOSCFREQUENCY", &kDouble},
    {"SYNCTIMING", "LPOSCPPM", &kDouble},
    {"SYNCTIMING", "POWERUPDELAY", &kDouble},
    {"SYNCTIMING", "RESYNCTIMEOUTPU", &kDouble},
    {"SYNCTIMING", "RESYNCNLOST", &kInt},
    {"SYNCTIMING", "RESYNCTIMEOUT", &kInt},
    {"SYNCTIMING", "RESYNCPAUSE", &kDouble},
    {"SYNCTIMING", "RADIOXTALPRESTART", &kDouble},
    {"SYNCTIMING", "RXMARGIN", &kDouble},
    {"SYNCTIMING", "RXMARGINRESYNC", &kDouble},
    {"VCOCAL", "MINFREQ", &kDouble},
    {"VCOCAL", "MAXFREQ", &kDouble},
    {"VCOCAL", "RANGEBORDERPOLY", &kThreeDoubles},
    {"VCOCAL", "VCOIPOLY0", &kTwoDoubles},
    {"VCOCAL", "VCOIPOLY15", &kTwoDoubles},
};

using testsupport::describe;
using testsupport::Setting;
using testsupport::Settings;

// The receive and transmit modes: continuous, wake-on-radio, and synchronized with the
// master on the LPXOSC timer.
const Settings kModes[] = {
    {{"MODE", "rxmode", "0"}, {"MODE", "txmode", "0"}},
    {{"MODE", "rxmode", "1"}, {"MODE", "txmode", "0"}},
    {{"MODE", "rxmode", "2"}, {"MODE", "txmode", "1"}},
};

// The lengths and counts that add up in the generated constants, all at one text.
Settings summands_at(const std::string& text) {
    Settings s;
    for (const auto& [section, key] : {std::pair{"FRAMING", "preamble_len"},
                                       {"FRAMING", "wakeup_preamble_len"},
                                       {"FRAMING", "preamble_appendbits"},
                                       {"FRAMING", "syncword_len"},
                                       {"SYNCTIMING", "RESYNCNLOST"},
                                       {"SYNCTIMING", "RESYNCTIMEOUT"},
                                       {"PHY", "nrchannels"}})
        s.push_back({section, key, text});
    return s;
}

// Several limits at once, tried in every mode: the summands at both ends, the clocks and
// rates that times are divided by, the wake-on-radio period that a missing wake-up preamble
// follows, and a calibration of the external-inductor VCO.
const Settings kTogether[] = {
    summands_at("2147483647"),
    summands_at("-2147483648"),
    {{"MODE", "packetgap", "1e308"},
     {"SYNCTIMING", "LPOSCFREQUENCY", "1e308"},
     {"SYNCTIMING", "LPOSCPPM", "1e308"},
     {"PHY", "br", "1e-308"},
     {"FRAMING", "wakeup_preamble_len", "2147483647"}},
    // Without a wake-up preamble it follows from the wake-on-radio period.
    {{"MODE", "worper", "2147483647"}, {"FRAMING", "wakeup_preamble_len", std::nullopt}},
    {{"MODE", "worper", "-2147483648"}, {"FRAMING", "wakeup_preamble_len", std::nullopt}},
    {{"PINCONFIG", "vcomode", "0x01"},
     {"PINCONFIG", "vcocal", "0x01"},
     {"VCOCAL", "MINFREQ", "1"},
     {"VCOCAL", "MAXFREQ", "1e308"},
     {"VCOCAL", "RANGEBORDERPOLY", "1e308 -1e308 1e308"},
     {"VCOCAL", "VCOIPOLY0", "1e308 1e308"},
     {"VCOCAL", "VCOIPOLY7", "-1e308 1e-308"}},
};

class StateFileLimits : public testsupport::TemplateProjectFixture {
  protected:
    // Project Open with the given settings, then Calculate and Save as the user does; the
    // config.c that Save wrote. Every integer constant of the generated sources fits its type.
    // Open tells what its rules held in one warning, the one that reading the file gives;
    // what Save wrote opens again telling only what the rules tell of it as it stands.
    std::string open_calculate_save(const Settings& settings) {
        SCOPED_TRACE(describe(settings));
        project_dir_.put(STATE_FILE_NAME, state_file(settings));
        init_clean();
        EXPECT_EQ(read_xml(project_ / STATE_FILE_NAME), 0);
        const std::string told = take_applied_limits().text();
        const std::string config = open_calculate_save(
            settings, told.empty() ? std::vector<std::string>{} : std::vector<std::string>{told});
        const AppliedLimits standing = housekeeping_state();
        EXPECT_FALSE(standing.held()) << standing.text();
        open_project(fe_, *project_dir_.text_of(STATE_FILE_NAME),
                     standing.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{standing.text()});
        EXPECT_NO_THROW(fe_.check_script_done());
        return config;
    }
    // The same with the warnings that Open shows, in their order.
    std::string open_calculate_save(const Settings& settings,
                                    const std::vector<std::string>& warnings) {
        SCOPED_TRACE(describe(settings));
        open_project(fe_, state_file(settings), warnings);
        EXPECT_NO_THROW(fe_.check_script_done());
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        expect_constants_in_their_types();
        return generated("config.c");
    }
};

Settings with_mode(Settings settings, std::size_t mode) {
    settings.insert(settings.begin(), kModes[mode].begin(), kModes[mode].end());
    return settings;
}

// One key at a time, each text in the next of the modes in turn; then the keys together in
// every mode. The sanitizer build fails on any undefined arithmetic on the way.
TEST_F(StateFileLimits, EveryNumberAtItsLimitsOpensCalculatesAndSaves) {
    std::size_t turn = 0;
    for (const Key& k : kKeys)
        for (const std::string& text : *k.texts)
            open_calculate_save(with_mode({{k.section, k.key, text}}, turn++ % 3));
    for (const Settings& together : kTogether)
        for (std::size_t mode = 0; mode < 3; ++mode)
            open_calculate_save(with_mode(together, mode));
}

// The constants that these values used to wrap: sums and counts that went past their range
// and came out negative or small. Lengths and counts are held to their controls' ranges.
TEST_F(StateFileLimits, LongPreamblesAndCountsDoNotWrapInTheConstants) {
    const struct {
        Settings settings;
        std::vector<std::string> lines;
    } cases[] = {
        // 1200 ms of wake-up preamble at 10 kbit/s are 12000 bits, then 65535 bits.
        {{{"FRAMING", "preamble_len", "2147483647"}},
         {"qmradio_phy_preamble_wor_longlen = 302;", "qmradio_phy_preamble_wor_len = 223;",
          "qmradio_phy_preamble_longlen = 255;", "qmradio_phy_preamble_len = 255;"}},
        // 100000 ms, at 10 kbit/s 1000000 bits, then 32.
        {{{"FRAMING", "wakeup_preamble_len", "2147483647"}},
         {"qmradio_phy_preamble_wor_longlen = 3906;", "qmradio_phy_preamble_wor_len = 96;"}},
        {{{"SYNCTIMING", "RESYNCNLOST", "2147483647"}}, {"qmradio_sync_slave_resyncloss = 255;"}},
        {{{"SYNCTIMING", "RESYNCNLOST", "254"}}, {"qmradio_sync_slave_resyncloss = 255;"}},
        // The clock is held to the panel's 1 kHz to 1 MHz, its precision to 10000 ppm.
        {{{"MODE", "txmode", "1"}, {"SYNCTIMING", "LPOSCFREQUENCY", "1e308"}},
         {"qmradio_sync_period = 1000000;"}},
        {{{"MODE", "txmode", "1"}, {"SYNCTIMING", "LPOSCFREQUENCY", "1e-300"}},
         {"qmradio_sync_period = 1000;"}},
        // Outside the synchronized mode the slave's bound is held at its type's limit: at
        // 10000 ppm a period of 10 s needs 2 * 0.1 s * 32 in ticks of 32768 Hz, plus 1600.
        {{{"MODE", "packetgap", "10000"}, {"SYNCTIMING", "LPOSCPPM", "1e308"}},
         {"qmradio_sync_slave_maxperiod = 32767;"}},
        {{{"PHY", "nrchannels", "1000000"}},
         {"qmradio_phy_nrchannels = 255;", "qmradio_phy_chanfreq[255] = {",
          "qmradio_phy_chanpllrng[255];"}},
        {{{"PHY", "nrchannels", "-5"}},
         {"qmradio_phy_nrchannels = 1;", "qmradio_phy_chanfreq[1] = {"}},
        // Held, not cut to the low byte (300 used to give 44).
        {{{"PHY", "lbt_retries", "300"}}, {"qmradio_phy_lbt_retries = 255;"}},
        {{{"MODE", "ack_nr_retx", "300"}}, {"qmradio_framing_ack_retransmissions = 255;"}},
        {{{"FRAMING", "preamble_appendbits", "264"}}, {"qmradio_phy_preamble_appendbits = 255;"}},
        {{{"FRAMING", "syncword_len", "288"}}, {"qmradio_framing_synclen = 32;"}},
        {{{"FRAMING", "preamble_len", "-5"}}, {"qmradio_phy_preamble_len = 0;"}},
        {{{"FRAMING", "sfdcallback", "256"}}, {"qmradio_framing_enable_sfdcallback = 1;"}},
        // The threshold plus 64 in an int8_t: -128 to 63 dBm.
        {{{"PHY", "chanbusythr", "-300"}}, {"qmradio_phy_channelbusy = -128 + 64;"}},
        {{{"PHY", "chanbusythr", "200"}}, {"qmradio_phy_channelbusy = 63 + 64;"}},
        // N lost packets + 1 in a uint8_t.
        {{{"SYNCTIMING", "RESYNCNLOST", "255"}}, {"qmradio_sync_slave_resyncloss = 255;"}},
        // 65535 ms on the 640 Hz oscillator: 41942.4 ticks of each.
        {{{"MODE", "worper", "200000"}}, {"qmradio_wor_period = 41942;"}},
        {{{"PHY", "acq_channelstate", "0"}, {"PHY", "channelstate_per", "300000"}},
         {"qmradio_phy_cs_period = 41943; // timer0 units, 65535ms"}},
    };
    for (const auto& c : cases) {
        const std::string config = open_calculate_save(with_mode(c.settings, 0));
        for (const std::string& line : c.lines)
            EXPECT_NE(config.find(line), std::string::npos) << describe(c.settings) << line;
    }
}

// Times that a file holds beyond what the firmware of its mode counts are limited on Open,
// told in one warning, and the project counts as changed; saved, it opens again without one.
// What the mode does not use is kept, its constant held in its type.
TEST_F(StateFileLimits, TimesTheFirmwareCannotCountAreLimitedOnceOnOpen) {
    const std::string firmware = " is longer than the firmware can count.\nIt has been limited to ";
    const Settings long_times = {{"MODE", "packetgap", "100000"},
                                 {"PHY", "acq_channelstate", "0"},
                                 {"PHY", "channelstate_per", "65535"},
                                 {"PHY", "br", "2000000"},
                                 {"FRAMING", "wakeup_preamble_len", "100000"}};
    const struct {
        const char* rxmode;
        const char* txmode;
        std::string warning;
        std::vector<std::string> lines;
    } cases[] = {
        // 2 * 200 ppm of drift over the period, 32-fold in ticks of 32768 Hz, plus 1600 within
        // the slave's int16_t; the unused channel-state period held to the 1999 ms that its
        // uint16_t counts of them.
        {"2",
         "1",
         "The packet period" + firmware + "74.307 s.",
         {"qmradio_phy_cs_period = 65504; // timer0 units, 1999ms",
          "qmradio_sync_slave_maxperiod = 32767;"}},
        // 2000 bits a ms beside 32 preamble bits.
        {"1",
         "0",
         "The wake-up preamble" + firmware + "8388 ms.",
         {"qmradio_phy_preamble_wor_longlen = 65531;", "qmradio_phy_preamble_wor_len = 96;"}},
        // Continuous receive counts the channel-state period on the 640 Hz oscillator.
        {"0", "0", "", {"qmradio_phy_cs_period = 41943;", "qmradio_sync_slave_maxperiod = 32767;"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("receive mode ") + c.rxmode);
        Settings settings = long_times;
        settings.push_back({"MODE", "rxmode", c.rxmode});
        settings.push_back({"MODE", "txmode", c.txmode});
        open_project(fe_, state_file(settings),
                     c.warning.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{c.warning});
        EXPECT_NO_THROW(fe_.check_script_done());
        EXPECT_EQ(wlstate, c.warning.empty() ? WlState::Saved : WlState::Calculated);
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        expect_constants_in_their_types();
        const std::string config = generated("config.c");
        for (const std::string& line : c.lines)
            EXPECT_NE(config.find(line), std::string::npos) << line;

        const std::string saved = *project_dir_.text_of(STATE_FILE_NAME);
        open_project(fe_, saved);
        EXPECT_NO_THROW(fe_.check_script_done());
        EXPECT_EQ(wlstate, WlState::Saved);
        EXPECT_EQ(get_phy_channelstate_per(), 65535);
    }
}

// RX margins that a file holds beyond the 0 to 10000 ms of their controls are held there in
// every receive mode and told on Open; Save writes what the panel shows, the slave's windows
// are those of it, and what was saved opens again without a word.
TEST_F(StateFileLimits, MarginsOfAFileAreHeldToTheirControlsInEveryMode) {
    const std::string beyond = " lies beyond what the timing panel holds (0 to 10000 ms).\nIt has "
                               "been limited to ";
    const std::string told = "The minimum RX margin of the project" + beyond +
                             "10000.000 ms.\n\nThe RX margin after re-synchronization of the "
                             "project" +
                             beyond + "0.000 ms.";
    for (std::size_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // A period that the exchange of wake on radio does not raise, which would give the
        // margins back to their formula.
        const Settings settings = with_mode({{"MODE", "packetgap", "10000"},
                                             {"SYNCTIMING", "RXMARGIN", "1e308"},
                                             {"SYNCTIMING", "RXMARGINRESYNC", "-1e308"}},
                                            mode);
        open_project(fe_, state_file(settings), {told});
        EXPECT_NO_THROW(fe_.check_script_done());
        EXPECT_EQ(wlstate, WlState::Calculated);
        EXPECT_EQ(get_rx_margin(), 10.0);
        EXPECT_EQ(get_rx_margin_after_resync(), 0.0);
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        expect_constants_in_their_types();
        const std::string saved = *project_dir_.text_of(STATE_FILE_NAME);
        EXPECT_NE(saved.find("<RXMARGIN>10.000000</RXMARGIN>"), std::string::npos);
        EXPECT_NE(saved.find("<RXMARGINRESYNC>0.000000</RXMARGINRESYNC>"), std::string::npos);
        EXPECT_EQ(generated("config.c").find("4294967295"), std::string::npos);
        open_project(fe_, saved);
        EXPECT_NO_THROW(fe_.check_script_done());
        EXPECT_EQ(wlstate, WlState::Saved);
    }
}

// Numbers of a file beyond what the controls of their settings hold, above and, where the range
// starts above its type's, below: every time, count, length, position, frequency and rate that
// a control holds. Open holds each to its control in continuous receive, and the timing panel's
// in synchronized receive too, and tells it in its one warning with what the setting is once
// the rules have run; the project counts as changed, and saved, it opens again without a word
// and saves the same bytes. Infinite and NaN texts are not numbers that the reader takes: the
// setting is what a file without the key gives, and nothing is told.
TEST_F(StateFileLimits, NumbersBeyondTheirControlsAreHeldAndToldOnceOnOpen) {
    struct Held {
        const char* text;
        double value;      // what the setting then is, in its getter's unit
        const char* limit; // as the warning names it
    };
    struct Key {
        const char* section;
        const char* key;
        const char* what;
        const char* holder;
        const char* range;
        double (*setting)();
        std::vector<Held> values;
        bool synchronized = true; // also opened in synchronized receive
    };
    const char* const timing = "the timing panel";
    const char* const main = "the main panel";
    const char* const phy = "the physical-layer panel";
    const char* const framing = "the framing panel";
    const Key keys[] = {
        // In synchronized receive the firmware's limit of the period is what is told.
        {"MODE",
         "packetgap",
         "The packet period",
         "the main panel",
         "0 to 86400 s",
         state_get_packetper,
         {{"1e308", 86400, "86400.000 s"},
          {"86400000.001", 86400, "86400.000 s"},
          {"-1", 1, "1.000 s"}},
         false},
        {"MODE",
         "worper",
         "The wake-on-radio period",
         "the Wake on Radio panel",
         "2 to 65535 ms",
         [] { return 1.0 * state_get_worper(); },
         {{"2147483647", 65535, "65535 ms"},
          {"65536", 65535, "65535 ms"},
          {"1", 2, "2 ms"},
          {"-1", 2, "2 ms"}}},
        {"MODE",
         "ack_nr_retx",
         "The maximum number of retransmissions",
         main,
         "0 to 255",
         [] { return 1.0 * state_get_ack_nr_retx(); },
         {{"2147483647", 255, "255"}, {"256", 255, "255"}, {"-1", 0, "0"}},
         false},
        // Until the extended mode lifts them, the carrier, the reference and the symbol rate.
        {"PHY",
         "fcarrier",
         "The carrier frequency",
         phy,
         "70 to 1050 MHz",
         get_freq,
         {{"1e308", 1050e6, "1050.0000 MHz"},
          {"1050000000.000001", 1050e6, "1050.0000 MHz"},
          {"69999999.999999", 70e6, "70.0000 MHz"},
          {"-1", 70e6, "70.0000 MHz"}},
         false},
        {"PHY",
         "fxtal",
         "The crystal frequency",
         phy,
         "8 to 60 MHz",
         get_xtal_frequency,
         {{"1e308", 60e6, "60.0000 MHz"},
          {"60000000.000001", 60e6, "60.0000 MHz"},
          {"7999999.999999", 8e6, "8.0000 MHz"},
          {"-1", 8e6, "8.0000 MHz"}},
         false},
        {"PHY",
         "br",
         "The symbol rate",
         phy,
         "0.1 to 2000 kS/s",
         get_br,
         {{"1e308", 2e6, "2000.000 kS/s"},
          {"2000000.000001", 2e6, "2000.000 kS/s"},
          {"99.999999", 100, "0.100 kS/s"},
          {"-1", 100, "0.100 kS/s"}},
         false},
        {"PHY",
         "txpwr",
         "The transmit power",
         phy,
         "-10 to 15 dBm",
         get_txpwr,
         {{"1e308", 15, "15.0 dBm"},
          {"15.000001", 15, "15.0 dBm"},
          {"-10.000001", -10, "-10.0 dBm"},
          {"-1e308", -10, "-10.0 dBm"}},
         false},
        {"PHY",
         "xtalcap",
         "The crystal capacitance (XTALCAP)",
         phy,
         "0 to 255",
         [] { return 1.0 * get_xtalcap(); },
         {{"0xFFFFFFFF", 255, "255"}, {"0x100", 255, "255"}},
         false},
        {"PHY",
         "nrchannels",
         "The number of channels",
         phy,
         "1 to 255",
         [] { return 1.0 * get_nrchannels(); },
         {{"2147483647", 255, "255"}, {"256", 255, "255"}, {"0", 1, "1"}, {"-1", 1, "1"}},
         false},
        // The firmware adds its RSSI offset of 64 in an int8_t.
        {"PHY",
         "chanbusythr",
         "The busy threshold",
         phy,
         "-128 to 63 dBm",
         [] { return 1.0 * get_phy_chanbusythr(); },
         {{"2147483647", 63, "63 dBm"},
          {"64", 63, "63 dBm"},
          {"-129", -128, "-128 dBm"},
          {"-2147483648", -128, "-128 dBm"}},
         false},
        {"PHY",
         "lbt_retries",
         "The maximum number of listen-before-talk retries",
         phy,
         "0 to 255",
         [] { return 1.0 * get_phy_lbt_retries(); },
         {{"2147483647", 255, "255"}, {"256", 255, "255"}, {"-1", 0, "0"}},
         false},
        {"PHY",
         "channelstate_per",
         "The channel-state period",
         "the physical-layer panel",
         "0 to 65535 ms",
         [] { return 1.0 * get_phy_channelstate_per(); },
         {{"2147483647", 65535, "65535 ms"}, {"65536", 65535, "65535 ms"}, {"-1", 0, "0 ms"}}},
        {"FRAMING",
         "wakeup_preamble_len",
         "The wake-up preamble",
         "the framing panel",
         "0 to 100000 ms",
         [] { return 1.0 * state_get_wakeup_preamble_len_ms(); },
         {{"2147483647", 100000, "100000 ms"}, {"100001", 100000, "100000 ms"}, {"-1", 0, "0 ms"}}},
        {"FRAMING",
         "preamble_len",
         "The preamble length",
         framing,
         "0 to 65535 bits",
         [] { return 1.0 * state_get_preamble_len(); },
         {{"2147483647", 65535, "65535 bits"}, {"65536", 65535, "65535 bits"}, {"-1", 0, "0 bits"}},
         false},
        {"FRAMING",
         "preamble_appendbits",
         "The number of appended preamble bits",
         framing,
         "0 to 255 bits",
         [] { return 1.0 * state_get_preamble_appendbits(); },
         {{"2147483647", 255, "255 bits"}, {"256", 255, "255 bits"}, {"-1", 0, "0 bits"}},
         false},
        {"FRAMING",
         "syncword_len",
         "The sync word length",
         framing,
         "0 to 32 bits",
         [] { return 1.0 * state_get_syncword_len(); },
         {{"2147483647", 32, "32 bits"}, {"33", 32, "32 bits"}, {"-1", 0, "0 bits"}},
         false},
        {"FRAMING",
         "lenpos",
         "The position of the length byte",
         "the framing panel",
         "0 to 15",
         [] { return 1.0 * state_get_lenpos(); },
         {{"0xFF", 15, "15"}, {"0x14", 15, "15"}, {"0x10", 15, "15"}}},
        {"FRAMING",
         "lenbits",
         "The width of the length byte",
         "the framing panel",
         "0 to 8 bits",
         [] { return 1.0 * state_get_lenbits(); },
         {{"0xFF", 8, "8 bits"}, {"0x55", 8, "8 bits"}, {"0x09", 8, "8 bits"}}},
        // The firmware's address has 4 bytes.
        {"FRAMING",
         "addrlen",
         "The address length",
         framing,
         "0 to 4 bytes",
         [] { return 1.0 * state_get_addrlen(); },
         {{"0xFF", 4, "4 bytes"}, {"0x05", 4, "4 bytes"}},
         false},
        // Then within the template's payload of 9 bytes: its last two.
        {"FRAMING",
         "counter_pos",
         "The position of the packet counter",
         framing,
         "0 to 255",
         [] { return 1.0 * state_get_counter_pos(); },
         {{"2147483647", 7, "7"}, {"256", 7, "7"}, {"-1", 0, "0"}},
         false},
        {"FRAMING",
         "maclen",
         "The MAC header length",
         framing,
         "0 to 255 bytes",
         [] { return 1.0 * state_get_maclen(); },
         {{"2147483647", 255, "255 bytes"}, {"256", 255, "255 bytes"}, {"-1", 0, "0 bytes"}},
         false},
        {"FRAMING",
         "ackcounterpos",
         "The position of the sequence number",
         framing,
         "0 to 255",
         [] { return 1.0 * state_get_ackcounterpos(); },
         {{"2147483647", 255, "255"}, {"256", 255, "255"}, {"-1", 0, "0"}},
         false},
        {"FRAMING",
         "senderaddrpos",
         "The position of the sender's address",
         framing,
         "0 to 255",
         [] { return 1.0 * state_get_senderaddrpos(); },
         {{"2147483647", 255, "255"}, {"256", 255, "255"}, {"-1", 0, "0"}},
         false},
        {"SYNCTIMING",
         "LPOSCFREQUENCY",
         "The LPXOSC frequency",
         timing,
         "1000 to 1000000 Hz",
         get_lpxoscfrequency,
         {{"1e308", 1e6, "1000000.0 Hz"},
          {"1000000.000001", 1e6, "1000000.0 Hz"},
          {"999.999999", 1000, "1000.0 Hz"},
          {"-1", 1000, "1000.0 Hz"}}},
        {"SYNCTIMING",
         "LPOSCPPM",
         "The LPXOSC precision",
         timing,
         "0 to 10000 ppm",
         get_lposc_ppm,
         {{"1e308", 10000, "10000.0 ppm"},
          {"10000.000001", 10000, "10000.0 ppm"},
          {"-1", 0, "0.0 ppm"}}},
        // The firmware counts one packet more in a uint8_t.
        {"SYNCTIMING",
         "RESYNCNLOST",
         "The number of lost packets before re-synchronization",
         timing,
         "0 to 254 packets",
         [] { return 1.0 * get_resync_after_N_lost_packets(); },
         {{"2147483647", 254, "254 packets"}, {"255", 254, "254 packets"}, {"-1", 0, "0 packets"}}},
        {"SYNCTIMING",
         "RESYNCTIMEOUTPU",
         "The synchronization time-out after power-up",
         timing,
         "0 to 86400 s",
         get_resync_timeout_after_powerup,
         {{"1e308", 86400, "86400.000 s"},
          {"86400.001", 86400, "86400.000 s"},
          {"-1", 0, "0.000 s"}}},
        {"SYNCTIMING",
         "RESYNCTIMEOUT",
         "The re-synchronization time-out",
         timing,
         "0 to 255 packet periods",
         [] { return 1.0 * get_resync_timeout(); },
         {{"2147483647", 255, "255 packet periods"},
          {"256", 255, "255 packet periods"},
          {"-1", 0, "0 packet periods"}}},
        {"SYNCTIMING",
         "RESYNCPAUSE",
         "The re-synchronization pause",
         timing,
         "0 to 86400 s",
         get_resync_pause,
         {{"1e308", 86400, "86400.000 s"},
          {"86400.001", 86400, "86400.000 s"},
          {"-1", 0, "0.000 s"}}},
        // The firmware counts the settling time in whole ms of a uint16_t, and the timer in
        // ticks: the last of 32768 Hz within 65.535 s.
        {"SYNCTIMING",
         "POWERUPDELAY",
         "The LPXOSC settling time",
         timing,
         "0 to 65.535 s",
         get_powerupdelay,
         {{"1e308", 2147450 / 32768.0, "65.535 s"},
          {"65.536", 2147450 / 32768.0, "65.535 s"},
          {"-1", 0, "0.000 s"}}},
        {"SYNCTIMING",
         "RADIOXTALPRESTART",
         "The radio XTAL prestart time",
         timing,
         "0 to 1000 ms",
         get_radio_xtal_prestart,
         {{"1e308", 1, "1000.000 ms"}, {"1.000001", 1, "1000.000 ms"}, {"-1", 0, "0.000 ms"}}},
        {"SYNCTIMING",
         "RXMARGIN",
         "The minimum RX margin",
         timing,
         "0 to 10000 ms",
         get_rx_margin,
         {{"1e308", 10, "10000.000 ms"}, {"10.000001", 10, "10000.000 ms"}, {"-1", 0, "0.000 ms"}}},
        {"SYNCTIMING",
         "RXMARGINRESYNC",
         "The RX margin after re-synchronization",
         timing,
         "0 to 10000 ms",
         get_rx_margin_after_resync,
         {{"1e308", 10, "10000.000 ms"}, {"10.000001", 10, "10000.000 ms"}, {"-1", 0, "0.000 ms"}}},
    };
    for (const std::size_t mode : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE("receive mode " + std::to_string(mode));
        for (const Key& k : keys) {
            if (mode == 2 && !k.synchronized) continue;
            open_project(fe_, state_file(with_mode({{k.section, k.key, std::nullopt}}, mode)));
            const double without = k.setting();
            for (const char* text : {"inf", "-inf", "nan"}) {
                SCOPED_TRACE(std::string(k.key) + " " + text);
                open_project(fe_, state_file(with_mode({{k.section, k.key, text}}, mode)));
                EXPECT_NO_THROW(fe_.check_script_done());
                EXPECT_EQ(k.setting(), without);
            }
            for (const Held& h : k.values) {
                SCOPED_TRACE(std::string(k.key) + " " + h.text);
                open_project(fe_, state_file(with_mode({{k.section, k.key, h.text}}, mode)),
                             {testsupport::held_on_open(k.what, k.holder, k.range, h.limit)});
                EXPECT_NO_THROW(fe_.check_script_done());
                EXPECT_EQ(wlstate, WlState::Calculated);
                EXPECT_EQ(k.setting(), h.value);
                calcregs();
                ASSERT_EQ(saveout(0), 0);
                expect_constants_in_their_types();
                const std::string saved = *project_dir_.text_of(STATE_FILE_NAME);
                const std::string config = generated("config.c");
                open_project(fe_, saved);
                EXPECT_NO_THROW(fe_.check_script_done());
                EXPECT_EQ(wlstate, WlState::Saved);
                EXPECT_EQ(k.setting(), h.value);
                ASSERT_EQ(saveout(0), 0);
                EXPECT_EQ(*project_dir_.text_of(STATE_FILE_NAME), saved);
                EXPECT_EQ(generated("config.c"), config);
            }
        }
    }
}

// A clock below any the panel offers, which once made the longest synchronized period an
// endless search, is held to the panel's 1 kHz on Open.
TEST_F(StateFileLimits, AClockOfAlmostNothingOpensAtOnce) {
    const struct {
        const char* text;
        double hz;
    } cases[] = {
        {"1e-300", 1000.0}, {"4.9e-324", 1000.0}, {"0", 1000.0},   {"-1e308", 1000.0},
        {"1e308", 1e6},     {"inf", 32768.0},     {"nan", 32768.0}}; // not numbers: not taken
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        open_calculate_save(with_mode(
            {{"SYNCTIMING", "LPOSCFREQUENCY", c.text}, {"MODE", "packetgap", "100000"}}, 2));
        EXPECT_EQ(get_lpxoscfrequency(), c.hz);
        EXPECT_TRUE(std::isfinite(get_resync_timeout_after_powerup()));
    }
}

// The counts that the firmware holds in small types, at the limit of their read form, at the
// slowest and the fastest symbol rate and LPXOSC clock of the panels, in each receive mode.
TEST_F(StateFileLimits, CountsAtTheirLimitsFitAtTheSlowestAndFastestRatesAndClocks) {
    Settings counts;
    for (const auto& [section, key] : {std::pair{"MODE", "ack_nr_retx"},
                                       {"MODE", "worper"},
                                       {"PHY", "channelstate_per"},
                                       {"PHY", "chanbusythr"},
                                       {"PHY", "lbt_retries"},
                                       {"FRAMING", "preamble_len"},
                                       {"FRAMING", "preamble_appendbits"},
                                       {"FRAMING", "wakeup_preamble_len"},
                                       {"FRAMING", "syncword_len"},
                                       {"FRAMING", "sfdcallback"},
                                       {"SYNCTIMING", "RESYNCNLOST"}})
        counts.push_back({section, key, "2147483647"});
    const auto at = [&](const char* br, const char* lpxosc) {
        Settings s = counts;
        s.push_back({"PHY", "br", br});
        s.push_back({"SYNCTIMING", "LPOSCFREQUENCY", lpxosc});
        return s;
    };
    const std::string firmware = " is longer than the firmware can count.\nIt has been limited to ";
    // The counts and times are first held to their controls, which Open tells.
    using testsupport::held_on_open;
    const char* const phy = "the physical-layer panel";
    const char* const framing = "the framing panel";
    const std::string worper = held_on_open("The wake-on-radio period", "the Wake on Radio panel",
                                            "2 to 65535 ms", "65535 ms");
    const std::string retransmissions =
        held_on_open("The maximum number of retransmissions", "the main panel", "0 to 255", "255");
    const std::string channelstate_held =
        held_on_open("The channel-state period", phy, "0 to 65535 ms", "65535 ms");
    const std::string busy = held_on_open("The busy threshold", phy, "-128 to 63 dBm", "63 dBm");
    const std::string retries =
        held_on_open("The maximum number of listen-before-talk retries", phy, "0 to 255", "255");
    const std::string preamble =
        held_on_open("The preamble length", framing, "0 to 65535 bits", "65535 bits");
    const std::string appended =
        held_on_open("The number of appended preamble bits", framing, "0 to 255 bits", "255 bits");
    const std::string wakeup_held =
        held_on_open("The wake-up preamble", framing, "0 to 100000 ms", "100000 ms");
    const std::string sync =
        held_on_open("The sync word length", framing, "0 to 32 bits", "32 bits");
    const std::string lost = held_on_open("The number of lost packets before re-synchronization",
                                          "the timing panel", "0 to 254 packets", "254 packets");
    // At 2 MS/s 2000 bits a ms beside 65535 preamble bits, in wake on radio. The channel-state
    // period is the retry interval of listen before talk: 65535 ms fit the 640 Hz oscillator
    // and 1 kHz, and 65 ms the synchronized slave's 1 MHz. A later limit of a setting is the
    // one told, in the place of the first.
    const std::string wakeup = "The wake-up preamble" + firmware + "8355 ms.";
    const std::string channelstate = "The channel-state period" + firmware + "65 ms.";
    const auto told = [&](const std::string& channelstate_told, const std::string& wakeup_told) {
        std::string text;
        for (const std::string& m : {worper, retransmissions, channelstate_told, busy, retries,
                                     preamble, appended, wakeup_told, sync, lost})
            text += (text.empty() ? "" : "\n\n") + m;
        return std::vector<std::string>{text};
    };
    const std::vector<std::string> held = told(channelstate_held, wakeup_held);
    const struct {
        Settings settings;
        std::vector<std::string> warnings[3]; // by receive mode
    } cases[] = {
        {at("100", "1000"), {held, held, held}},
        {at("2000000", "1000000"),
         {held, told(channelstate_held, wakeup), told(channelstate, wakeup_held)}},
    };
    for (const auto& c : cases)
        for (std::size_t mode = 0; mode < 3; ++mode)
            open_calculate_save(with_mode(c.settings, mode), c.warnings[mode]);
}

} // namespace
