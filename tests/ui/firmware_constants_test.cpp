// Whatever the user types, every integer constant that the generated sources declare fits its
// C type: each numeric control at the ends of its range (and beyond them where the control
// checks its range), at the lowest and highest symbol rates and LPXOSC clocks, in each receive
// mode. The texts and the once-only showing of the warnings that limit a setting, and the
// coercion of typed values, are checked on their own below.
#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/ui/uir.h"
#include "support/accepting_frontend.h"
#include "support/c_constants.h"
#include "support/project_fixture.h"
#include "ui/resource/QM_Wavelore_uir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::AcceptingFrontEnd;

class FirmwareConstants : public testsupport::ProjectFixture {
  protected:
    void open_template() { open_project(ui_, template_state_); }

    // Calculate, then the files that Save writes for the firmware; every constant in its type.
    void check_constants(const std::string& where) {
        SCOPED_TRACE(where);
        calcregs();
        ASSERT_TRUE(code_snippets().ok());
        expect_constants_in_their_types();
    }

    static bool can_type(int panel, int control) {
        int shown = 0, visible = 0, dimmed = 1, mode = VAL_INDICATOR;
        GetPanelAttribute(panel, ATTR_VISIBLE, &shown);
        GetCtrlAttribute(panel, control, ATTR_VISIBLE, &visible);
        GetCtrlAttribute(panel, control, ATTR_DIMMED, &dimmed);
        GetCtrlAttribute(panel, control, ATTR_CTRL_MODE, &mode);
        return shown && visible && !dimmed && mode == VAL_HOT;
    }

    // Typed, as the panels take a number: a double that the control converts.
    void type(int panel, int control, double v) {
        messages();
        ui_.commit_value(panel, control, v);
        std::vector<std::string> shown = messages();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end())
            << "a message shown twice by one action";
    }

    static double value(int panel, int control) {
        double v = 0;
        GetCtrlVal(panel, control, &v);
        return v;
    }
    // The messages of the last action, and none kept for the next.
    std::vector<std::string> messages() { return std::exchange(ui_.messages, {}); }

    // The table looks at the constants, and at the messages only for a text shown twice by one
    // action.
    AcceptingFrontEnd ui_;
};

// The receive modes by their boxes on the main panel, each with the slowest and the fastest
// symbol rate (kS/s) and LPXOSC clock (Hz) that the panels offer.
struct Background {
    const char* name;
    int rx_box;
    double br;
    double lpxosc;
};
const Background kBackgrounds[] = {
    {"continuous, slow", MAINPNL_RXCONT, 0.1, 1000.0},
    {"continuous, fast", MAINPNL_RXCONT, 2000.0, 1e6},
    {"wake-on-radio, slow", MAINPNL_WOR, 0.1, 1000.0},
    {"wake-on-radio, fast", MAINPNL_WOR, 2000.0, 1e6},
    {"synchronized, slow", MAINPNL_RXSYNC, 0.1, 1000.0},
    {"synchronized, fast", MAINPNL_RXSYNC, 2000.0, 1e6},
};

// The panels whose numbers reach the generated sources.
int panel_of(const std::string& constant) {
    if (constant == "MAINPNL") return MainPnlNum;
    if (constant == "PHY") return PhyPnlNum;
    if (constant == "FRAMING") return FramingPnlNum;
    if (constant == "WORPNL") return WORPnlNum;
    if (constant == "SYNCTIMING") return SynctimingPnlNum;
    return 0;
}

// The ends of a control's range, and a span beyond each where the control checks its range.
std::vector<double> ends_of(const uir::Control& c, bool checks_range) {
    std::vector<double> v = {c.min, c.max};
    if (checks_range) {
        const double span = std::max(c.max - c.min, 1.0);
        v.push_back(c.min - span);
        v.push_back(c.max + span);
    }
    return v;
}

// One background a case, so that the test's shards share them.
class FirmwareConstantsAtEnds : public FirmwareConstants,
                                public ::testing::WithParamInterface<Background> {};

TEST_P(FirmwareConstantsAtEnds, EveryNumericControlAtItsEndsKeepsEveryConstantInItsType) {
    const Background& b = GetParam();
    open_template();
    // The extended mode shows channel-state acquisition; acknowledgement and listen before
    // talk enable their counts.
    ui_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 9813.0);
    ui_.click(MainPnlNum, MAINPNL_ACK);
    DisplayPanel(PhyPnlNum);
    ui_.click(PhyPnlNum, PHY_LBT);
    ui_.click(MainPnlNum, b.rx_box);
    if (b.rx_box == MAINPNL_RXCONT) ui_.click(PhyPnlNum, PHY_ACQCHNSTATE);
    ui_.commit_value(PhyPnlNum, PHY_BR, b.br);
    DisplayPanel(SynctimingPnlNum);
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, b.lpxosc);
    check_constants("the background");

    for (const uir::Panel& p : qm_wavelore_resource()) {
        const int panel = panel_of(p.constant);
        if (panel == 0) continue;
        // The wake-on-radio panel is there in that mode only.
        if (panel != WORPnlNum || b.rx_box == MAINPNL_WOR) DisplayPanel(panel);
        for (const uir::Control& c : p.controls) {
            if (c.kind != uir::Kind::Numeric) continue;
            int checks = 0;
            GetCtrlAttribute(panel, c.id, ATTR_CHECK_RANGE, &checks);
            for (const double v : ends_of(c, checks != 0)) {
                if (!can_type(panel, c.id)) break;
                type(panel, c.id, v);
                check_constants(c.constant + " typed " + std::to_string(v));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, FirmwareConstantsAtEnds, ::testing::ValuesIn(kBackgrounds),
                         [](const ::testing::TestParamInfo<Background>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// A count typed beyond what its constant holds is held there on its panel, and the settings
// record takes the value that the panel shows.
TEST_F(FirmwareConstants, TypedCountsAreHeldOnTheirPanels) {
    open_template();
    ui_.click(MainPnlNum, MAINPNL_ACK);
    DisplayPanel(PhyPnlNum);
    ui_.click(PhyPnlNum, PHY_LBT);
    DisplayPanel(FramingPnlNum);
    DisplayPanel(SynctimingPnlNum);
    const struct {
        int panel, control;
        double typed, kept;
        double (*setting)();
    } cases[] = {
        {MainPnlNum, MAINPNL_ACKNRRETX, 300, 255, [] { return 1.0 * state_get_ack_nr_retx(); }},
        {MainPnlNum, MAINPNL_ACKNRRETX, -1, 0, [] { return 1.0 * state_get_ack_nr_retx(); }},
        {FramingPnlNum, FRAMING_PREALEN, 100000, 65535,
         [] { return 1.0 * state_get_preamble_len(); }},
        {FramingPnlNum, FRAMING_PREALEN, -5, 0, [] { return 1.0 * state_get_preamble_len(); }},
        {FramingPnlNum, FRAMING_PREAAPPENDBITS, 300, 255,
         [] { return 1.0 * state_get_preamble_appendbits(); }},
        {FramingPnlNum, FRAMING_SYNCLEN, 300, 32, [] { return 1.0 * state_get_syncword_len(); }},
        {FramingPnlNum, FRAMING_SYNCLEN, -1, 0, [] { return 1.0 * state_get_syncword_len(); }},
        // Register 0x201 holds the length byte's position and significant bits in four bits
        // each, and the byte has eight.
        {FramingPnlNum, FRAMING_LENPOS, 20, 15, [] { return 1.0 * state_get_lenpos(); }},
        {FramingPnlNum, FRAMING_LENPOS, 16, 15, [] { return 1.0 * state_get_lenpos(); }},
        {FramingPnlNum, FRAMING_LENBITS, 85, 8, [] { return 1.0 * state_get_lenbits(); }},
        {FramingPnlNum, FRAMING_LENBITS, 9, 8, [] { return 1.0 * state_get_lenbits(); }},
        // The firmware holds the threshold plus 64 in an int8_t.
        {PhyPnlNum, PHY_CHANBUSYTHR, -300, -128, [] { return 1.0 * get_phy_chanbusythr(); }},
        {PhyPnlNum, PHY_CHANBUSYTHR, 64, 63, [] { return 1.0 * get_phy_chanbusythr(); }},
        {PhyPnlNum, PHY_CHNSTATEPER, 400000, 65535,
         [] { return 1.0 * get_phy_channelstate_per(); }},
        {PhyPnlNum, PHY_LBTRETRIES, 300, 255, [] { return 1.0 * get_phy_lbt_retries(); }},
        // The firmware holds N + 1 in a uint8_t.
        {SynctimingPnlNum, SYNCTIMING_REACQN, 255, 254,
         [] { return 1.0 * get_resync_after_N_lost_packets(); }},
        {SynctimingPnlNum, SYNCTIMING_REACQN, 300, 254,
         [] { return 1.0 * get_resync_after_N_lost_packets(); }},
        // The firmware holds the settling time in ms in a uint16_t: 65.535 s, and then the
        // last tick of the 32768 Hz clock within it.
        {SynctimingPnlNum, SYNCTIMING_PUDELAY, 100, 2147450 / 32768.0, get_powerupdelay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " typed " + std::to_string(c.typed));
        ui_.commit_value(c.panel, c.control, c.typed);
        EXPECT_EQ(value(c.panel, c.control), c.kept);
        EXPECT_EQ(c.setting(), c.kept);
        EXPECT_THAT(messages(), IsEmpty());
    }

    // In the extended mode the reference has no range but the floor that the generated
    // constants need: the slave's uint16_t 2^27 * 1000 / fxtal and the calibration sweep's
    // uint32_t end, 1150 MHz in 2^-24 parts of fxtal.
    ui_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 9813.0);
    ui_.commit_value(PhyPnlNum, PHY_FXTAL, 1.0);
    EXPECT_EQ(value(PhyPnlNum, PHY_FXTAL), 4.4922);
    ui_.commit_value(PhyPnlNum, PHY_FXTAL, 100.0);
    EXPECT_EQ(value(PhyPnlNum, PHY_FXTAL), 100.0);
}

// The length byte's position and significant bits, typed or set by the rules, the engine or
// Open: register 0x201 holds what the panel shows, the bits in its upper nibble and the
// position in its lower, and the firmware's constants name the same position and a mask of as
// many bits.
TEST_F(FirmwareConstants, TheLengthByteIsWhereThePanelShowsIt) {
    open_template();
    DisplayPanel(FramingPnlNum);
    const auto expect_as_shown = [&](const std::string& how) {
        SCOPED_TRACE(how);
        calcregs();
        ASSERT_TRUE(code_snippets().ok());
        const int pos = static_cast<int>(value(FramingPnlNum, FRAMING_LENPOS));
        const int bits = static_cast<int>(value(FramingPnlNum, FRAMING_LENBITS));
        EXPECT_EQ(pos, state_get_lenpos());
        EXPECT_EQ(bits, state_get_lenbits());
        EXPECT_EQ(qm7310_regs[0x201].value, bits << 4 | pos);
        std::map<std::string, long long> c;
        for (const testsupport::CDeclaration& d :
             testsupport::c_declarations(generated("config.c")))
            if (d.init) c[d.name] = testsupport::c_sum_value(*d.init, false).value_or(-1);
        EXPECT_EQ(c["qmradio_framing_lenpos"], pos);
        EXPECT_EQ(c["qmradio_framing_lenmask"], 0xFF >> (8 - bits));
    };
    const struct {
        int pos, bits; // typed or set
        int shown_pos, shown_bits;
    } cases[] = {{20, 85, 15, 8}, {5, 3, 5, 3}, {255, 255, 15, 8}, {15, 1, 15, 1}, {0, 8, 0, 8}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.pos) + " and " + std::to_string(c.bits) + " bits";
        ui_.commit_value(FramingPnlNum, FRAMING_LENPOS, c.pos);
        ui_.commit_value(FramingPnlNum, FRAMING_LENBITS, c.bits);
        EXPECT_EQ(value(FramingPnlNum, FRAMING_LENPOS), c.shown_pos);
        EXPECT_EQ(value(FramingPnlNum, FRAMING_LENBITS), c.shown_bits);
        expect_as_shown("typed " + what);
        state_set_lenpos(c.pos);
        state_set_lenbits(c.bits);
        housekeeping_gui();
        EXPECT_EQ(value(FramingPnlNum, FRAMING_LENPOS), c.shown_pos);
        EXPECT_EQ(value(FramingPnlNum, FRAMING_LENBITS), c.shown_bits);
        expect_as_shown("set " + what);
    }
}

// The firmware counts the wake-on-radio period in whole ticks of its 640 Hz oscillator: the
// shortest period that the panel takes, and any typed below it, is at least one.
TEST_F(FirmwareConstants, TheShortestWakeOnRadioPeriodIsATickAtLeast) {
    open_template();
    ui_.click(MainPnlNum, MAINPNL_WOR);
    DisplayPanel(WORPnlNum);
    double min = 0;
    GetCtrlAttribute(WORPnlNum, WORPNL_WORPER, ATTR_MIN_VALUE, &min);
    const int shortest = static_cast<int>(min);
    for (const int typed : {shortest, 1, 0, -5}) {
        SCOPED_TRACE(typed);
        ui_.commit_value(WORPnlNum, WORPNL_WORPER, typed);
        EXPECT_EQ(value(WORPnlNum, WORPNL_WORPER), shortest);
        EXPECT_EQ(state_get_worper(), shortest);
        calcregs();
        ASSERT_TRUE(code_snippets().ok());
        const std::string config = generated("config.c");
        const std::string line =
            "qmradio_wor_period = " + std::to_string(shortest * 640 / 1000) + ";";
        EXPECT_NE(config.find(line), std::string::npos) << line;
        EXPECT_GE(shortest * 640 / 1000, 1);
    }
}

// The C type that a control declares for its constant, as the generated sources name it.
std::string c_type_name(uir::CType type) {
    switch (type) {
    case uir::CType::UInt8:
        return "uint8_t";
    case uir::CType::Int8:
        return "int8_t";
    case uir::CType::UInt16:
        return "uint16_t";
    case uir::CType::Int16:
        return "int16_t";
    case uir::CType::UInt32:
        return "uint32_t";
    case uir::CType::Int32:
        return "int32_t";
    case uir::CType::None:
        break;
    }
    return "";
}

// The template firmware's headers, which type the generated structs and registers.
std::string firmware_headers() {
    std::string text;
    for (const char* name : {"qmradio.h", "easyqm7310.h"}) {
        const auto header =
            sys::read_text_file(sys::program_dir() / "template_firmware_7310" / "COMMON" / name);
        EXPECT_TRUE(header) << name;
        text += header.value_or("");
    }
    return text;
}

// Three values of the range that a control holds, as the control takes them: a byte above its
// low end or the top where the range is narrower (within the remainder of a count that the
// firmware splits into 256 and a rest), a third of the way there, and the low end, last, as it
// may switch off what the control sets.
std::vector<double> tying_values(const uir::Control& c) {
    const uir::Range r = uir::held_range(c);
    const double step = c.type == uir::ValueType::Double ? std::pow(10.0, -c.precision) : 1.0;
    const double lo = std::ceil(r.min / step) * step;
    const double top = std::floor(std::min(r.max, r.min + 255) / step) * step;
    return {top, std::round((lo + (top - lo) / 3) / step) * step, lo};
}

std::string limited(const std::string& what, const std::string& limit) {
    return "Warning: " + what + " is longer than the firmware can count.\nIt has been limited to " +
           limit + ".";
}

// A time that the firmware counts in ticks of a clock or bits of a rate is limited to what its
// constant holds, wherever it is pushed over: typed, or by a change of the mode, clock or rate
// it depends on. The user is told once, and a time once limited stays without a word.
TEST_F(FirmwareConstants, TimesTheFirmwareCannotCountAreLimitedWithOneWarning) {
    open_template();
    DisplayPanel(PhyPnlNum);
    DisplayPanel(FramingPnlNum);
    DisplayPanel(SynctimingPnlNum);
    ui_.click(PhyPnlNum, PHY_LBT);

    // The channel-state period in the uint16_t ticks of the slave's timer wherever the firmware
    // uses it: with listen before talk on it is the retry interval in every mode. The 640 Hz
    // oscillator of continuous receive counts the panel's 65535 ms; the synchronized slave counts
    // 1999 ms at 32768 Hz and 65 ms at 1 MHz. With listen before talk off it is dimmed and
    // unused: kept without a word, and there when the user goes back; its constant is held to
    // the time that the firmware counts, which its comment names.
    const auto expect_cs_period = [&](const std::string& line) {
        check_constants(line);
        EXPECT_NE(generated("config.c").find("qmradio_phy_cs_period = " + line), std::string::npos);
    };
    ui_.commit_value(PhyPnlNum, PHY_CHNSTATEPER, 65535.0);
    EXPECT_THAT(messages(), IsEmpty());
    ui_.click(MainPnlNum, MAINPNL_RXSYNC);
    EXPECT_THAT(messages(), ElementsAre(limited("The channel-state period", "1999 ms")));
    EXPECT_EQ(value(PhyPnlNum, PHY_CHNSTATEPER), 1999);
    expect_cs_period("65504; // timer0 units, 1999ms");
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e6);
    EXPECT_THAT(messages(), ElementsAre(limited("The channel-state period", "65 ms")));
    expect_cs_period("65000; // timer0 units, 65ms");
    ui_.click(MainPnlNum, MAINPNL_RXCONT);
    ui_.commit_value(PhyPnlNum, PHY_CHNSTATEPER, 65535.0);
    ui_.click(PhyPnlNum, PHY_LBT);
    ui_.click(MainPnlNum, MAINPNL_RXSYNC);
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_FALSE(can_type(PhyPnlNum, PHY_CHNSTATEPER));
    EXPECT_EQ(get_phy_channelstate_per(), 65535);
    expect_cs_period("65000; // timer0 units, 65ms");
    ui_.click(MainPnlNum, MAINPNL_RXCONT);
    EXPECT_EQ(value(PhyPnlNum, PHY_CHNSTATEPER), 65535);
    ui_.click(MainPnlNum, MAINPNL_RXSYNC);
    ui_.click(PhyPnlNum, PHY_LBT);
    EXPECT_THAT(messages(), ElementsAre(limited("The channel-state period", "65 ms")));
    EXPECT_TRUE(can_type(PhyPnlNum, PHY_CHNSTATEPER));

    // The synchronized packet period: its drift of 2 * 200 ppm, 32-fold in ticks of 32768 Hz,
    // plus 1600 in the slave's int16_t bound, up to 74.307 s; at 400 ppm up to 37.153 s. A
    // limit during an edit of a saved project leaves it modified: its registers are not those
    // of the limited settings.
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 32768.0);
    messages();
    calcregs();
    ASSERT_EQ(saveout(0), 0);
    ASSERT_EQ(wlstate, WlState::Saved);
    ui_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 100.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The packet period", "74.307 s")));
    EXPECT_EQ(wlstate, WlState::Modified);
    EXPECT_EQ(value(MainPnlNum, MAINPNL_PACKETGAP), 74.307);
    EXPECT_EQ(get_sync_packetperiod(), 74.307);
    ui_.click(MainPnlNum, MAINPNL_ACK);
    EXPECT_THAT(messages(), IsEmpty());
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCPPM, 400.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The packet period", "37.153 s")));
    EXPECT_EQ(value(MainPnlNum, MAINPNL_PACKETGAP), 37.153);

    // The wake-up preamble and the preamble in the firmware's uint16_t of 256-bit blocks: at
    // 2 MS/s 2000 bits a ms, and 8388 ms beside a preamble of 32 bits.
    ui_.click(MainPnlNum, MAINPNL_WOR);
    ui_.commit_value(PhyPnlNum, PHY_BR, 100.0);
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 32.0);
    ui_.commit_value(FramingPnlNum, FRAMING_WORPREALENMS, 100000.0);
    EXPECT_THAT(messages(), IsEmpty());
    ui_.commit_value(PhyPnlNum, PHY_BR, 2000.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The wake-up preamble", "8388 ms")));
    EXPECT_EQ(state_get_wakeup_preamble_len_ms(), 8388);
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 32.0);
    EXPECT_THAT(messages(), IsEmpty());
    ui_.commit_value(FramingPnlNum, FRAMING_WORPREALENMS, 8389.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The wake-up preamble", "8388 ms")));

    // At 200 kS/s 200 bits a ms: beside 215 preamble bits 83885 ms fill the counter exactly, and
    // fit without a word.
    ui_.commit_value(PhyPnlNum, PHY_BR, 200.0);
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 215.0);
    messages();
    ui_.commit_value(FramingPnlNum, FRAMING_WORPREALENMS, 83885.0);
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_EQ(state_get_wakeup_preamble_len_ms(), 83885);
    ui_.commit_value(FramingPnlNum, FRAMING_WORPREALENMS, 83886.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The wake-up preamble", "83885 ms")));
}

// Each numeric control whose value a firmware constant holds declares the constant's C type and
// how it is made of the value, value * scale + offset (uir::Firmware); the generator prints
// both. Typed at three values, every integer of the generated files that holds value * scale +
// offset, truncated, at each of them is of the declared type, and a control whose constant is
// scaled or offset has one. Each control is typed in the first receive mode whose panels let it
// be, with acknowledgement and its sequence number, listen before talk, four-byte addresses with
// the sender's, a crystal reference and the bytes sent most significant bit first, which the
// firmware's constants hold as typed.
TEST_F(FirmwareConstants, EachControlsConstantHasTheTypeAndScaleThatItDeclares) {
    const std::string headers = firmware_headers();
    const auto background = [&](int rx_box) {
        open_template();
        ui_.commit_value(MainPnlNum, MAINPNL_PACKETGAP, 9813.0);
        ui_.click(MainPnlNum, MAINPNL_ACK);
        DisplayPanel(PhyPnlNum);
        ui_.click(PhyPnlNum, PHY_LBT);
        DisplayPanel(FramingPnlNum);
        ui_.commit_value(FramingPnlNum, FRAMING_ADDRLEN, 4);
        for (const int box : {FRAMING_TXSADDR, FRAMING_USEACKCOUNTER, FRAMING_MSBFIRST})
            ui_.commit_value(FramingPnlNum, box, 1);
        DisplayPanel(PincfgPnlNum);
        ui_.commit_value(PincfgPnlNum, PINCFG_REFOSC, 0);
        ui_.click(MainPnlNum, rx_box);
        DisplayPanel(SynctimingPnlNum);
    };
    // Every integer of the generated files by file and name, at the settings now.
    const auto integers = [&] {
        calcregs();
        EXPECT_TRUE(code_snippets().ok());
        std::map<std::string, testsupport::CInteger> all;
        for (const char* file : {"config.c", "configmaster.c", "configslave.c"})
            for (const testsupport::CInteger& i :
                 testsupport::firmware_integers(generated(file), headers))
                all.emplace(std::string(file) + ": " + i.name, i);
        return all;
    };

    for (const uir::Panel& p : qm_wavelore_resource()) {
        const int panel = panel_of(p.constant);
        if (panel == 0) continue;
        for (const uir::Control& c : p.controls) {
            if (c.firmware.type == uir::CType::None) continue;
            SCOPED_TRACE(c.constant);
            bool tied = false;
            for (const int rx_box : {MAINPNL_RXCONT, MAINPNL_WOR, MAINPNL_RXSYNC}) {
                background(rx_box);
                if (panel != WORPnlNum || rx_box == MAINPNL_WOR) DisplayPanel(panel);
                if (!can_type(panel, c.id)) continue;
                // The integers of the generated files at each value, and what the constant
                // holds for it: the value as the control shows it after the rules.
                std::vector<std::map<std::string, testsupport::CInteger>> runs;
                std::vector<long long> expected;
                for (const double v : tying_values(c)) {
                    ui_.commit_value(panel, c.id, v);
                    expected.push_back(static_cast<long long>(std::floor(
                        value(panel, c.id) * c.firmware.scale + c.firmware.offset + 1e-9)));
                    runs.push_back(integers());
                }
                if (std::ranges::count(expected, expected.front()) == 3) continue;
                tied = true;
                std::vector<std::string> carriers;
                for (const auto& [name, first] : runs.front()) {
                    bool holds = true;
                    for (std::size_t i = 0; i < runs.size() && holds; ++i) {
                        const auto found = runs[i].find(name);
                        holds = found != runs[i].end() && found->second.value == expected[i];
                    }
                    if (!holds) continue;
                    carriers.push_back(name);
                    EXPECT_EQ(first.type, c_type_name(c.firmware.type)) << name;
                }
                const bool scaled = c.firmware.scale != 1 || c.firmware.offset != 0;
                EXPECT_TRUE(!scaled || !carriers.empty())
                    << "no integer holds the value * " << c.firmware.scale << " + "
                    << c.firmware.offset;
                break;
            }
            EXPECT_TRUE(tied) << "typed at different values in no receive mode";
        }
    }
}

// An exchange that needs a longer packet period than the firmware counts: every action that
// leaves the period so tells it in its one warning, whether it moved the period or not, and so
// does Open of a project saved so, which stays saved: the warning changes nothing. Once the
// exchange fits again nothing is told.
TEST_F(FirmwareConstants, AnExchangeLongerThanThePeriodIsToldByEveryActionThatLeavesItSo) {
    open_template();
    DisplayPanel(PhyPnlNum);
    DisplayPanel(FramingPnlNum);
    DisplayPanel(SynctimingPnlNum);
    ui_.click(MainPnlNum, MAINPNL_RXSYNC);
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, 1e6);
    messages();
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_LPOSCPPM, 10000.0);
    EXPECT_THAT(messages(), ElementsAre(limited("The packet period", "0.048 s")));

    // 1000 preamble bits at 10 kS/s: one packet takes 0.1146 s on air, and needs 1.2 times it.
    ui_.commit_value(PhyPnlNum, PHY_BR, 10.0);
    EXPECT_THAT(messages(), IsEmpty());
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 1000);
    ASSERT_NEAR(get_total_packetlen_ms(), 114.6, 1e-9);
    const std::string told =
        "Warning: One packet needs a period of 0.138 s, but the packet period is held at 0.048 "
        "s, the longest that the firmware counts at this LPXOSC clock and precision. The link "
        "cannot work this way.\nA higher symbol rate or a shorter preamble or payload shortens "
        "the packet; a slower or more precise LPXOSC lets the firmware count a longer period.";
    EXPECT_THAT(messages(), ElementsAre(told));
    EXPECT_EQ(state_get_packetper(), 0.048);
    ui_.commit_value(SynctimingPnlNum, SYNCTIMING_REACQN, 5);
    EXPECT_THAT(messages(), ElementsAre(told));
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 1001);
    EXPECT_THAT(messages(), ElementsAre(::testing::HasSubstr("needs a period of 0.138 s")));

    calcregs();
    ASSERT_EQ(saveout(0), 0);
    const std::string saved = *project_dir_.text_of(STATE_FILE_NAME);
    const std::string config = generated("config.c");
    open_project(ui_, saved);
    EXPECT_THAT(messages(), ElementsAre(::testing::HasSubstr("needs a period of 0.138 s")));
    EXPECT_EQ(wlstate, WlState::Saved);
    ASSERT_EQ(saveout(0), 0);
    EXPECT_EQ(*project_dir_.text_of(STATE_FILE_NAME), saved);
    EXPECT_EQ(generated("config.c"), config);

    DisplayPanel(FramingPnlNum);
    ui_.commit_value(FramingPnlNum, FRAMING_PREALEN, 32);
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_EQ(state_get_packetper(), 0.048);
}

} // namespace
