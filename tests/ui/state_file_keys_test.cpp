// Project Open of state files that leave keys out or hold bytes beyond their fields, and
// projects that Save and Open carry over unchanged: what the panels show after Open is what
// the record holds and what Save writes.
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/ui/userint.h"
#include "support/template_state_file.h"
#include "ui/control.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::describe;
using testsupport::Setting;
using testsupport::Settings;

const std::string kVersionWarning =
    "Project was created by a different version of QM-WaveLore\nCompatibility is not guaranteed.";
const std::string kAddressMoved =
    "The length byte comes first in this framing.\nThe address has been moved after it, to byte 1.";

// A setting that the record holds and a control shows: both, as numbers.
struct Shown {
    const char* name;
    double (*record)();
    double (*panel)();
};
#define SHOWN(name, record, panel)                                                                 \
    Shown {                                                                                        \
        name, [] { return static_cast<double>(record()); },                                        \
            [] { return static_cast<double>(panel()); }                                            \
    }
const Shown kShown[] = {
    SHOWN("packet period", state_get_packetper, gui_get_mainpnl_packetper),
    SHOWN("ack", state_get_ack, gui_get_mainpnl_ack),
    SHOWN("ack retransmissions", state_get_ack_nr_retx, gui_get_mainpnl_ack_nr_retx),
    SHOWN("wake-up period", state_get_worper, gui_get_worpnl_worper),
    SHOWN("RSSI threshold", state_get_wor_rssiabsthr, get_RSSIABSTHR),
    SHOWN("background RSSI threshold", state_get_wor_rssirelthr, get_BGNDRSSITHR),
    SHOWN("preamble length", state_get_preamble_len, gui_get_framing_preamble_len),
    SHOWN("wake-up preamble", state_get_wakeup_preamble_len_ms,
          gui_get_framing_wakeup_preamble_len_ms),
    SHOWN("preamble character", state_get_preamble_char, gui_get_framing_preamble_char),
    SHOWN("preamble unencoded", state_get_preamble_unenc, gui_get_framing_preamble_unenc),
    SHOWN("appended bits", state_get_preamble_appendbits, gui_get_framing_preamble_appendbits),
    SHOWN("appended pattern", state_get_preamble_appendpattern,
          gui_get_framing_preamble_appendpattern),
    SHOWN("sync unencoded", state_get_sync_unenc, gui_get_framing_sync_unenc),
    SHOWN("framing mode", state_get_framingmode, gui_get_framing_framingmode),
    SHOWN("sync word length", state_get_syncword_len, gui_get_framing_syncword_len),
    SHOWN("sync word", state_get_syncword_as_uint, gui_get_framing_syncword_as_uint),
    SHOWN("MAC length", state_get_maclen, gui_get_framing_maclen),
    SHOWN("length byte", state_get_len_byte_enabled, gui_get_framing_len_byte_enabled),
    SHOWN("length position", state_get_lenpos, gui_get_framing_lenpos),
    SHOWN("length bits", state_get_lenbits, gui_get_framing_lenbits),
    SHOWN("length offset", state_get_lenoffs, gui_get_framing_lenoffs),
    SHOWN("maximum length", state_get_pktmaxlen, gui_get_framing_pktmaxlen),
    SHOWN("address", state_get_address_enabled, gui_get_framing_address_enabled),
    SHOWN("address length", state_get_addrlen, gui_get_framing_addrlen),
    SHOWN("address position", state_get_addrpos, gui_get_framing_addrpos),
    SHOWN("master address", state_get_master_addr, gui_get_framing_master_addr),
    SHOWN("slave address", state_get_slave_addr, gui_get_framing_slave_addr),
    SHOWN("address mask", state_get_addr_mask, gui_get_framing_addr_mask),
    SHOWN("sender address", state_get_tx_senderaddr, gui_get_framing_tx_senderaddr),
    SHOWN("sender address position", state_get_senderaddrpos, gui_get_framing_senderaddrpos),
    SHOWN("ACK counter", state_get_use_ackcounter, gui_get_framing_use_ackcounter),
    SHOWN("ACK counter position", state_get_ackcounterpos, gui_get_framing_ackcounterpos),
    SHOWN("CRC mode", state_get_crcmode, gui_get_framing_crcmode),
    SHOWN("CRC init", state_get_crcinit, gui_get_framing_crcinit),
    SHOWN("CRC skips first", state_get_crc_skip_first, gui_get_framing_crc_skip_first),
    SHOWN("MSB first", state_get_msb_first, gui_get_framing_msb_first),
    SHOWN("SFD callback", state_get_sfdcallback, gui_get_framing_sfdcallback),
    SHOWN("accept flags", state_get_pktacceptflags, gui_get_framing_pktacceptflags),
    SHOWN("counter", state_get_insert_counter, gui_get_framing_insert_counter),
    SHOWN("counter position", state_get_counter_pos, gui_get_framing_counter_pos),
};
#undef SHOWN

// What Save writes: the generated files by name, and the state file.
struct Saved {
    std::map<std::string, std::string> generated;
    std::string state;
};

// The first line where two texts differ, or "" where they are the same.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream in_a(a), in_b(b);
    std::string line_a, line_b;
    for (int n = 1;; ++n) {
        const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
        const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
        if (!more_a && !more_b) return "";
        if (more_a != more_b || line_a != line_b)
            return "line " + std::to_string(n) + ": [" + (more_a ? line_a : "(none)") + "] [" +
                   (more_b ? line_b : "(none)") + "]";
    }
}

// Both saves wrote the same files.
void expect_same(const Saved& a, const Saved& b) {
    EXPECT_EQ(first_difference(a.state, b.state), "") << STATE_FILE_NAME;
    for (const auto& [name, text] : a.generated) {
        const auto other = b.generated.find(name);
        ASSERT_NE(other, b.generated.end()) << name;
        EXPECT_EQ(first_difference(text, other->second), "") << name;
    }
    EXPECT_EQ(a.generated.size(), b.generated.size());
}

class StateFileKeys : public testsupport::TemplateProjectFixture {
  protected:
    // Project Open of the text, then what the record holds against what the panels show.
    void open(const std::string& text, const std::vector<std::string>& warnings = {}) {
        open_project(fe_, text, warnings);
        EXPECT_NO_THROW(fe_.check_script_done());
        for (const Shown& s : kShown)
            EXPECT_EQ(s.record(), s.panel()) << s.name;
    }

    // Calculate and Save as the user does.
    Saved save() {
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        Saved saved;
        for (const fs::directory_entry& e :
             fs::recursive_directory_iterator(project_ / CODE_SNIPPETS_DIR))
            if (e.is_regular_file())
                saved.generated[fs::relative(e.path(), project_).string()] =
                    *project_dir_.text_of(fs::relative(e.path(), project_));
        saved.state = *project_dir_.text_of(STATE_FILE_NAME);
        EXPECT_FALSE(saved.generated.empty());
        return saved;
    }

    // What Save wrote, opened first after start-up and saved again, is what it was.
    void expect_saved_again(const Saved& saved) {
        restart();
        open(saved.state);
        expect_same(saved, save());
    }

    // The value of a constant in a generated file, as written; "" when it is not there.
    std::string constant(const char* file, const std::string& name) const {
        const std::string text = generated(file);
        const std::size_t at = text.find(" " + name + " = ");
        if (at == std::string::npos) return "";
        const std::size_t from = at + name.size() + 4;
        return text.substr(from, text.find(';', from) - from);
    }
};

// A project that differs from the template in every key but the version, the extended mode,
// which Open only ever switches on, and the registers, which every Open reloads. A key added
// to the template needs its other value here.
const Settings kOtherProject = {
    {nullptr, "compiler", "1"},
    {"MODE", "txmode", "2"},
    {"MODE", "rxmode", "1"},
    {"MODE", "packetgap", "500.000000"},
    {"MODE", "worper", "100"},
    {"MODE", "ack", "1"},
    {"MODE", "ack_nr_retx", "3"},
    {"RXSTARTUP", "RSSIABSTHR", "0xB0"},
    {"RXSTARTUP", "BGNDRSSITHR", "0x0A"},
    {"RXSTARTUP", "compute_bgndrssi", "1"},
    {"KITCONFIG", "kittype_0", "1"},
    {"KITCONFIG", "use_lcd_0", "0"},
    {"KITCONFIG", "use_dbglink_0", "0"},
    {"KITCONFIG", "use_com0_0", "1"},
    {"KITCONFIG", "dbgmsg_0", "1"},
    {"KITCONFIG", "mcusleep_0", "0"},
    {"PINCONFIG", "refosc", "0x00"},
    {"PINCONFIG", "vcocal", "0x01"},
    {"PINCONFIG", "pa", "0x02"},
    {"PINCONFIG", "lf", "0x01"},
    {"PINCONFIG", "vcomode", "0x01"},
    {"PINCONFIG", "pinfuncantsel", "0x02"},
    {"PINCONFIG", "pinfuncpwramp", "0x02"},
    {"PINCONFIG", "pinfuncirq", "0xC3"},
    {"PINCONFIG", "pinfuncsysclk", "0x81"},
    {"PINCONFIG", "pinfuncdclk", "0x44"},
    {"PINCONFIG", "pinfuncdata", "0x81"},
    {"PINCONFIG", "dacconfig", "0x40"},
    {"PINCONFIG", "dacvalue", "0x1234"},
    {"PHY", "fcarrier", "433920000.000000"},
    {"PHY", "rfdiv", "1"},
    {"PHY", "manual_vcoi", "0x01"},
    {"PHY", "vcoi", "0x20"},
    {"PHY", "cpi_tx", "0x0A"},
    {"PHY", "cpi_rx", "0x0B"},
    {"PHY", "filt_tx", "0x03"},
    {"PHY", "filt_rx", "0x04"},
    {"PHY", "afsk_mark", "1300.000000"},
    {"PHY", "afsk_space", "2100.000000"},
    {"PHY", "fxtal", "16000000.000000"},
    {"PHY", "maxafc_outer", "1234.500000"},
    {"PHY", "br", "2400.000000"},
    {"PHY", "chbw", "50000.000000"},
    {"PHY", "modulation", "0x08"},
    {"PHY", "modh", "1.000000"},
    {"PHY", "halfdev", "800.000000"},
    {"PHY", "txpwr", "-3.500000"},
    {"PHY", "bw", "12500.000000"},
    {"PHY", "encoding", "0x0A"},
    {"PHY", "xtalcap", "0x0C"},
    {"PHY", "adcclkdiv", "0x01"},
    {"PHY", "nrchannels", "4"},
    {"PHY", "acq_channelstate", "1"},
    {"PHY", "channelstate_per", "250"},
    {"PHY", "fec", "1"},
    {"PHY", "chanbusythr", "-85"},
    {"PHY", "lbt_retries", "5"},
    {"PHY", "lbt_forcetx", "1"},
    {"PHY", "manualfif", "1"},
    {"PHY", "fif", "123456.789000"},
    {"FRAMING", "preamble_len", "48"},
    {"FRAMING", "preamble_char", "0x55"},
    {"FRAMING", "preamble_unenc", "0"},
    {"FRAMING", "preamble_appendbits", "4"},
    {"FRAMING", "preamble_appendpattern", "0xC0"},
    {"FRAMING", "wakeup_preamble_len", "120"},
    {"FRAMING", "sync_unenc", "1"},
    {"FRAMING", "framing_mode", "0x02"},
    {"FRAMING", "syncword_len", "24"},
    {"FRAMING", "syncword", "0x930B51DE"},
    {"FRAMING", "len_byte_enabled", "0"},
    {"FRAMING", "lenpos", "0x01"},
    {"FRAMING", "lenbits", "0x07"},
    {"FRAMING", "lenoffs", "0x02"},
    {"FRAMING", "pktmaxlen", "0x40"},
    {"FRAMING", "addrlen", "0x01"},
    {"FRAMING", "addrpos", "0x02"},
    {"FRAMING", "master_addr", "0x12"},
    {"FRAMING", "slave_addr", "0xABCDEF01"},
    {"FRAMING", "addr_mask", "0xFF"},
    {"FRAMING", "sfdcallback", "1"},
    {"FRAMING", "msb_first", "1"},
    {"FRAMING", "crc_skip_first", "1"},
    {"FRAMING", "crcmode", "0x1"},
    {"FRAMING", "crcinit", "0x00001D0F"},
    {"FRAMING", "pktacceptflags", "0x14"},
    {"FRAMING", "insert_counter", "0"},
    {"FRAMING", "counter_pos", "2"},
    {"FRAMING", "maclen", "4"},
    {"FRAMING", "use_ackcounter", "1"},
    {"FRAMING", "ackcounterpos", "5"},
    {"FRAMING", "senderaddrpos", "6"},
    {"FRAMING", "tx_senderaddr", "1"},
    {"FRAMING", "pktdata", "01_AB"},
    {"SYNCTIMING", "LPOSCFREQUENCY", "32000.000000"},
    {"SYNCTIMING", "LPOSCPPM", "50.000000"},
    {"SYNCTIMING", "POWERUPDELAY", "2.500000"},
    {"SYNCTIMING", "RESYNCTIMEOUTPU", "90.000000"},
    {"SYNCTIMING", "RESYNCNLOST", "7"},
    {"SYNCTIMING", "RESYNCTIMEOUT", "4"},
    {"SYNCTIMING", "RESYNCPAUSE", "300.000000"},
    {"SYNCTIMING", "RADIOXTALPRESTART", "0.002000"},
    {"SYNCTIMING", "RXMARGIN", "0.000375"},
    {"SYNCTIMING", "RXMARGINRESYNC", "0.001500"},
    {"VCOCAL", "MINFREQ", "8.5e+08"},
    {"VCOCAL", "MAXFREQ", "9.12346e+08"},
    {"VCOCAL", "RANGEBORDERPOLY", "8.4e+08 1.5e+07 -12345.7"},
    {"VCOCAL", "VCOIPOLY0", "0 1e-07"},
    {"VCOCAL", "VCOIPOLY1", "1.5 2e-07"},
    {"VCOCAL", "VCOIPOLY2", "3 3e-07"},
    {"VCOCAL", "VCOIPOLY3", "4.5 4e-07"},
    {"VCOCAL", "VCOIPOLY4", "6 5e-07"},
    {"VCOCAL", "VCOIPOLY5", "7.5 6e-07"},
    {"VCOCAL", "VCOIPOLY6", "9 7e-07"},
    {"VCOCAL", "VCOIPOLY7", "10.5 8e-07"},
    {"VCOCAL", "VCOIPOLY8", "12 9e-07"},
    {"VCOCAL", "VCOIPOLY9", "13.5 1e-06"},
    {"VCOCAL", "VCOIPOLY10", "15 1.1e-06"},
    {"VCOCAL", "VCOIPOLY11", "16.5 1.2e-06"},
    {"VCOCAL", "VCOIPOLY12", "18 1.3e-06"},
    {"VCOCAL", "VCOIPOLY13", "19.5 1.4e-06"},
    {"VCOCAL", "VCOIPOLY14", "21 1.5e-06"},
    {"VCOCAL", "VCOIPOLY15", "22.5 1.6e-06"},
};

// Each key of the template left out in turn, opened in a tool just started: the panels show
// what the record holds, and Save writes what a file that holds the key with that value
// gives. Opened after another project, that file gives the same: a key that a file leaves out
// gets what it gets first after start-up, whatever was open before.
TEST_F(StateFileKeys, EveryKeyLeftOutOpensAsThePanelsShowItAfterAnyProject) {
    // Section ("" for the root) and key, kept apart from the template that each start reloads.
    std::vector<std::pair<std::string, std::string>> keys;
    for (pugi::xml_node n = template_.document_element().first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        bool leaf = true;
        for (pugi::xml_node key = n.first_child(); key; key = key.next_sibling()) {
            if (key.type() != pugi::node_element) continue;
            keys.emplace_back(n.name(), key.name());
            leaf = false;
        }
        if (leaf) keys.emplace_back("", n.name());
    }
    ASSERT_GT(keys.size(), 100u);
    for (const auto& [section, key] : keys) {
        if (key == "WAVELOREVERSION" || key == "iv" || key == "REGISTERS") continue;
        const pugi::xml_node parent = section.empty()
                                          ? template_.document_element()
                                          : template_.document_element().child(section.c_str());
        const std::string own = parent.child(key.c_str()).child_value();
        const auto other =
            std::find_if(kOtherProject.begin(), kOtherProject.end(), [&](const Setting& s) {
                return (s.section ? s.section : "") == section && s.key == key;
            });
        ASSERT_NE(other, kOtherProject.end()) << section << "/" << key;
        EXPECT_NE(other->text, own) << section << "/" << key;
    }
    const std::string other_project = state_file(kOtherProject);

    for (const auto& [section, key] : keys) {
        const Setting left_out = {section.empty() ? nullptr : section.c_str(), key.c_str(), {}};
        SCOPED_TRACE(describe({left_out}));
        const std::vector<std::string> warnings =
            key == "WAVELOREVERSION" ? std::vector{kVersionWarning} : std::vector<std::string>{};
        restart();
        open(state_file({left_out}), warnings);
        const Saved first = save();
        expect_saved_again(first);

        restart();
        open(other_project);
        open(state_file({left_out}), warnings);
        expect_same(save(), first);
    }
}

// Without a wake-up period the panel's shortest, 2 ms, holds, in the record and in what Save
// writes: one tick of the firmware's 640 Hz oscillator. A file's 1 ms, which is no tick, is
// held there and told.
TEST_F(StateFileKeys, NoWakeUpPeriodGivesThePeriodThePanelShows) {
    open(state_file({{"MODE", "worper", std::nullopt}}));
    EXPECT_EQ(gui_get_worpnl_worper(), 2);
    const Saved without = save();
    EXPECT_EQ(constant("config.c", "qmradio_wor_period"), "1");
    restart();
    open(state_file({{"MODE", "worper", "1"}}),
         {"The wake-on-radio period of the project lies beyond what the Wake on Radio panel "
          "holds (2 to 65535 ms).\nIt has been limited to 2 ms."});
    expect_same(save(), without);
}

// Bytes of the file beyond their fields are held at their controls' limits, never wrapped to
// their low byte, and negative counts at 0; Open tells what it held.
TEST_F(StateFileKeys, ByteFieldsAreHeldNotWrapped) {
    const char* const maclen = "The MAC header length";
    const char* const counter = "The position of the packet counter";
    const char* const ackcounter = "The position of the sequence number";
    const char* const sender = "The position of the sender's address";
    const char* const retries = "The maximum number of listen-before-talk retries";
    const char* const xtalcap = "The crystal capacitance (XTALCAP)";
    const char* const address = "The address length";
    const struct {
        Setting setting;
        int (*field)();
        int held;
        const char* what; // as Open tells it, with the range of its control and its limit
        const char* range;
        const char* limit;
    } cases[] = {
        {{"FRAMING", "maclen", "300"},
         [] { return int{state_get_maclen()}; },
         255,
         maclen,
         "0 to 255 bytes",
         "255 bytes"},
        {{"FRAMING", "maclen", "256"},
         [] { return int{state_get_maclen()}; },
         255,
         maclen,
         "0 to 255 bytes",
         "255 bytes"},
        {{"FRAMING", "maclen", "-5"},
         [] { return int{state_get_maclen()}; },
         0,
         maclen,
         "0 to 255 bytes",
         "0 bytes"},
        // Then within the payload of 9 bytes: its last two (258 used to wrap to 2).
        {{"FRAMING", "counter_pos", "258"},
         [] { return int{state_get_counter_pos()}; },
         7,
         counter,
         "0 to 255",
         "7"},
        {{"FRAMING", "counter_pos", "-1"},
         [] { return int{state_get_counter_pos()}; },
         0,
         counter,
         "0 to 255",
         "0"},
        {{"FRAMING", "ackcounterpos", "260"},
         [] { return int{state_get_ackcounterpos()}; },
         255,
         ackcounter,
         "0 to 255",
         "255"},
        {{"FRAMING", "ackcounterpos", "-1"},
         [] { return int{state_get_ackcounterpos()}; },
         0,
         ackcounter,
         "0 to 255",
         "0"},
        {{"FRAMING", "senderaddrpos", "259"},
         [] { return int{state_get_senderaddrpos()}; },
         255,
         sender,
         "0 to 255",
         "255"},
        {{"FRAMING", "senderaddrpos", "-300"},
         [] { return int{state_get_senderaddrpos()}; },
         0,
         sender,
         "0 to 255",
         "0"},
        {{"PHY", "lbt_retries", "300"},
         [] { return int{get_phy_lbt_retries()}; },
         255,
         retries,
         "0 to 255",
         "255"},
        {{"PHY", "lbt_retries", "-1"},
         [] { return int{get_phy_lbt_retries()}; },
         0,
         retries,
         "0 to 255",
         "0"},
        {{"PHY", "xtalcap", "0x12C"},
         [] { return int{get_xtalcap()}; },
         255,
         xtalcap,
         "0 to 255",
         "255"},
        {{"PHY", "xtalcap", "0x100"},
         [] { return int{get_xtalcap()}; },
         255,
         xtalcap,
         "0 to 255",
         "255"},
        // The firmware's address has 4 bytes.
        {{"FRAMING", "addrlen", "0x05"},
         [] { return int{state_get_addrlen()}; },
         4,
         address,
         "0 to 4 bytes",
         "4 bytes"},
        {{"FRAMING", "addrlen", "0x80"},
         [] { return int{state_get_addrlen()}; },
         4,
         address,
         "0 to 4 bytes",
         "4 bytes"},
        {{"FRAMING", "addrlen", "0xFF"},
         [] { return int{state_get_addrlen()}; },
         4,
         address,
         "0 to 4 bytes",
         "4 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe({c.setting}));
        const std::string holder = std::string(c.setting.section) == "PHY"
                                       ? "the physical-layer panel"
                                       : "the framing panel";
        open(state_file({c.setting}),
             {testsupport::held_on_open(c.what, holder, c.range, c.limit)});
        EXPECT_EQ(c.field(), c.held);
        const Saved saved = save();
        expect_constants_in_their_types();
        expect_saved_again(saved);
    }
}

// The VCO current of a file without one, set by hand or not, is what the file gets opened
// first after start-up, whatever project was open before.
TEST_F(StateFileKeys, NoVcoCurrentOpensTheSameAfterAnyProject) {
    for (const char* manual : {"0x00", "0x01"}) {
        SCOPED_TRACE(std::string("manual VCOI ") + manual);
        restart();
        const std::string without =
            state_file({{"PHY", "manual_vcoi", manual}, {"PHY", "vcoi", std::nullopt}});
        open(without);
        const int first = get_vcoi();
        const Saved fresh = save();
        std::string iref = state_file({});
        const std::string no_registers = "<REGISTERS />";
        iref.replace(iref.find(no_registers), no_registers.size(),
                     "<REGISTERS><REGISTER addr=\"0xF0D\" value=\"0x07\" xpertvalue=\"0x07\" "
                     "mask=\"0xFF\" usexpertvalue=\"0x01\" /></REGISTERS>");
        const struct {
            const char* what;
            std::string text;
        } befores[] = {
            {"VCO current by hand",
             state_file({{"PHY", "manual_vcoi", "0x01"}, {"PHY", "vcoi", "0x30"}})},
            {"RF divider",
             state_file({{"PHY", "fcarrier", "433920000.000000"}, {"PHY", "rfdiv", "1"}})},
            {"VCO mode", state_file({{"PINCONFIG", "vcomode", "0x02"},
                                     {"PHY", "fcarrier", "169000000.000000"}})},
            {"reference current", iref},
        };
        for (const auto& before : befores) {
            SCOPED_TRACE(before.what);
            restart();
            open(before.text);
            open(without);
            EXPECT_EQ(get_vcoi(), first);
            expect_same(save(), fresh);
        }
    }
}

// The longest LPXOSC settling time that the firmware's ms count holds, read from a file or
// typed into its panel, keeps its count over Save and Open and opens again without a warning.
TEST_F(StateFileKeys, LongestSettlingTimeKeepsItsCountOverSaveAndOpen) {
    const Settings synchronized = {{"MODE", "rxmode", "2"}, {"MODE", "txmode", "1"}};
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "read");
        restart();
        Settings settings = synchronized;
        if (!typed) settings.push_back({"SYNCTIMING", "POWERUPDELAY", "65.535"});
        open(state_file(settings));
        if (typed) {
            DisplayPanel(SynctimingPnlNum);
            fe_.commit_value(SynctimingPnlNum, SYNCTIMING_PUDELAY, 65.535);
        }
        const Saved saved = save();
        // The last whole tick of 32768 Hz within 65.535 s, 65.534973 s, in whole ms.
        EXPECT_EQ(constant("configmaster.c", "lpxosc_settlingtime"), "65534");
        expect_saved_again(saved);
        EXPECT_EQ(constant("configmaster.c", "lpxosc_settlingtime"), "65534");
        EXPECT_EQ(constant("configslave.c", "lpxosc_settlingtime"), "65534");
    }
}

// In the Wireless M-Bus formats the length byte is the frame's first: its position is held at
// 0, and an address there moves after it, told once. Only the extended mode offers these
// formats, and a file that holds one opens in it, saved in it or not.
TEST_F(StateFileKeys, WirelessMBusPutsTheLengthByteFirstOnOpen) {
    for (const char* crcmode : {"0x8", "0x9"}) {
        for (const char* extended : {"1", "0"}) {
            SCOPED_TRACE(std::string(crcmode) + " iv " + extended);
            restart();
            open(state_file({{nullptr, "iv", extended},
                             {"FRAMING", "crcmode", crcmode},
                             {"FRAMING", "lenpos", "0x02"},
                             {"FRAMING", "addrpos", "0x00"}}),
                 {kAddressMoved});
            EXPECT_EQ(is_internalversion(), 1);
            EXPECT_EQ(state_get_lenpos(), 0);
            EXPECT_EQ(state_get_addrpos(), 1);
            const Saved saved = save();
            EXPECT_EQ(constant("config.c", "qmradio_framing_lenpos"), "0");
            EXPECT_EQ(constant("config.c", "qmradio_framing_destaddrpos"), "1");
            expect_saved_again(saved);
        }
    }
}

// Chosen on the panel, a Wireless M-Bus format moves an address at byte 0 after the length
// byte, told once.
TEST_F(StateFileKeys, WirelessMBusPutsTheLengthByteFirstWhenChosen) {
    for (const uint8_t crcmode : {CRCMODE_WMBUS_A, CRCMODE_WMBUS_B}) {
        SCOPED_TRACE(int{crcmode});
        restart();
        open(state_file({{nullptr, "iv", "1"}, {"FRAMING", "addrpos", "0x00"}}));
        ASSERT_EQ(state_get_addrpos(), 0);
        DisplayPanel(FramingPnlNum);
        fe_.expect_message("Warning", kAddressMoved);
        fe_.commit_value(FramingPnlNum, FRAMING_CRCMODE, int{crcmode});
        EXPECT_NO_THROW(fe_.check_script_done());
        EXPECT_EQ(state_get_addrpos(), 1);
        EXPECT_EQ(gui_get_framing_addrpos(), 1);
        save();
        EXPECT_EQ(constant("config.c", "qmradio_framing_destaddrpos"), "1");
    }
}

} // namespace
