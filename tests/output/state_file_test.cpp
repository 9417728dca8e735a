#include "output/fileio.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/applied_limits.h"
#include "engine/compute_defaults.h"
#include "engine/compute_timing.h"
#include "engine/compute_vco.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/headless_frontend.h"
#include "support/panel_fixture.h"
#include "support/panel_snapshot.h"
#include "support/temp_dir.h"
#include "ui/resource/panel_handles.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::panel_snapshot;

const std::string kVersion = version;
const std::string kVersionMin = versionmin;
const char* const kVersionWarning =
    "Project was created by a different version of QM-WaveLore\nCompatibility is not guaranteed.";
// Bytes: the largest state file that is read.
constexpr std::uintmax_t kStateFileLimit = 64 * 1024 * 1024;

// Stand-ins for the ui's extended-mode flag and expert panel.
int extended_mode;
int xpert_table_builds;

// The tool as a fresh start leaves it: panels loaded, settings record, stored calibration
// and register table as at program start; everything is put back after each test.
class StateFileTest : public testsupport::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        saved_state_ = state;
        saved_cal_ = vcocalib_stored;
        saved_hooks_ = panel_hooks;
        saved_dir_ = projectdir;
        fresh_settings();
        panel_hooks.is_internalversion = [] { return extended_mode; };
        panel_hooks.set_internalversion = [] { extended_mode = 1; };
        panel_hooks.init_xpert_table = [] { ++xpert_table_builds; };
        projectdir = dir_.path();
    }
    void TearDown() override {
        EXPECT_NO_THROW(front_.check_script_done());
        projectdir = saved_dir_;
        panel_hooks = saved_hooks_;
        vcocalib_stored = saved_cal_;
        state = saved_state_;
        PanelFixture::TearDown();
    }

    static void fresh_settings() {
        state = StateRecord{};
        state.framing_part.framingmode = 3;
        vcocalib_stored = vcocalib{};
        vcocalib_stored.minfreq = 1.0;
        extended_mode = 0;
        xpert_table_builds = 0;
        InitRegisters(0);
    }
    // A restart of the tool between saving and opening.
    static void restart_tool() {
        testsupport::unload_all_panels();
        ASSERT_TRUE(testsupport::load_all_panels());
        fresh_settings();
    }

    std::string save() {
        const sys::Status s = write_xml();
        EXPECT_TRUE(s.ok) << s.error;
        return dir_.text_of(STATE_FILE_NAME).value_or("");
    }
    int open_text(const std::string& xml) {
        dir_.put("open/qmwavelorestate.xml", xml);
        return read_xml(dir_ / "open/qmwavelorestate.xml");
    }
    // A state file of this version with the given elements after the version element.
    static std::string file_with(const std::string& body) {
        return std::string("<?xml version=\"1.0\"?>\n<QMWaveLoreState><WAVELOREVERSION "
                           "wlversion=\"") +
               kVersion + "\" wlversionmin=\"" + kVersionMin + "\" />" + body +
               "</QMWaveLoreState>\n";
    }

    testsupport::TempDir dir_{"qmw_state_file_"};
    ui::HeadlessFrontEnd front_;

  private:
    StateRecord saved_state_;
    vcocalib saved_cal_;
    PanelHooks saved_hooks_;
    std::filesystem::path saved_dir_;
};

// The text of section/key in a state file text; "<missing>" when there is none.
std::string key_in(const std::string& file, const char* section, const char* key) {
    pugi::xml_document doc;
    if (!doc.load_string(file.c_str())) return "<not xml>";
    const pugi::xml_node k = doc.document_element().child(section).child(key);
    return k ? k.child_value() : "<missing>";
}

// A state file text without its register section, which every read reloads and the rules'
// receiver front-end entries rewrite.
std::string without_registers(const std::string& file) {
    const std::size_t from = file.find("<REGISTERS");
    const std::size_t to = file.find("<MODE>", from);
    if (from == std::string::npos || to == std::string::npos) return file;
    return file.substr(0, from) + file.substr(to);
}

// The register section as the writer lays it out: a line per entry with a mask or an
// override, in index order. Names are taken from the table unless escaped gives the text
// that the file must hold for them.
std::string register_section(const std::map<int, std::string>& escaped = {}) {
    std::string lines;
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        if (r.mask == 0 && r.usexpertvalue == 0) continue;
        const auto e = escaped.find(i);
        const std::string name =
            e != escaped.end() ? e->second : std::string(r.name, strnlen(r.name, sizeof r.name));
        char line[256];
        std::snprintf(line, sizeof line,
                      "\t\t<REGISTER name=\"%s\" addr=\"0x%03X\" value=\"0x%02X\" "
                      "xpertvalue=\"0x%02X\" mask=\"0x%02X\" usexpertvalue=\"0x%02X\" />\n",
                      name.c_str(), static_cast<unsigned>(i), r.value, r.xpertvalue, r.mask,
                      r.usexpertvalue);
        lines += line;
    }
    return lines.empty() ? "\t<REGISTERS />\n" : "\t<REGISTERS>\n" + lines + "\t</REGISTERS>\n";
}

// A state file text with its register section replaced.
std::string with_registers(const std::string& file, const std::string& section) {
    const std::size_t from = file.find("\t<REGISTERS");
    const std::size_t to = file.find("\t<MODE>", from);
    if (from == std::string::npos || to == std::string::npos) return "<no register section>";
    return file.substr(0, from) + section + file.substr(to);
}

// Every entry of the table with a value, an expert value, a mask and a flag of its own;
// every entry is stored.
void fill_register_table() {
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        qm7310_reg& r = qm7310_regs[i];
        r.value = static_cast<uint8_t>(i);
        r.xpertvalue = static_cast<uint8_t>(i * 7 + 3);
        r.mask = static_cast<uint8_t>(i % 5 == 0 ? 0 : i * 3 | 1);
        r.usexpertvalue = i % 5 == 0 ? 1 : 0;
    }
}

void set_payload(const std::vector<uint8_t>& bytes) {
    state_set_payload_and_len(bytes.data(), static_cast<unsigned>(bytes.size()));
}

std::vector<uint8_t> payload() {
    return {state_get_payload(), state_get_payload() + state_get_payloadlen()};
}

std::vector<uint8_t> counting_bytes(unsigned n) {
    std::vector<uint8_t> b(n);
    for (unsigned i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

// A project that differs from the defaults in every section: the extended mode and the IAR
// compiler; an expert override, a computed and a masked register entry; on-demand transmit,
// wake-on-radio receive and acknowledgements; a 433.92 MHz FSK link at 2400 symbols/s with
// Manchester and differential coding; every framing field; the synchronized timing; and a
// VCO calibration.
void configure_project() {
    extended_mode = 1;
    state_set_compiler(1);
    // 0x011: override without a computed value; 0x010 changed but neither written nor
    // overridden, so not stored.
    qm7310_regs[0x011].value = 0x05;
    qm7310_regs[0x011].xpertvalue = 0x0F;
    qm7310_regs[0x011].usexpertvalue = 1;
    qm7310_regs[0x010].value = 0x77;
    Write_QM12_Reg(0x1030, 0x12);
    Write_QM12_Mask(0x3006, 0x0C, 0x0F);

    state_set_txmode(2);
    state_set_rxmode(1);
    state_set_packetper(0.5);
    state_set_worper(100);
    state_set_ack(1);
    state_set_ack_nr_retx(3);
    state_set_wor_rssiabsthr(-80);
    state_set_wor_rssirelthr(10);
    state_set_wor_trigger_on_energy(1);

    set_hwcfg_kittype(0);
    set_hwcfg_use_lcd(0);
    set_hwcfg_use_dbglink(1);
    set_hwcfg_use_com0(1);
    set_hwcfg_dbgmsg(1);
    set_hwcfg_mcusleep(0);

    set_pinconfig(0, 1, 2, 1, 1, 0x02, 0x01, 0xC3, 0x81, 0x44, 0x81, 0x40, 0x1234);

    phyl p = get_phyl();
    p.fcarrier = 433920000.0;
    p.rfdiv = 1;
    p.manual_vcoi = 1;
    p.vcoi = 0x20;
    p.cpi_tx = 0x0A;
    p.cpi_rx = 0x0B;
    p.filt_tx = 3;
    p.filt_rx = 4;
    p.afsk_mark = 1300.0;
    p.afsk_space = 2100.0;
    p.fxtal = 16000000.0;
    p.br = 2400.0;
    p.chbw = 50000.0;
    p.modulation = MOD_FSK;
    p.modh = 2.0 / 3.0;
    p.halfdev = 800.0;
    p.txpwr = -3.5;
    p.bw = 12500.0;
    p.encoding = ENC_MANCH | ENC_DIFF;
    p.xtalcap = 0x0C;
    p.nrchannels = 4;
    p.acq_channelstate = 1;
    p.channelstate_per = 250;
    p.fec = 0;
    p.chanbusythr = -85;
    p.lbt_retries = 5;
    p.lbt_forcetx = 1;
    set_phyl(p);
    state_set_maxafc_outer(1234.5);
    set_adcclkdiv(1);
    state_set_manualfif(1);
    state_set_fif(123456.789);

    state_set_preamble_len(48);
    state_set_preamble_char(0x55);
    state_set_preamble_unenc(0);
    state_set_preamble_appendbits(4);
    state_set_preamble_appendpattern(0xC0);
    state_set_wakeup_preamble_len_ms(120);
    state_set_sync_unenc(1);
    state_set_framingmode(3);
    state_set_syncword_len(24);
    state_set_syncword_as_uint(0x930B51DE);
    state_set_len_byte_enabled(1);
    state_set_lenpos(1);
    state_set_lenbits(7);
    state_set_lenoffs(2);
    state_set_pktmaxlen(0x40);
    state_set_addrlen(2);
    state_set_address_enabled(1);
    state_set_addrpos(2);
    state_set_master_addr(0x12);
    state_set_slave_addr(0xABCDEF01);
    state_set_addr_mask(0xFFFF);
    state_set_sfdcallback(1);
    state_set_msb_first(1);
    state_set_crc_skip_first(1);
    state_set_crcmode(1);
    state_set_crcinit(0x1D0F);
    state_set_pktacceptflags(0x14);
    state_set_insert_counter(1);
    state_set_counter_pos(2);
    state_set_maclen(4);
    state_set_use_ackcounter(1);
    state_set_ackcounterpos(5);
    state_set_senderaddrpos(6);
    state_set_tx_senderaddr(1);
    set_payload({0x01, 0xAB});

    // The times on whole ticks of 32000 Hz, where the panel keeps them.
    set_lpxoscfrequency(32000.0);
    set_lposc_ppm(50.0);
    set_powerupdelay(2.5);
    set_resync_timeout_after_powerup(90.0);
    set_resync_after_N_lost_packets(7);
    set_resync_timeout(4);
    set_resync_pause(300.0);
    set_radio_xtal_prestart(0.002);
    set_rx_margin(0.000375);
    set_rx_margin_after_resync(0.0015);

    vcocalib c{};
    c.minfreq = 850000000.0;
    c.maxfreq = 912345678.9;
    c.rangeborderpoly[0] = 840000000.0;
    c.rangeborderpoly[1] = 15000000.0;
    c.rangeborderpoly[2] = -12345.678;
    for (int i = 0; i < 16; ++i) {
        c.vcoipoly[i][0] = 1.5 * i;
        c.vcoipoly[i][1] = 1e-7 * (i + 1);
    }
    set_vcocalib(c);
}

const char* const kConfiguredFile = R"(<?xml version="1.0"?>
<QMWaveLoreState>
	<WAVELOREVERSION wlversion="QM-WaveLore v2.6" wlversionmin="c" />
	<iv>1</iv>
	<compiler>1</compiler>
	<REGISTERS>
		<REGISTER name="QM7310_ENCODING" addr="0x011" value="0x05" xpertvalue="0x0F" mask="0x00" usexpertvalue="0x01" />
		<REGISTER name="QM7310_PLLLOOP" addr="0x1030" value="0x12" xpertvalue="0x00" mask="0xFF" usexpertvalue="0x00" />
		<REGISTER name="QM7310_RSSIREFERENCE" addr="0x3006" value="0x0C" xpertvalue="0x00" mask="0x0F" usexpertvalue="0x00" />
	</REGISTERS>
	<MODE>
		<txmode>2</txmode>
		<rxmode>1</rxmode>
		<packetgap>500.000000</packetgap>
		<worper>100</worper>
		<ack>1</ack>
		<ack_nr_retx>3</ack_nr_retx>
	</MODE>
	<RXSTARTUP>
		<RSSIABSTHR>0xB0</RSSIABSTHR>
		<BGNDRSSITHR>0x0A</BGNDRSSITHR>
		<compute_bgndrssi>1</compute_bgndrssi>
	</RXSTARTUP>
	<KITCONFIG>
		<kittype_0>0</kittype_0>
		<use_lcd_0>0</use_lcd_0>
		<use_dbglink_0>1</use_dbglink_0>
		<use_com0_0>1</use_com0_0>
		<dbgmsg_0>1</dbgmsg_0>
		<mcusleep_0>0</mcusleep_0>
	</KITCONFIG>
	<PINCONFIG>
		<refosc>0x00</refosc>
		<vcocal>0x01</vcocal>
		<pa>0x02</pa>
		<lf>0x01</lf>
		<vcomode>0x01</vcomode>
		<pinfuncantsel>0x02</pinfuncantsel>
		<pinfuncpwramp>0x01</pinfuncpwramp>
		<pinfuncirq>0xC3</pinfuncirq>
		<pinfuncsysclk>0x81</pinfuncsysclk>
		<pinfuncdclk>0x44</pinfuncdclk>
		<pinfuncdata>0x81</pinfuncdata>
		<dacconfig>0x40</dacconfig>
		<dacvalue>0x1234</dacvalue>
	</PINCONFIG>
	<PHY>
		<fcarrier>433920000.000000</fcarrier>
		<rfdiv>1</rfdiv>
		<manual_vcoi>0x01</manual_vcoi>
		<vcoi>0x20</vcoi>
		<cpi_tx>0x0A</cpi_tx>
		<cpi_rx>0x0B</cpi_rx>
		<filt_tx>0x03</filt_tx>
		<filt_rx>0x04</filt_rx>
		<afsk_mark>1300.000000</afsk_mark>
		<afsk_space>2100.000000</afsk_space>
		<fxtal>16000000.000000</fxtal>
		<maxafc_outer>1234.500000</maxafc_outer>
		<br>2400.000000</br>
		<chbw>50000.000000</chbw>
		<modulation>0x08</modulation>
		<modh>0.666667</modh>
		<halfdev>800.000000</halfdev>
		<txpwr>-3.500000</txpwr>
		<bw>12500.000000</bw>
		<encoding>0x0A</encoding>
		<xtalcap>0x0C</xtalcap>
		<adcclkdiv>0x01</adcclkdiv>
		<nrchannels>4</nrchannels>
		<acq_channelstate>1</acq_channelstate>
		<channelstate_per>250</channelstate_per>
		<fec>0</fec>
		<chanbusythr>-85</chanbusythr>
		<lbt_retries>5</lbt_retries>
		<lbt_forcetx>1</lbt_forcetx>
		<manualfif>1</manualfif>
		<fif>123456.789000</fif>
	</PHY>
	<FRAMING>
		<preamble_len>48</preamble_len>
		<preamble_char>0x55</preamble_char>
		<preamble_unenc>0</preamble_unenc>
		<preamble_appendbits>4</preamble_appendbits>
		<preamble_appendpattern>0xC0</preamble_appendpattern>
		<wakeup_preamble_len>120</wakeup_preamble_len>
		<sync_unenc>1</sync_unenc>
		<framing_mode>0x03</framing_mode>
		<syncword_len>24</syncword_len>
		<syncword>0x930B51DE</syncword>
		<len_byte_enabled>1</len_byte_enabled>
		<lenpos>0x01</lenpos>
		<lenbits>0x07</lenbits>
		<lenoffs>0x02</lenoffs>
		<pktmaxlen>0x40</pktmaxlen>
		<addrlen>0x02</addrlen>
		<addrpos>0x02</addrpos>
		<master_addr>0x12</master_addr>
		<slave_addr>0xABCDEF01</slave_addr>
		<addr_mask>0xFFFF</addr_mask>
		<sfdcallback>1</sfdcallback>
		<msb_first>1</msb_first>
		<crc_skip_first>1</crc_skip_first>
		<crcmode>0x1</crcmode>
		<crcinit>0x00001D0F</crcinit>
		<pktacceptflags>0x14</pktacceptflags>
		<insert_counter>1</insert_counter>
		<counter_pos>2</counter_pos>
		<maclen>4</maclen>
		<use_ackcounter>1</use_ackcounter>
		<ackcounterpos>5</ackcounterpos>
		<senderaddrpos>6</senderaddrpos>
		<tx_senderaddr>1</tx_senderaddr>
		<pktdata>01_AB</pktdata>
	</FRAMING>
	<SYNCTIMING>
		<LPOSCFREQUENCY>32000.000000</LPOSCFREQUENCY>
		<LPOSCPPM>50.000000</LPOSCPPM>
		<POWERUPDELAY>2.500000</POWERUPDELAY>
		<RESYNCTIMEOUTPU>90.000000</RESYNCTIMEOUTPU>
		<RESYNCNLOST>7</RESYNCNLOST>
		<RESYNCTIMEOUT>4</RESYNCTIMEOUT>
		<RESYNCPAUSE>300.000000</RESYNCPAUSE>
		<RADIOXTALPRESTART>0.002000</RADIOXTALPRESTART>
		<RXMARGIN>0.000375</RXMARGIN>
		<RXMARGINRESYNC>0.001500</RXMARGINRESYNC>
	</SYNCTIMING>
	<VCOCAL>
		<MINFREQ>8.5e+08</MINFREQ>
		<MAXFREQ>9.12346e+08</MAXFREQ>
		<RANGEBORDERPOLY>8.4e+08 1.5e+07 -12345.7</RANGEBORDERPOLY>
		<VCOIPOLY0>0 1e-07</VCOIPOLY0>
		<VCOIPOLY1>1.5 2e-07</VCOIPOLY1>
		<VCOIPOLY2>3 3e-07</VCOIPOLY2>
		<VCOIPOLY3>4.5 4e-07</VCOIPOLY3>
		<VCOIPOLY4>6 5e-07</VCOIPOLY4>
		<VCOIPOLY5>7.5 6e-07</VCOIPOLY5>
		<VCOIPOLY6>9 7e-07</VCOIPOLY6>
		<VCOIPOLY7>10.5 8e-07</VCOIPOLY7>
		<VCOIPOLY8>12 9e-07</VCOIPOLY8>
		<VCOIPOLY9>13.5 1e-06</VCOIPOLY9>
		<VCOIPOLY10>15 1.1e-06</VCOIPOLY10>
		<VCOIPOLY11>16.5 1.2e-06</VCOIPOLY11>
		<VCOIPOLY12>18 1.3e-06</VCOIPOLY12>
		<VCOIPOLY13>19.5 1.4e-06</VCOIPOLY13>
		<VCOIPOLY14>21 1.5e-06</VCOIPOLY14>
		<VCOIPOLY15>22.5 1.6e-06</VCOIPOLY15>
	</VCOCAL>
</QMWaveLoreState>
)";

// --- writer -------------------------------------------------------------------------------

TEST_F(StateFileTest, WritesEveryElementInOrderWithItsTextForm) {
    configure_project();
    EXPECT_EQ(save(), kConfiguredFile);
}

// Names hold whatever the table holds; the layout escapes what XML needs escaped.
TEST_F(StateFileTest, FullTableIsWrittenLineByLineWithEscapedNames) {
    configure_project();
    fill_register_table();
    const std::string full_field(30, 'N');
    struct Name {
        int index;
        std::string raw;
        std::string in_file;
    };
    const Name names[] = {
        {0x001, "A&B<C>D", "A&amp;B&lt;C>D"},
        {0x002, "q\"u'o", "q&quot;u'o"},
        {0x003, "\x01\x08\x0B\x0E\x1F", "&#01;&#08;&#11;&#14;&#31;"},
        {0x004, "\t\n\r", "&#09;&#10;&#13;"},
        {0x005, "\xC3\xA9\x80\xFF\x7F", "\xC3\xA9\x80\xFF\x7F"},
        {0x006, "", ""},
        {0x007, std::string("AB\0CD", 5), "AB"},
        {0x3013, full_field, full_field},
    };
    std::map<int, std::string> escaped;
    for (const Name& n : names) {
        qm7310_reg& r = qm7310_regs[n.index];
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, n.raw.data(), n.raw.size());
        r.mask = 0xFF;
        escaped[n.index] = n.in_file;
    }
    EXPECT_EQ(save(), with_registers(kConfiguredFile, register_section(escaped)));
}

// Fixed-point keys keep "%f", the calibration keeps "%g", whatever the value.
TEST_F(StateFileTest, FloatingKeysKeepTheirPrintfForms) {
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             2.0 / 3.0,
                             -3.5,
                             0.0000005,
                             0.0000015,
                             0.0000025,
                             1.0000005,
                             999999.5,
                             9999995.0,
                             0.000123456789,
                             123456.789,
                             1e-5,
                             1e-4,
                             1e5,
                             1e6,
                             1e15 + 0.5,
                             1e22,
                             12345678901234567890.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    const auto printed = [](const char* form, double v) {
        char text[512];
        std::snprintf(text, sizeof text, form, v);
        return std::string(text);
    };
    for (const double v : values) {
        state_set_maxafc_outer(v);
        vcocalib c = get_vcocalib();
        c.minfreq = v;
        c.vcoipoly[0][1] = -v;
        set_vcocalib(c);
        const std::string file = save();
        EXPECT_EQ(key_in(file, "PHY", "maxafc_outer"), printed("%f", v));
        EXPECT_EQ(key_in(file, "VCOCAL", "MINFREQ"), printed("%g", v));
        EXPECT_EQ(key_in(file, "VCOCAL", "VCOIPOLY0"), "0 " + printed("%g", -v));
    }
}

TEST_F(StateFileTest, NeverComputedTableGivesEmptyRegisters) {
    const std::string file = save();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(file.c_str()));
    const pugi::xml_node regs = doc.document_element().child("REGISTERS");
    ASSERT_TRUE(regs);
    EXPECT_FALSE(regs.first_child());
}

TEST_F(StateFileTest, PayloadTextHasThreeCharactersPerByteLessOne) {
    struct Case {
        unsigned bytes;
        std::size_t chars;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{256, 767}, Case{1024, 3071}}) {
        set_payload(counting_bytes(c.bytes));
        const std::string text = key_in(save(), "FRAMING", "pktdata");
        EXPECT_EQ(text.size(), c.chars) << c.bytes;
        if (c.bytes > 2) {
            EXPECT_EQ(text.substr(0, 9), "01_08_0F_");
        }
    }
}

// Names of a damaged description file never reach the state file, so that other XML tools
// read what the tool writes.
TEST_F(StateFileTest, WrittenFileIsWellFormedForOtherXmlTools) {
    testsupport::TempDir program("qmw_program_");
    program.put("qm7310_regs.tab", "QM7310_\xC3\x28 10 1\nQM7310_\x01 11 2\nQM7310_\"Q\" 12 3\n"
                                   "QM7310_\xC3\x84 13 4\nQM7310_OK 14 5\n");
    sys::set_program_dir_for_tests(program.path());
    InitRegisters(0);
    sys::set_program_dir_for_tests({});
    for (uint16_t i = 0x010; i <= 0x014; ++i)
        Write_QM12_Reg(i, 0x5A);
    save();

    const std::filesystem::path xmllint = sys::find_executable("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint is not on PATH (scripts/setup installs it)";
    const sys::RunResult r = sys::run_and_wait(
        {xmllint, {"--noout", (dir_ / STATE_FILE_NAME).string()}, dir_ / "xmllint.log"});
    EXPECT_TRUE(r.ok()) << dir_.text_of("xmllint.log").value_or("");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir_ / STATE_FILE_NAME).c_str()));
    std::vector<std::string> names;
    for (const pugi::xml_node reg : doc.document_element().child("REGISTERS").children())
        names.emplace_back(reg.attribute("name").value());
    EXPECT_EQ(names, (std::vector<std::string>{"QM7310_0x010", "QM7310_0x011", "QM7310_0x012",
                                               "QM7310_0x013", "QM7310_OK"}));
}

TEST_F(StateFileTest, FailedWriteIsReported) {
    projectdir = dir_ / "no such folder";
    sys::Status s = write_xml();
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.empty());

    // The state file's name taken by a folder: the rename fails.
    std::filesystem::create_directories(dir_ / "taken" / STATE_FILE_NAME);
    projectdir = dir_ / "taken";
    s = write_xml();
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken" / STATE_FILE_NAME));
}

// --- round trip ---------------------------------------------------------------------------

TEST_F(StateFileTest, SavedProjectOpensIntoFreshToolAndSavesTheSameFile) {
    configure_project();
    set_payload(counting_bytes(STATE_PAYLOAD_MAX));
    (void)housekeeping_state(); // every change runs the rules, so a saved project has run them
    const std::vector<uint8_t> sent = payload();
    const std::string first = save();

    restart_tool();
    ASSERT_EQ(read_xml(dir_ / STATE_FILE_NAME), 0);
    EXPECT_EQ(save(), first);

    EXPECT_EQ(extended_mode, 1);
    EXPECT_EQ(payload().size(), STATE_PAYLOAD_MAX);
    EXPECT_EQ(payload(), sent);
    EXPECT_EQ(qm7310_regs[0x011].usexpertvalue, 1);
    EXPECT_EQ(qm7310_regs[0x011].xpertvalue, 0x0F);
    EXPECT_EQ(qm7310_regs[0x1030].mask, 0xFF);
    EXPECT_EQ(qm7310_regs[0x010].value, qm7310_regs[0x010].resetvalue);
    const vcocalib c = get_vcocalib();
    EXPECT_EQ(c.maxfreq, 912346000.0);
    EXPECT_EQ(c.rangeborderpoly[2], -12345.7);
    EXPECT_EQ(c.vcoipoly[15][1], 1.6e-6);
    EXPECT_EQ(get_modh(), 0.666667);
}

// The times that the synchronous timing panel keeps on whole ticks of its clock.
const struct TickedTime {
    const char* name; // its key in SYNCTIMING
    void (*set)(double);
    double (*get)();
    double typed; // s
} kTickedTimes[] = {
    {"RESYNCTIMEOUTPU", set_resync_timeout_after_powerup, get_resync_timeout_after_powerup,
     100.00002},
    {"RESYNCPAUSE", set_resync_pause, get_resync_pause, 0.1},
    {"POWERUPDELAY", set_powerupdelay, get_powerupdelay, 2.00003},
    {"RXMARGIN", set_rx_margin, get_rx_margin, 0.0003},
    {"RXMARGINRESYNC", set_rx_margin_after_resync, get_rx_margin_after_resync, 0.0013},
    {"RADIOXTALPRESTART", set_radio_xtal_prestart, get_radio_xtal_prestart, 0.0015},
};

// The configured project at timer clock f with the times typed and rounded to its ticks, as
// the panel keeps them.
void configure_ticked_project(double f) {
    configure_project();
    (void)housekeeping_state();
    set_lpxoscfrequency(f);
    for (const TickedTime& t : kTickedTimes)
        t.set(t.typed);
    (void)granularize_all_sync_times();
}

// The file's six decimals of a second do not hold every whole tick exactly (50 ticks of
// 32768 Hz, 1.52588 ms, become 0.001526 s, above the tick): read back, each time is on the
// tick it was saved on, and the file saved again is the same.
TEST_F(StateFileTest, TimesOnWholeTicksOpenOnTheSameTicks) {
    for (const double f : {32768.0, 1000.0, 1e6, 32000.0, 40000.0}) {
        SCOPED_TRACE(std::to_string(f) + " Hz");
        configure_ticked_project(f);
        std::vector<uint32_t> ticks;
        for (const TickedTime& t : kTickedTimes)
            ticks.push_back(time_to_periods(t.get(), f));
        const std::string first = save();

        restart_tool();
        ASSERT_EQ(read_xml(dir_ / STATE_FILE_NAME), 0);
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(time_to_periods(kTickedTimes[i].get(), f), ticks[i]) << kTickedTimes[i].name;
        EXPECT_EQ(save(), first);
    }
}

// Above 1 MHz a tick is shorter than the file's microsecond and the file cannot tell which
// tick within half a microsecond of its text a time was on: it opens on the one nearest the
// text, within the microsecond of the saved one, which saves as the same text and stays where
// it is through the panel's rounding.
TEST_F(StateFileTest, TimesAtClocksAboveOneMegahertzOpenOnTheNearestTick) {
    for (const double f : {1234567.0, 3.3e6, 9999991.0}) {
        SCOPED_TRACE(std::to_string(f) + " Hz");
        configure_ticked_project(f);
        std::vector<double> saved;
        for (const TickedTime& t : kTickedTimes)
            saved.push_back(t.get());
        const std::string first = save();

        restart_tool();
        ASSERT_EQ(read_xml(dir_ / STATE_FILE_NAME), 0);
        EXPECT_EQ(save(), first);
        for (std::size_t i = 0; i < saved.size(); ++i) {
            const TickedTime& t = kTickedTimes[i];
            const double read = t.get();
            EXPECT_NEAR(read, saved[i], 1e-6) << t.name;
            (void)granularize_all_sync_times();
            EXPECT_EQ(t.get(), read) << t.name;
        }
    }
}

// A time read back counts as a whole tick when its text lies within half the file's
// microsecond of one. Every time reads 2 µs: 0.499985 µs above the first tick at 666660 Hz,
// 0.5000075 µs above it at 666670 Hz, which is the second tick then.
TEST_F(StateFileTest, TimesReadWithinHalfAMicrosecondOfATickAreOnThatTick) {
    const struct {
        double f; // Hz
        uint32_t ticks;
    } cases[] = {{666660.0, 1}, {666670.0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " Hz");
        std::string keys = "<LPOSCFREQUENCY>" + std::to_string(c.f) + "</LPOSCFREQUENCY>";
        for (const TickedTime& t : kTickedTimes)
            keys += std::string("<") + t.name + ">0.000002</" + t.name + ">";
        ASSERT_EQ(open_text(file_with("<SYNCTIMING>" + keys + "</SYNCTIMING>")), 0);
        for (const TickedTime& t : kTickedTimes)
            EXPECT_EQ(time_to_periods(t.get(), c.f), c.ticks) << t.name;
    }
}

TEST_F(StateFileTest, TimesLongerThanTheTimerCountsAreLimitedAndToldOnce) {
    const std::string body = "<SYNCTIMING><LPOSCFREQUENCY>1000000.000000</LPOSCFREQUENCY>"
                             "<RESYNCTIMEOUTPU>86400.000000</RESYNCTIMEOUTPU>"
                             "<RESYNCPAUSE>86400.000000</RESYNCPAUSE></SYNCTIMING>";
    // Outside the synchronized mode no firmware counts them: kept.
    ASSERT_EQ(open_text(file_with("<MODE><worper>1000</worper></MODE>" + body)), 0);
    EXPECT_TRUE(take_applied_limits().empty());
    EXPECT_EQ(get_resync_pause(), 86400.0);

    ASSERT_EQ(open_text(file_with("<MODE><txmode>1</txmode><rxmode>2</rxmode></MODE>" + body)), 0);
    EXPECT_EQ(take_applied_limits().text(),
              "The synchronization time-out after power-up is longer than the wake-up timer can "
              "count.\nIt has been limited to 4294.967 s.\n\nThe re-synchronization pause is "
              "longer than the wake-up timer can count.\nIt has been limited to 4294.967 s.");
    EXPECT_EQ(get_resync_timeout_after_powerup(), UINT32_MAX / 1e6);
    EXPECT_EQ(get_resync_pause(), UINT32_MAX / 1e6);

    // At the limit: nothing more to tell.
    const std::string saved = save();
    EXPECT_EQ(key_in(saved, "SYNCTIMING", "RESYNCPAUSE"), "4294.967295");
    ASSERT_EQ(open_text(saved), 0);
    EXPECT_TRUE(take_applied_limits().empty());
    EXPECT_EQ(save(), saved);
}

// The number that a printf form leaves of v once read back.
double as_written(const char* form, double v) {
    char text[512];
    std::snprintf(text, sizeof text, form, v);
    return std::strtod(text, nullptr);
}

TEST_F(StateFileTest, FullProjectReadsBackIntoEverySettingEntryAndControl) {
    configure_project();
    set_modh(as_written("%f", get_modh()));
    vcocalib c = get_vcocalib();
    c.minfreq = as_written("%g", c.minfreq);
    c.maxfreq = as_written("%g", c.maxfreq);
    for (double& d : c.rangeborderpoly)
        d = as_written("%g", d);
    for (auto& line : c.vcoipoly)
        for (double& d : line)
            d = as_written("%g", d);
    set_vcocalib(c);
    fill_register_table();
    set_payload(counting_bytes(STATE_PAYLOAD_MAX));
    (void)housekeeping_state();
    housekeeping_gui();
    // The main panel's refresh, not installed here, shows the record's period there too.
    set_sync_packetperiod(state_get_packetper());
    const StateRecord saved_state = state;
    const vcocalib saved_cal = vcocalib_stored;
    const std::vector<qm7310_reg> saved_table(qm7310_regs, qm7310_regs + QM7310_NUM_REGS);
    const std::string saved_panels = panel_snapshot();
    save();

    restart_tool();
    ASSERT_EQ(read_xml(dir_ / STATE_FILE_NAME), 0);
    // Of the synchronized slave's timing the file keeps what the panel shows, rounded to
    // ticks, which Open takes for what is set: the panels compare it.
    StateRecord read = state;
    read.sync_part = saved_state.sync_part;
    EXPECT_EQ(std::memcmp(&read, &saved_state, sizeof state), 0);
    EXPECT_EQ(std::memcmp(&vcocalib_stored, &saved_cal, sizeof saved_cal), 0);
    for (int i = 0; i < QM7310_NUM_REGS; ++i)
        ASSERT_EQ(std::memcmp(&qm7310_regs[i], &saved_table[i], sizeof saved_table[i]), 0) << i;
    EXPECT_EQ(panel_snapshot(), saved_panels);
}

// --- reader: values and defaults ----------------------------------------------------------

TEST_F(StateFileTest, MissingKeysTakeTheirDefaults) {
    state_set_ack(1);
    state_set_ack_nr_retx(5);
    state_set_sfdcallback(1);
    state_set_use_ackcounter(1);
    state_set_ackcounterpos(9);
    state_set_senderaddrpos(9);
    state_set_tx_senderaddr(1);
    state_set_maclen(9);
    state_set_manualfif(1);
    set_phy_lbt_retries(4);
    set_phy_lbt_forcetx(1);
    set_phy_fec(1);
    set_phy_acq_channelstate(1);
    set_phy_channelstate_per(300);
    set_phy_nrchannels(7);
    set_phy_chanbusythr(-70);
    set_adcclkdiv(1);
    set_hwcfg_use_com0(1);
    set_hwcfg_mcusleep(0);
    set_vcoi(0x30);

    ASSERT_EQ(open_text(file_with("<MODE/><PHY/><FRAMING/>")), 0);

    EXPECT_EQ(state_get_ack(), 0);
    EXPECT_EQ(state_get_ack_nr_retx(), 0);
    EXPECT_EQ(state_get_sfdcallback(), 0);
    EXPECT_EQ(state_get_use_ackcounter(), 0);
    EXPECT_EQ(state_get_ackcounterpos(), 0);
    EXPECT_EQ(state_get_senderaddrpos(), 0);
    EXPECT_EQ(state_get_tx_senderaddr(), 0);
    EXPECT_EQ(state_get_maclen(), 3);
    EXPECT_EQ(state_get_manualfif(), 0);
    EXPECT_EQ(get_phy_lbt_retries(), 0);
    EXPECT_EQ(get_phy_lbt_forcetx(), 0);
    EXPECT_EQ(get_phy_fec(), 0);
    EXPECT_EQ(get_phy_acq_channelstate(), 0);
    EXPECT_EQ(get_phy_channelstate_per(), 0);
    EXPECT_EQ(get_phy_nrchannels(), 1);
    EXPECT_EQ(get_phy_chanbusythr(), -90);
    EXPECT_EQ(get_adcclkdiv(), 3);
    EXPECT_EQ(get_hwcfg_kittype(), 0);
    EXPECT_EQ(get_hwcfg_use_lcd(), 1);
    EXPECT_EQ(get_hwcfg_use_dbglink(), 1);
    EXPECT_EQ(get_hwcfg_use_com0(), 0);
    EXPECT_EQ(get_hwcfg_dbgmsg(), 0);
    EXPECT_EQ(get_hwcfg_mcusleep(), 1);
    // The estimate for 868.3 MHz on the internal VCO.
    EXPECT_EQ(get_vcoi(), 25);
}

// The reader gives a key without a default nothing of its own: its setting keeps what the
// caller left. For Open and New that is the fresh start of init_clean, so that such a key gets
// the same after any project (tests/ui/state_file_keys_test.cpp). The file holds the keys with
// a default that the configured project does not leave at it, at the project's value, and no
// key without one.
TEST_F(StateFileTest, KeysWithoutDefaultKeepWhatTheCallerLeft) {
    configure_project();
    (void)housekeeping_state();
    const std::string before = save();
    ASSERT_EQ(open_text(file_with("<MODE><ack>1</ack>"
                                  "<ack_nr_retx>3</ack_nr_retx></MODE>"
                                  "<KITCONFIG><use_lcd_0>0</use_lcd_0><use_com0_0>1</use_com0_0>"
                                  "<dbgmsg_0>1</dbgmsg_0><mcusleep_0>0</mcusleep_0></KITCONFIG>"
                                  "<PHY><vcoi>0x20</vcoi><adcclkdiv>0x01</adcclkdiv>"
                                  "<nrchannels>4</nrchannels>"
                                  "<acq_channelstate>1</acq_channelstate><lbt_retries>5"
                                  "</lbt_retries><lbt_forcetx>1</lbt_forcetx><chanbusythr>-85"
                                  "</chanbusythr><manualfif>1</manualfif><fif>123456.789</fif>"
                                  "</PHY><FRAMING><wakeup_preamble_len>120</wakeup_preamble_len>"
                                  "<sfdcallback>1</sfdcallback><maclen>4</maclen>"
                                  "<use_ackcounter>1</use_ackcounter><ackcounterpos>5"
                                  "</ackcounterpos><senderaddrpos>6</senderaddrpos>"
                                  "<tx_senderaddr>1</tx_senderaddr></FRAMING>")),
              0);
    EXPECT_EQ(without_registers(save()), without_registers(before));
}

TEST_F(StateFileTest, KitDefaultsComeBeforeTheKitKeys) {
    set_hwcfg_use_dbglink(0);
    set_hwcfg_dbgmsg(1);
    ASSERT_EQ(open_text(file_with("<KITCONFIG><kittype_0>1</kittype_0></KITCONFIG>")), 0);
    EXPECT_EQ(get_hwcfg_kittype(), 1);
    EXPECT_EQ(get_hwcfg_use_dbglink(), 1);
    EXPECT_EQ(get_hwcfg_use_com0(), 0);
    EXPECT_EQ(get_hwcfg_dbgmsg(), 0);
    EXPECT_EQ(get_hwcfg_mcusleep(), 1);
}

TEST_F(StateFileTest, ChannelStatePeriodNeedsTheAcquisitionKey) {
    ASSERT_EQ(open_text(file_with("<PHY><channelstate_per>500</channelstate_per></PHY>")), 0);
    EXPECT_EQ(get_phy_channelstate_per(), 0);
    ASSERT_EQ(open_text(file_with("<PHY><acq_channelstate>7</acq_channelstate>"
                                  "<channelstate_per>500</channelstate_per></PHY>")),
              0);
    EXPECT_EQ(get_phy_acq_channelstate(), 1);
    EXPECT_EQ(get_phy_channelstate_per(), 500);
}

TEST_F(StateFileTest, MissingWakeupPreambleFollowsTheWakeOnRadioPeriod) {
    ASSERT_EQ(open_text(file_with("<MODE><rxmode>0</rxmode><worper>100</worper></MODE>"
                                  "<FRAMING><preamble_len>9000</preamble_len></FRAMING>")),
              0);
    EXPECT_EQ(state_get_wakeup_preamble_len_ms(), 120);
    EXPECT_EQ(state_get_preamble_len(), 9000);

    ASSERT_EQ(open_text(file_with("<MODE><rxmode>1</rxmode><worper>100</worper></MODE>"
                                  "<FRAMING><preamble_len>9000</preamble_len></FRAMING>")),
              0);
    EXPECT_EQ(state_get_wakeup_preamble_len_ms(), 120);
    const int read = state_get_preamble_len();
    adjust_prealen();
    EXPECT_EQ(read, state_get_preamble_len());
    EXPECT_NE(read, 9000);
}

TEST_F(StateFileTest, AddressLengthSetsAddressEnabled) {
    ASSERT_EQ(open_text(file_with("<FRAMING><addrlen>0x00</addrlen></FRAMING>")), 0);
    EXPECT_EQ(state_get_address_enabled(), 0);
    ASSERT_EQ(open_text(file_with("<FRAMING><addrlen>0x02</addrlen></FRAMING>")), 0);
    EXPECT_EQ(state_get_address_enabled(), 1);
    EXPECT_EQ(state_get_addrlen(), 2);
}

TEST_F(StateFileTest, ExtendedModeIsOnlyEverSwitchedOn) {
    ASSERT_EQ(open_text(file_with("<iv>0</iv>")), 0);
    EXPECT_EQ(extended_mode, 0);
    ASSERT_EQ(open_text(file_with("<iv>1</iv>")), 0);
    EXPECT_EQ(extended_mode, 1);
    ASSERT_EQ(open_text(file_with("<iv>0</iv>")), 0);
    EXPECT_EQ(extended_mode, 1);
}

// Each read form with its prefix, width and range rules, on one key that uses it.
TEST_F(StateFileTest, ReadFormsTakeOnlyWhatTheirFormAccepts) {
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        // "%d": white space and a sign before digits; stops at the first other character.
        {"MODE", "txmode", " 2abc", [] { return state_get_txmode() == 2; }},
        {"MODE", "txmode", "-1", [] { return state_get_txmode() == -1; }},
        {"MODE", "txmode", "two", [] { return state_get_txmode() == 77; }},
        {"MODE", "txmode", "", [] { return state_get_txmode() == 77; }},
        {"MODE", "txmode", "99999999999999999999", [] { return state_get_txmode() == INT_MAX; }},
        {"MODE", "txmode", "-99999999999", [] { return state_get_txmode() == INT_MIN; }},
        // a byte field held to its byte, never wrapped
        {"FRAMING", "senderaddrpos", "258", [] { return state_get_senderaddrpos() == 255; }},
        // "%lf"
        {"MODE", "packetgap", "500.000000", [] { return state_get_packetper() == 0.5; }},
        {"MODE", "packetgap", "0.000000", [] { return state_get_packetper() == 1.0; }},
        {"MODE", "packetgap", " 2.5e3xyz", [] { return state_get_packetper() == 2.5; }},
        // ms to s by moving the point: the period typed in s, not 61940.015100000004
        {"MODE", "packetgap", "61940015.100000",
         [] { return state_get_packetper() == 61940.0151; }},
        {"MODE", "packetgap", "1e999", [] { return state_get_packetper() == 7.0; }},
        {"MODE", "packetgap", "nan", [] { return state_get_packetper() == 7.0; }},
        {"MODE", "packetgap", "ms", [] { return state_get_packetper() == 7.0; }},
        // "0x%02X": the prefix exactly at the start, at most two digits
        {"RXSTARTUP", "RSSIABSTHR", "0xB0", [] { return state_get_wor_rssiabsthr() == -80; }},
        {"RXSTARTUP", "BGNDRSSITHR", "0x0A", [] { return state_get_wor_rssirelthr() == 10; }},
        {"FRAMING", "preamble_char", "0x123", [] { return state_get_preamble_char() == 0x12; }},
        {"FRAMING", "preamble_char", "0xf", [] { return state_get_preamble_char() == 0x0F; }},
        {"FRAMING", "preamble_char", "0X12", [] { return state_get_preamble_char() == 0x77; }},
        {"FRAMING", "preamble_char", " 0x12", [] { return state_get_preamble_char() == 0x77; }},
        {"FRAMING", "preamble_char", "12", [] { return state_get_preamble_char() == 0x77; }},
        {"FRAMING", "preamble_char", "0x", [] { return state_get_preamble_char() == 0x77; }},
        // "0x%08X" and "0x%X"
        {"FRAMING", "syncword", "0x930B51DE",
         [] {
             const uint8_t* s = state.framing_part.syncword;
             return s[0] == 0xDE && s[1] == 0x51 && s[2] == 0x0B && s[3] == 0x93;
         }},
        {"FRAMING", "syncword", "0x930B51DEFF",
         [] { return state_get_syncword_as_uint() == 0x930B51DE; }},
        {"FRAMING", "crcinit", "0x1D0F", [] { return state_get_crcinit() == 0x1D0F; }},
        {"FRAMING", "master_addr", "0x123456789AB",
         [] { return state_get_master_addr() == 0xFFFFFFFF; }},
        {"FRAMING", "crcmode", "0x106", [] { return state_get_crcmode() == 0xFF; }},
    };
    for (const Case& c : cases) {
        state_set_txmode(77);
        state_set_packetper(7.0);
        state_set_preamble_char(0x77);
        const std::string body = std::string("<") + c.section + "><" + c.key + ">" + c.text + "</" +
                                 c.key + "></" + c.section + ">";
        ASSERT_EQ(open_text(file_with(body)), 0) << body;
        EXPECT_TRUE(c.holds()) << body;
    }
}

TEST_F(StateFileTest, PayloadTextIsCutIntoPairsAndSeparators) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"01_AB", {0x01, 0xAB}},
        {"", {}},
        {"0", {}},
        {"01_AB_C", {0x01, 0xAB}},
        {"01-AB", {0x01, 0xAB}},
        {"  01_ab \n 77_88", {0x01, 0xAB}},
        {"1Z_zz_02", {0x01, 0x00, 0x02}},
    };
    for (const Case& c : cases) {
        set_payload({0xEE});
        ASSERT_EQ(open_text(file_with("<FRAMING><pktdata>" + c.text + "</pktdata></FRAMING>")), 0);
        EXPECT_EQ(payload(), c.bytes) << c.text;
    }
    set_payload({0xEE});
    ASSERT_EQ(open_text(file_with("<FRAMING/>")), 0);
    EXPECT_EQ(payload(), std::vector<uint8_t>{0xEE});
}

TEST_F(StateFileTest, PayloadBeyondTheRecordIsCut) {
    std::string text = "5A";
    for (int i = 1; i < 200000; ++i)
        text += "_5A";
    ASSERT_EQ(open_text(file_with("<FRAMING><pktdata>" + text + "</pktdata></FRAMING>")), 0);
    EXPECT_EQ(payload(), std::vector<uint8_t>(STATE_PAYLOAD_MAX, 0x5A));
}

TEST_F(StateFileTest, CalibrationKeyNeedsAllItsNumbers) {
    vcocalib c = get_vcocalib();
    c.rangeborderpoly[0] = 1.0;
    c.vcoipoly[3][0] = 2.0;
    set_vcocalib(c);
    ASSERT_EQ(open_text(file_with("<VCOCAL><MAXFREQ>9.1e8</MAXFREQ><RANGEBORDERPOLY>8e8 2"
                                  "</RANGEBORDERPOLY><VCOIPOLY3>5 6e-7 junk</VCOIPOLY3>"
                                  "<VCOIPOLY4>7</VCOIPOLY4></VCOCAL>")),
              0);
    c = get_vcocalib();
    EXPECT_EQ(c.maxfreq, 9.1e8);
    EXPECT_EQ(c.rangeborderpoly[0], 1.0);
    EXPECT_EQ(c.vcoipoly[3][0], 5.0);
    EXPECT_EQ(c.vcoipoly[3][1], 6e-7);
    EXPECT_EQ(c.vcoipoly[4][0], 0.0);
}

// --- reader: registers --------------------------------------------------------------------

TEST_F(StateFileTest, RegisterTableHoldsExactlyWhatTheFileGives) {
    qm7310_regs[0x012].usexpertvalue = 1; // an override of the project open before
    const int before = xpert_table_builds;
    ASSERT_EQ(open_text(file_with("<REGISTERS>"
                                  "<REGISTER addr=\"0x010\" value=\"0x01\" mask=\"0xFF\" />"
                                  "<REGISTER addr=\"0x010\" value=\"0x02\" xpertvalue=\"0x1AB\" />"
                                  "<REGISTER name=\"FAKE\" addr=\"0x3006\" usexpertvalue=\"1\" />"
                                  "<REGISTER addr=\"0x3014\" value=\"0x09\" mask=\"0xFF\" />"
                                  "<REGISTER addr=\"0x100000011\" value=\"0x09\" mask=\"0xFF\" />"
                                  "<REGISTER value=\"0x09\" mask=\"0xFF\" />"
                                  "<group><REGISTER addr=\"0x2030\" mask=\"0x0F\" /></group>"
                                  "</REGISTERS>")),
              0);
    EXPECT_EQ(qm7310_regs[0x010].value, 0x02);
    EXPECT_EQ(qm7310_regs[0x010].xpertvalue, 0xFF); // held to its byte
    EXPECT_EQ(qm7310_regs[0x010].mask, 0xFF);
    EXPECT_EQ(qm7310_regs[0x3006].usexpertvalue, 1);
    EXPECT_EQ(std::string(qm7310_regs[0x3006].name), "QM7310_RSSIREFERENCE");
    EXPECT_EQ(qm7310_regs[0x2030].mask, 0x0F);
    EXPECT_EQ(qm7310_regs[0x012].usexpertvalue, 0);
    EXPECT_EQ(qm7310_regs[0x011].mask, 0); // 0x100000011 does not wrap around to 0x011
    EXPECT_EQ(qm7310_regs[0x011].value, qm7310_regs[0x011].resetvalue);
    EXPECT_EQ(xpert_table_builds, before + 1);
}

// An override of the RSSI reference that the firmware's int8_t cannot hold with its offset is
// held to the top of its range on Open, and told.
TEST_F(StateFileTest, RssiReferenceBeyondTheFirmwaresConstantIsHeldOnOpen) {
    const struct {
        const char* value;
        uint8_t held;
        bool told;
    } cases[] = {
        {"0x3F", 0x3F, false}, {"0x40", 0x3F, true}, {"0x7F", 0x3F, true}, {"0x80", 0x80, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(open_text(file_with(std::string("<REGISTERS><REGISTER addr=\"0x3006\" "
                                                  "usexpertvalue=\"1\" xpertvalue=\"") +
                                      c.value + "\" /></REGISTERS>")),
                  0);
        EXPECT_EQ(qm7310_regs[0x3006].xpertvalue, c.held) << c.value;
        const std::string told = take_applied_limits().text();
        EXPECT_EQ(told.empty(), !c.told) << c.value;
        if (c.told) {
            EXPECT_NE(told.find("It has been limited to 63 (0x3F)."), std::string::npos);
        }
    }
}

// A register section in the writer's layout but for one element: every element reads as the
// XML library's document holds it, whatever its text looks like.
TEST_F(StateFileTest, RegisterElementsOutOfTheWritersLayoutReadAsTheDocumentHoldsThem) {
    const auto line = [](const std::string& attributes) {
        return "\t\t<REGISTER " + attributes + " />\n";
    };
    const std::string before = line("name=\"A\" addr=\"0x010\" value=\"0x01\" "
                                    "xpertvalue=\"0x02\" mask=\"0x03\" usexpertvalue=\"0x01\"");
    const std::string after = line("name=\"C\" addr=\"0x020\" value=\"0x04\" "
                                   "xpertvalue=\"0x05\" mask=\"0x06\" usexpertvalue=\"0x00\"");
    const std::string rest = "xpertvalue=\"0x00\" mask=\"0xFF\" usexpertvalue=\"0x00\"";
    struct Case {
        const char* label;
        std::string element;
        int index;       // the entry it sets
        uint8_t value;   // its value then; mask 0xFF
        int spared = -1; // an entry it must leave alone
    };
    const Case cases[] = {
        {"in_layout", line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest), 0x011, 0x44},
        // The text alone would name entry 0x001.
        {"reference_in_addr", line("name=\"B\" addr=\"0x01&#x31;\" value=\"0x44\" " + rest), 0x011,
         0x44, 0x001},
        {"reference_in_value", line("name=\"B\" addr=\"0x011\" value=\"0x&#x35;5\" " + rest), 0x011,
         0x55},
        {"reference_in_name", line("name=\"A&amp;B\" addr=\"0x011\" value=\"0x44\" " + rest), 0x011,
         0x44},
        {"tab_in_value", line("name=\"B\" addr=\"0x011\" value=\"\t0x44\" " + rest), 0x011, 0x44},
        {"line_break_in_value", line("name=\"B\" addr=\"0x011\" value=\"0x4\n4\" " + rest), 0x011,
         0x04},
        {"single_quotes", line("name='B' addr='0x011' value='0x44' " + rest), 0x011, 0x44},
        {"other_order", line("addr=\"0x011\" name=\"B\" value=\"0x44\" " + rest), 0x011, 0x44},
        {"first_of_two_counts",
         line("name=\"B\" addr=\"0x011\" addr=\"0x001\" value=\"0x44\" " + rest), 0x011, 0x44,
         0x001},
        {"more_attributes", line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest + " x=\"1\""),
         0x011, 0x44},
        {"no_name", line("addr=\"0x011\" value=\"0x44\" " + rest), 0x011, 0x44},
        {"comment_before", "<!-- -->" + line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest),
         0x011, 0x44},
        {"text_before", "x" + line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest), 0x011,
         0x44},
        {"nested",
         "<group>" + line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest) + "</group>", 0x011,
         0x44},
        {"carriage_returns", line("name=\"B\" addr=\"0x011\" value=\"0x44\" " + rest) + "\r\n",
         0x011, 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(open_text(file_with("\n\t<REGISTERS>\n" + before + c.element + after +
                                      "\t</REGISTERS>\n")),
                  0);
        EXPECT_EQ(qm7310_regs[c.index].value, c.value);
        EXPECT_EQ(qm7310_regs[c.index].mask, 0xFF);
        EXPECT_EQ(qm7310_regs[0x010].value, 0x01);
        EXPECT_EQ(qm7310_regs[0x010].usexpertvalue, 1);
        EXPECT_EQ(qm7310_regs[0x020].mask, 0x06);
        if (c.spared >= 0) {
            EXPECT_EQ(qm7310_regs[c.spared].mask, 0);
            EXPECT_EQ(qm7310_regs[c.spared].value, qm7310_regs[c.spared].resetvalue);
        }
    }
}

// A REGISTER line in the writer's layout.
std::string register_line(const char* addr) {
    return std::string("\t\t<REGISTER name=\"R\" addr=\"") + addr +
           "\" value=\"0x44\" xpertvalue=\"0x55\" mask=\"0xFF\" usexpertvalue=\"0x01\" />\n";
}

// A copy of the register table, and whether the table still holds it.
std::vector<qm7310_reg> register_table() {
    return {std::begin(qm7310_regs), std::end(qm7310_regs)};
}

bool table_holds(const std::vector<qm7310_reg>& table) {
    return std::memcmp(qm7310_regs, table.data(), sizeof qm7310_regs) == 0;
}

// The last entry is 0x3013. An address one past it is skipped on both ways of reading the
// section; the sanitizer build sees any write past the end of the table.
TEST_F(StateFileTest, RegisterOnePastTheTableIsSkippedWhicheverWayItIsRead) {
    const struct {
        const char* layout;
        std::string (*section)(const char* addr);
    } layouts[] = {
        {"writer's", [](const char* addr) { return register_line(addr); }},
        {"other", [](const char* addr) { return "<!-- -->" + register_line(addr); }},
    };
    ASSERT_EQ(open_text(file_with("<REGISTERS />")), 0);
    const std::vector<qm7310_reg> without = register_table();
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        const auto open_with = [&](const char* addr) {
            return open_text(file_with("\n\t<REGISTERS>\n" + l.section(addr) + "\t</REGISTERS>\n"));
        };
        ASSERT_EQ(open_with("0x3013"), 0);
        EXPECT_EQ(qm7310_regs[0x3013].value, 0x44);
        EXPECT_EQ(qm7310_regs[0x3013].xpertvalue, 0x55);
        EXPECT_EQ(qm7310_regs[0x3013].mask, 0xFF);
        EXPECT_EQ(qm7310_regs[0x3013].usexpertvalue, 1);
        ASSERT_EQ(open_with("0x3014"), 0);
        EXPECT_TRUE(table_holds(without));
    }
}

// The XML library converts a file of another encoding to UTF-8 before it parses it, and its
// offsets count in the converted text, where each non-ASCII byte of this file takes two. Taken
// into the file's own text, the offset of the register section lands on the REGISTERS inside
// the comment, which is in the writer's layout.
TEST_F(StateFileTest, RegisterSectionOfAnotherEncodingIsReadFromTheDocument) {
    const std::string opening = "<REGISTERS><!--";
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                             "<QMWaveLoreState>\n\t<WAVELOREVERSION wlversion=\"" +
                             kVersion + "\" wlversionmin=\"" + kVersionMin + "\" />\n\t<!-- " +
                             std::string(opening.size(), '\xE9') + " -->\n\t" + opening +
                             "<REGISTERS>\n" + register_line("0x011") +
                             "\t</REGISTERS>-->\n\t</REGISTERS>\n</QMWaveLoreState>\n";
    ASSERT_EQ(open_text(file_with("<REGISTERS />")), 0);
    const std::vector<qm7310_reg> without = register_table();
    ASSERT_EQ(open_text(text), 0);
    EXPECT_TRUE(table_holds(without));
}

// --- reader: version and bad input --------------------------------------------------------

TEST_F(StateFileTest, OtherVersionWarnsOnceAndLoadsCompletely) {
    const std::string good = std::string("wlversion=\"") + kVersion + "\"";
    const std::string rest = "<MODE><worper>250</worper></MODE>";
    const std::string versions[] = {
        "<WAVELOREVERSION wlversion=\"QM-WaveLore v2.5\" wlversionmin=\"c\" />",
        "<WAVELOREVERSION " + good + " wlversionmin=\"C\" />",
        "<WAVELOREVERSION " + good + " />",
        "",
    };
    for (const std::string& v : versions) {
        state_set_worper(1);
        front_.expect_message("Warning", kVersionWarning);
        ASSERT_EQ(open_text("<QMWaveLoreState>" + v + rest + "</QMWaveLoreState>"), 0) << v;
        EXPECT_EQ(state_get_worper(), 250) << v;
        EXPECT_NO_THROW(front_.check_script_done());
    }
}

TEST_F(StateFileTest, UnloadableFileGivesTheErrorAndTouchesNoSetting) {
    configure_project();
    const std::string saved = save();
    const std::string cases[] = {
        "",
        "not xml at all",
        saved.substr(0, saved.size() / 2),
        "<QMWaveLoreState><MODE></PHY></QMWaveLoreState>",
        std::string("<QMWaveLoreState>\0\x01\xFF", 20),
    };
    for (const std::string& text : cases) {
        front_.expect_message("Error", "Could not read configuration file");
        EXPECT_EQ(open_text(text), 1) << text;
    }
    front_.expect_message("Error", "Could not read configuration file");
    EXPECT_EQ(read_xml(dir_ / "missing.xml"), 1);
    front_.expect_message("Error", "Could not read configuration file");
    EXPECT_EQ(read_xml(dir_.path()), 1);

    // Only the register table was reloaded.
    EXPECT_EQ(qm7310_regs[0x011].usexpertvalue, 0);
    EXPECT_EQ(without_registers(save()), without_registers(saved));
}

// Until stopped, waits for a reader of the FIFO and gives it text, so that a reader that
// opens the FIFO gets a state file instead of waiting for ever.
class FifoFeeder {
  public:
    FifoFeeder(std::filesystem::path fifo, std::string text)
        : thread_([this, fifo = std::move(fifo), text = std::move(text)] {
              while (!stop_) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      EXPECT_EQ(::write(fd, text.data(), text.size()),
                                static_cast<ssize_t>(text.size()));
                      ::close(fd);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~FifoFeeder() {
        stop_ = true;
        thread_.join();
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(StateFileTest, FileThatIsNoStateFileIsRefusedWithoutReadingIt) {
    configure_project();
    (void)housekeeping_state();
    const std::string saved = save();

    std::filesystem::create_directories(dir_ / "fifo");
    const auto fifo = dir_ / "fifo" / STATE_FILE_NAME;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FifoFeeder feeder(fifo, saved);
    std::filesystem::create_directories(dir_ / "device");
    const auto device = dir_ / "device" / STATE_FILE_NAME;
    std::filesystem::create_symlink("/dev/zero", device);
    // A well-formed file: the zeros of its hole end the document.
    dir_.put("huge/qmwavelorestate.xml", saved);
    const auto huge = dir_ / "huge" / STATE_FILE_NAME;
    std::filesystem::resize_file(huge, kStateFileLimit + 1);

    restart_tool();
    const std::string fresh = save();
    for (const auto& path : {fifo, device, huge}) {
        front_.expect_message("Error", "Could not read configuration file");
        EXPECT_EQ(read_xml(path), 1) << path;
    }
    EXPECT_EQ(without_registers(save()), without_registers(fresh));

    // The tool goes on as before: the same project from a regular file opens.
    ASSERT_EQ(open_text(saved), 0);
    EXPECT_EQ(save(), saved);
}

// A sparse file of the saved project, whose zeros end its document: at the limit it opens,
// one byte more is refused before it is read.
TEST_F(StateFileTest, StateFileOfUpToTheLimitIsRead) {
    configure_project();
    (void)housekeeping_state();
    const std::string saved = save();
    dir_.put("sized/qmwavelorestate.xml", saved);
    const auto path = dir_ / "sized" / STATE_FILE_NAME;

    std::filesystem::resize_file(path, kStateFileLimit);
    restart_tool();
    ASSERT_EQ(read_xml(path), 0);
    EXPECT_EQ(save(), saved);

    std::filesystem::resize_file(path, kStateFileLimit + 1);
    restart_tool();
    const std::string fresh = save();
    front_.expect_message("Error", "Could not read configuration file");
    EXPECT_EQ(read_xml(path), 1);
    EXPECT_EQ(without_registers(save()), without_registers(fresh));
}

TEST_F(StateFileTest, HostileWellFormedFilesLoadWithoutHarm) {
    const int depth = 200000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<n>";
    deep += "<REGISTER addr=\"0x011\" mask=\"0x01\" />";
    for (int i = 0; i < depth; ++i)
        deep += "</n>";
    ASSERT_EQ(open_text(file_with("<REGISTERS>" + deep + "</REGISTERS>")), 0);
    EXPECT_EQ(qm7310_regs[0x011].mask, 0x01);

    state_set_txmode(1);
    state_set_worper(5);
    state_set_packetper(7.0);
    const std::string huge(20'000'000, '9');
    ASSERT_EQ(open_text(file_with("<MODE><txmode>" + huge +
                                  "</txmode><worper><x>3</x></worper>"
                                  "<packetgap>" +
                                  huge + "</packetgap></MODE><MODE><worper>8</worper></MODE>")),
              0);
    EXPECT_EQ(state_get_txmode(), INT_MAX);
    EXPECT_EQ(state_get_worper(), 5); // the first MODE counts, and its worper has no text
    EXPECT_EQ(state_get_packetper(), 7.0);
}

// --- template -----------------------------------------------------------------------------

TEST_F(StateFileTest, TemplateHoldsTheDefaultsOfANewProjectInTheWritersFormat) {
    const auto path = sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME;
    const std::string text = sys::read_text_file(path).value_or("");
    ASSERT_FALSE(text.empty()) << path;
    ASSERT_EQ(read_xml(path), 0);

    EXPECT_EQ(get_freq(), 868300000.0);
    EXPECT_EQ(get_xtal_frequency(), 48000000.0);
    EXPECT_EQ(get_br(), 10000.0);
    EXPECT_EQ(get_modulation(), MOD_GFSK_BT05);
    EXPECT_EQ(get_chbw(), 25000.0);
    EXPECT_EQ(get_txpwr(), 15.0);
    EXPECT_EQ(get_encoding(), 0u);
    EXPECT_EQ(get_refosc(), 1);
    EXPECT_EQ(get_adcclkdiv(), 3);
    EXPECT_EQ(state_get_packetper(), 1.0);
    EXPECT_EQ(state_get_framingmode(), 3);
    EXPECT_EQ(get_lpxoscfrequency(), 32768.0);
    EXPECT_EQ(extended_mode, 0);
    for (int i = 0; i < QM7310_NUM_REGS; ++i)
        ASSERT_EQ(qm7310_regs[i].usexpertvalue, 0) << i;
    EXPECT_NE(text.find("<REGISTERS />"), std::string::npos);
    EXPECT_EQ(without_registers(save()), without_registers(text));

    // The panel's VCOI is the estimate that the reloaded table gives, E[10] + 7 at 868.3 MHz,
    // so ticking "Manual VCO_I" keeps what the computation would start from.
    EXPECT_EQ(get_vcoi(), 25);
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), 25);
}

TEST_F(StateFileTest, CalculatedTemplateProjectIsWrittenLineByLine) {
    const auto path = sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME;
    const std::string text = sys::read_text_file(path).value_or("");
    ASSERT_EQ(read_xml(path), 0);
    set_rxtx_registers();
    EXPECT_EQ(save(), with_registers(text, register_section()));
}

} // namespace
