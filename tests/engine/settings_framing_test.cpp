/*
 * Tests the framing panel's setters and getters, its payload-text parser and the framing values
 * derived from state, each on panels freshly loaded by the fixture. The helpers read a control
 * through GetCtrlVal, or load text into the message box and run the parser, so a test can set a
 * value one way and check it through both the control and the getter. The later tests drive the
 * state setters directly and check what is derived from them: the wake-up preamble length, the CRC
 * lengths, the length-field values and the fixed length offset.
 */
#include "engine/settings_framing.h"

#include "engine/state.h"
#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Freshly loaded panels.
class FramingSettingsTest : public testsupport::PanelFixture {
  protected:
    // Reads any control as a double; if the read fails, -1 is returned and the failing id is
    // reported beside the nonzero status.
    static double control(int id) {
        double v = -1;
        EXPECT_EQ(GetCtrlVal(FramingPnlNum, id, &v), 0) << id;
        return v;
    }
    // Loads the text into the message box, parses it into a buffer of the panel's byte limit, then
    // trims the buffer to the reported length so comparisons see only the parsed bytes.
    static std::vector<uint8_t> parse(const std::string& text) {
        EXPECT_EQ(ResetTextBox(FramingPnlNum, FRAMING_MSGBOX, text), 0);
        // Exactly the room the parser may use, so that a write beyond it is caught.
        std::vector<uint8_t> buf(FRAMING_PANEL_PAYLOAD_MAX);
        unsigned len = 0;
        gui_get_framing_payload_and_len(buf.data(), &len);
        // Checked before the resize, because a length over the limit would otherwise grow the
        // vector with zeros and hide the overrun.
        EXPECT_LE(len, FRAMING_PANEL_PAYLOAD_MAX);
        buf.resize(len);
        return buf;
    }
    // Reads the message box back as a string, for the tests that turn payload bytes into text.
    static std::string payload_text() {
        std::string text;
        EXPECT_EQ(GetCtrlVal(FramingPnlNum, FRAMING_MSGBOX, &text), 0);
        return text;
    }
};

// Every setter writes its own control, and no other setter overwrites it: all fields are
// written first with distinct values, then each control and getter is checked.
TEST_F(FramingSettingsTest, EachFieldHasItsOwnControl) {
    // Setter and getter are wrapped over double so that int, byte and word fields fit one table;
    // each value must survive the round trip through double, as 0xFEDCBA98 does.
    struct Field {
        const char* name;
        std::function<void(double)> set;
        std::function<double()> get;
        int control;
        double value;
    };
// INT_FIELD and BYTE_FIELD expand to the same code: each stringizes the field name and pastes it
// into the gui_set_framing_ and gui_get_framing_ names, so the two names only label the field's
// kind.
#define INT_FIELD(f, c, v)                                                                         \
    Field {                                                                                        \
#f, [](double x) { gui_set_framing_##f(static_cast<int>(x)); },                          \
          [] { return static_cast<double>(gui_get_framing_##f()); }, c, v         \
    }
#define BYTE_FIELD(f, c, v)                                                                        \
    Field {                                                                                        \
#f, [](double x) { gui_set_framing_##f(static_cast<int>(x)); },                          \
          [] { return static_cast<double>(gui_get_framing_##f()); }, c, v         \
    }
    // crcinit has its own entry because its setter takes uint32_t; 0xFEDCBA98 is above INT_MAX and
    // would not survive the macros' cast to int.
    const std::vector<Field> fields = {
        INT_FIELD(preamble_len, FRAMING_PREALEN, 1001),
        BYTE_FIELD(preamble_char, FRAMING_PREACHAR, 0xA5),
        INT_FIELD(preamble_unenc, FRAMING_PREAUNENC, 0),
        INT_FIELD(preamble_appendbits, FRAMING_PREAAPPENDBITS, 7),
        BYTE_FIELD(preamble_appendpattern, FRAMING_PREAAPPENDPAT, 0x3C),
        INT_FIELD(wakeup_preamble_len_ms, FRAMING_WORPREALENMS, 1234),
        BYTE_FIELD(framingmode, FRAMING_FRAMING, 19),
        INT_FIELD(syncword_len, FRAMING_SYNCLEN, 17),
        INT_FIELD(sync_unenc, FRAMING_SYNCUNENC, 1),
        BYTE_FIELD(maclen, FRAMING_MACLEN, 9),
        INT_FIELD(len_byte_enabled, FRAMING_LEN_EN, 0),
        BYTE_FIELD(lenpos, FRAMING_LENPOS, 11),
        BYTE_FIELD(lenbits, FRAMING_LENBITS, 7),
        BYTE_FIELD(lenoffs, FRAMING_LENOFFS, 13),
        BYTE_FIELD(pktmaxlen, FRAMING_MAXLEN, 140),
        INT_FIELD(address_enabled, FRAMING_ADDR_EN, 0),
        BYTE_FIELD(addrlen, FRAMING_ADDRLEN, 4),
        BYTE_FIELD(addrpos, FRAMING_ADDRPOS, 15),
        INT_FIELD(tx_senderaddr, FRAMING_TXSADDR, 1),
        BYTE_FIELD(senderaddrpos, FRAMING_SENDERADDRPOS, 16),
        INT_FIELD(use_ackcounter, FRAMING_USEACKCOUNTER, 1),
        BYTE_FIELD(ackcounterpos, FRAMING_ACKCOUNTERPOS, 18),
        BYTE_FIELD(crcmode, FRAMING_CRCMODE, 6),
        Field{"crcinit", [](double x) { gui_set_framing_crcinit(static_cast<uint32_t>(x)); },
              [] { return static_cast<double>(gui_get_framing_crcinit()); }, FRAMING_CRCINIT,
              0xFEDCBA98},
        INT_FIELD(crc_skip_first, FRAMING_CRCSKIPFIRST, 1),
        INT_FIELD(msb_first, FRAMING_MSBFIRST, 1),
        INT_FIELD(sfdcallback, FRAMING_SFDCALLBACK, 1),
        INT_FIELD(insert_counter, FRAMING_INSERTCOUNTER, 0),
        BYTE_FIELD(counter_pos, FRAMING_COUNTERPOS, 21),
    };
#undef INT_FIELD
#undef BYTE_FIELD
    for (const auto& f : fields)
        f.set(f.value);
    for (const auto& f : fields) {
        EXPECT_EQ(control(f.control), f.value) << f.name;
        EXPECT_EQ(f.get(), f.value) << f.name;
    }
}

// A byte setter takes the control's int and the control holds it: a number beyond the byte is
// held at the control's limit, or for a ring leaves it as it was, never wrapped to its low byte
// (257 would be 1, 259 the listed 3 and 258 the listed 2).
TEST_F(FramingSettingsTest, ByteSettersHoldWhatIsBeyondTheByte) {
    // Each case passes value as the control's int and expects the getter to return held
    // afterwards; negative inputs, such as -1 for lenpos and -255 for maclen, are held at 0.
    const struct {
        const char* name;
        void (*set)(int);
        uint8_t (*get)();
        int value;
        uint8_t held;
    } cases[] = {
        {"preamble_char", gui_set_framing_preamble_char, gui_get_framing_preamble_char, 257, 255},
        {"preamble_appendpattern", gui_set_framing_preamble_appendpattern,
         gui_get_framing_preamble_appendpattern, 257, 255},
        {"maclen", gui_set_framing_maclen, gui_get_framing_maclen, 257, 255},
        // Register 0x201 holds each in four bits; the length field has eight.
        {"lenpos", gui_set_framing_lenpos, gui_get_framing_lenpos, 16, 15},
        {"lenbits", gui_set_framing_lenbits, gui_get_framing_lenbits, 9, 8},
        {"lenbits 85", gui_set_framing_lenbits, gui_get_framing_lenbits, 85, 8},
        {"lenpos below", gui_set_framing_lenpos, gui_get_framing_lenpos, -1, 0},
        {"lenoffs", gui_set_framing_lenoffs, gui_get_framing_lenoffs, 257, 255},
        {"pktmaxlen", gui_set_framing_pktmaxlen, gui_get_framing_pktmaxlen, 257, 255},
        {"addrlen", gui_set_framing_addrlen, gui_get_framing_addrlen, 257, 4},
        {"addrpos", gui_set_framing_addrpos, gui_get_framing_addrpos, 257, 255},
        {"senderaddrpos", gui_set_framing_senderaddrpos, gui_get_framing_senderaddrpos, 257, 255},
        {"ackcounterpos", gui_set_framing_ackcounterpos, gui_get_framing_ackcounterpos, 257, 255},
        {"counter_pos", gui_set_framing_counter_pos, gui_get_framing_counter_pos, 257, 255},
        {"maclen below", gui_set_framing_maclen, gui_get_framing_maclen, -255, 0},
        {"framingmode", gui_set_framing_framingmode, gui_get_framing_framingmode, 259,
         FRAMINGMODE_HDLC},
        {"crcmode", gui_set_framing_crcmode, gui_get_framing_crcmode, 258, CRCMODE_CRC32},
    };
    // Puts both rings on the listed values first, so the out-of-list 259 and 258 must leave them
    // on HDLC and CRC32; without this the expected values would depend on the panel's loaded
    // defaults.
    gui_set_framing_framingmode(FRAMINGMODE_HDLC);
    gui_set_framing_crcmode(CRCMODE_CRC32);
    for (const auto& c : cases) {
        c.set(c.value);
        EXPECT_EQ(c.get(), c.held) << c.name;
    }
}

// The four byte controls of a word are numbered from its least significant byte.
TEST_F(FramingSettingsTest, WordsSplitIntoByteControlsLeastSignificantInControlZero) {
    const struct {
        const char* name;
        void (*set)(uint32_t);
        uint32_t (*get)();
        int controls[4]; // bits 7-0 first
    } words[] = {
        {"syncword",
         gui_set_framing_syncword,
         gui_get_framing_syncword_as_uint,
         {FRAMING_SYNCWORDB0, FRAMING_SYNCWORDB1, FRAMING_SYNCWORDB2, FRAMING_SYNCWORDB3}},
        {"master",
         gui_set_framing_master_addr,
         gui_get_framing_master_addr,
         {FRAMING_ADDRMASTER0, FRAMING_ADDRMASTER1, FRAMING_ADDRMASTER2, FRAMING_ADDRMASTER3}},
        {"slave",
         gui_set_framing_slave_addr,
         gui_get_framing_slave_addr,
         {FRAMING_ADDRSLAVE0, FRAMING_ADDRSLAVE1, FRAMING_ADDRSLAVE2, FRAMING_ADDRSLAVE3}},
        {"mask",
         gui_set_framing_addr_mask,
         gui_get_framing_addr_mask,
         {FRAMING_ADDRMASK0, FRAMING_ADDRMASK1, FRAMING_ADDRMASK2, FRAMING_ADDRMASK3}},
    };
    for (const auto& w : words) {
        // Worked split of 0x821AAC0C: control 0 gets 0x0C, control 1 gets 0xAC, control 2 gets
        // 0x1A and control 3 gets 0x82; the getter must put them back together in that order.
        w.set(0x821AAC0C);
        EXPECT_EQ(control(w.controls[0]), 0x0C) << w.name;
        EXPECT_EQ(control(w.controls[1]), 0xAC) << w.name;
        EXPECT_EQ(control(w.controls[2]), 0x1A) << w.name;
        EXPECT_EQ(control(w.controls[3]), 0x82) << w.name;
        EXPECT_EQ(w.get(), 0x821AAC0Cu) << w.name;
    }
}

// Checks the word getters on the loaded defaults: the four sync bytes assemble to 0x821AAC0C, the
// master address to 0x3432 with its two high bytes zero, and the CRC init to all ones.
TEST_F(FramingSettingsTest, ResourceDefaultsReadAsTheirWords) {
    EXPECT_EQ(gui_get_framing_syncword_as_uint(), 0x821AAC0Cu);
    EXPECT_EQ(gui_get_framing_master_addr(), 0x3432u);
    EXPECT_EQ(gui_get_framing_crcinit(), 0xFFFFFFFFu);
}

// Bit 0x04 maps to the ACC_CRCF box, 0x08 to ACC_ADDRF and 0x10 to ACC_SZF; the other bits have no
// box, so 0xE3 clears all three boxes.
TEST_F(FramingSettingsTest, AcceptFlagsMapToTheirBoxes) {
    const struct {
        uint8_t flags;
        int crcf, addrf, szf;
        uint8_t read_back;
    } cases[] = {
        {0x00, 0, 0, 0, 0x00}, {0x04, 1, 0, 0, 0x04}, {0x08, 0, 1, 0, 0x08},
        {0x10, 0, 0, 1, 0x10}, {0x1C, 1, 1, 1, 0x1C}, {0xE3, 0, 0, 0, 0x00},
    };
    for (const auto& c : cases) {
        gui_set_framing_pktacceptflags(c.flags);
        EXPECT_EQ(control(FRAMING_ACC_CRCF), c.crcf) << int(c.flags);
        EXPECT_EQ(control(FRAMING_ACC_ADDRF), c.addrf) << int(c.flags);
        EXPECT_EQ(control(FRAMING_ACC_SZF), c.szf) << int(c.flags);
        // In every case read_back equals flags & 0x1C: only the three boxed bits come back.
        EXPECT_EQ(gui_get_framing_pktacceptflags(), c.read_back) << int(c.flags);
    }
}

// From the cases: hex digits are taken in pairs in either case, whatever separates them, even
// inside a pair ("E E" gives 0xEE); an odd last digit is dropped ("123" gives 0x12); and text with
// no full pair yields the single byte 0x11. In "0x12" the digits are 0, 1 and 2, so the pair 01
// gives 0x01 and the 2 is dropped.
TEST_F(FramingSettingsTest, PayloadTextParsesToBytes) {
    const struct {
        std::string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"11 ee 33", {0x11, 0xEE, 0x33}},
        {"11EE33", {0x11, 0xEE, 0x33}},
        {"11,EE,33", {0x11, 0xEE, 0x33}},
        {"11 E E 33", {0x11, 0xEE, 0x33}},
        {"11\n22\n", {0x11, 0x22}},
        {"", {0x11}},
        {"1", {0x11}},
        {"xyz, ghij -- ?", {0x11}},
        {"123", {0x12}},
        {"0x12", {0x01}}, // the x is skipped, the odd last digit dropped
        {"\xC3\xA9"
         "AB\xFF"
         "CD",
         {0xAB, 0xCD}}, // bytes outside ASCII are skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text), c.bytes) << '"' << c.text << '"';
}

TEST_F(FramingSettingsTest, PayloadParserStopsAtItsLimits) {
    // 600 digits: the first 512 make the 256 bytes, the rest is ignored.
    std::string text;
    // Digit i is the i-th character of the repeating 0 to F cycle.
    for (int i = 0; i < 600; ++i)
        text += "0123456789ABCDEF"[i % 16];
    const auto bytes = parse(text);
    // ASSERT stops the test before the loop below indexes a short result.
    ASSERT_EQ(bytes.size(), FRAMING_PANEL_PAYLOAD_MAX);
    for (unsigned i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], (2 * i % 16) << 4 | (2 * i + 1) % 16) << i;

    // Only the first 1023 characters are examined.
    EXPECT_EQ(parse(std::string(1023, ' ') + "AB"), std::vector<uint8_t>{0x11});
    // With 1021 spaces, A and B are characters 1022 and 1023, so AB is read and CD lies beyond the
    // limit. In the line before, AB falls at 1024 and 1025, no pair is read, and the 0x11 default
    // comes back.
    EXPECT_EQ(parse(std::string(1021, ' ') + "ABCD"), std::vector<uint8_t>{0xAB});
    // The 1023 examined characters would make 511 pairs, so here the byte limit, not the character
    // limit, ends the parse.
    EXPECT_EQ(parse(std::string(100000, 'F')).size(), FRAMING_PANEL_PAYLOAD_MAX);
}

// Bytes are written as two uppercase hex digits separated by single spaces, with no trailing
// space, and they replace the box's earlier lines instead of being added to them.
TEST_F(FramingSettingsTest, PayloadBytesReplaceTheWholeText) {
    ASSERT_EQ(ResetTextBox(FramingPnlNum, FRAMING_MSGBOX, "old\nlines\n"), 0);
    const uint8_t two[] = {0x0A, 0xFF};
    state_set_payload_and_len(two, 2);
    gui_set_framing_payload();
    EXPECT_EQ(payload_text(), "0A FF");

    // A null pointer with length 0 empties the box.
    state_set_payload_and_len(nullptr, 0);
    gui_set_framing_payload();
    EXPECT_EQ(payload_text(), "");

    // A full payload, as only a state file brings it, is shown whole.
    std::vector<uint8_t> full(STATE_PAYLOAD_MAX, 0x5A);
    state_set_payload_and_len(full.data(), STATE_PAYLOAD_MAX);
    gui_set_framing_payload();
    const std::string text = payload_text();
    // n bytes take 2n digits plus n-1 spaces, so the text is 3n-1 characters long and ends in "5A
    // 5A".
    EXPECT_EQ(text.size(), 3 * STATE_PAYLOAD_MAX - 1);
    EXPECT_EQ(text.substr(text.size() - 5), "5A 5A");
}

// Worked values: 3 gives 3.6, rounded to 4; 2 gives 2.4, rounded to 2; 12345 gives 14814; and
// 65535 gives 78642. A period of 1, 0 or -1 is raised to 2 and gives 2, and 70000 is lowered to
// 65535 and gives 78642.
TEST_F(FramingSettingsTest, WakeupPreambleIsPeriodTimesOnePointTwoRounded) {
    const struct {
        int worper, ms;
    } cases[] = {
        {1000, 1200},
        {3, 4},
        {2, 2},
        {12345, 14814},
        {65535, 78642},
        // The period is held to its control's 2 to 65535 ms.
        {1, 2},
        {0, 2},
        {-1, 2},
        {70000, 78642},
    };
    for (const auto& c : cases) {
        state_set_worper(c.worper);
        set_framing_default_wakeup_preamble_len_ms();
        EXPECT_EQ(state_get_wakeup_preamble_len_ms(), c.ms) << c.worper;
    }
}

// Modes 1, 2, 3, 8 and 9 give 16 bits and mode 6 gives 32; modes 0, 4, 5, 7 and 10 give 0, and so
// does the out-of-range 255.
TEST_F(FramingSettingsTest, CrcLengthByMode) {
    const struct {
        uint8_t crcmode;
        int bits;
    } cases[] = {{0, 0},  {1, 16}, {2, 16}, {3, 16}, {4, 0},  {5, 0},
                 {6, 32}, {7, 0},  {8, 16}, {9, 16}, {10, 0}, {255, 0}};
    for (const auto& c : cases) {
        state_set_crcmode(c.crcmode);
        EXPECT_EQ(get_crclen(), c.bits) << int(c.crcmode);
    }
}

// In framing mode 11, CRC modes 2 and 6 give 16 and 32 software bits. In framing modes 2 and 3
// those same CRC modes give 0, while modes 8 and 9 give 16; mode 10 gives 0. In framing mode 19,
// mode 1 gives 16 and mode 0 gives 0.
TEST_F(FramingSettingsTest, SoftwareCrcInCompatibilityFramingAndForWirelessMBus) {
    const struct {
        uint8_t framingmode, crcmode;
        int bits;
    } cases[] = {
        {3, 2, 0},   {2, 6, 0},  {11, 2, 16}, {11, 6, 32}, {19, 0, 0},
        {19, 1, 16}, {3, 9, 16}, {2, 8, 16},  {3, 10, 0},
    };
    for (const auto& c : cases) {
        state_set_framingmode(c.framingmode);
        state_set_crcmode(c.crcmode);
        EXPECT_EQ(get_swcrclen(), c.bits) << int(c.framingmode) << "/" << int(c.crcmode);
    }
}

// In every case lenpos ends at 0. Turning the switch on sets addrpos to 1 and lenbits to 8, and
// clears lenoffs except in framing mode 11; turning it off sets addrpos and lenbits to 0.
TEST_F(FramingSettingsTest, LengthByteSwitchSetsTheLengthFields) {
    const struct {
        uint8_t framingmode;
        int enabled;
        uint8_t addrpos, lenbits, lenoffs;
    } cases[] = {
        {3, 1, 1, 8, 0},  {19, 1, 1, 8, 0}, {11, 1, 1, 8, 5}, // PN9 compatibility keeps its offset
        {3, 0, 0, 0, 5}, // switching off leaves the offset alone
        {11, 0, 0, 0, 5},
    };
    for (const auto& c : cases) {
        state_set_framingmode(c.framingmode);
        state_set_addrpos(7);
        state_set_lenpos(7);
        state_set_lenbits(7);
        state_set_lenoffs(5);
        // The switch is set last, so each expected value shows what it wrote over the 7s and the
        // 5.
        state_set_len_byte_enabled(c.enabled);
        const auto where = std::to_string(c.framingmode) + "/" + std::to_string(c.enabled);
        EXPECT_EQ(state_get_addrpos(), c.addrpos) << where;
        EXPECT_EQ(state_get_lenpos(), 0) << where;
        EXPECT_EQ(state_get_lenbits(), c.lenbits) << where;
        EXPECT_EQ(state_get_lenoffs(), c.lenoffs) << where;
    }
}

// Without a length byte, len_update puts (maclen + payload length) mod 256 into lenoffs: 3 + 9
// gives 12, and 3 + 256 = 259 gives 3.
TEST_F(FramingSettingsTest, FixedLengthIsMacHeaderPlusPayloadInOneByte) {
    const struct {
        int len_byte_enabled;
        uint8_t maclen;
        unsigned payloadlen;
        uint8_t lenoffs;
    } cases[] = {
        {0, 3, 9, 12},
        {0, 3, 256, 3}, // 259 modulo 256
        {0, 0, 0, 0},
        {1, 3, 9, 77}, // with a length byte nothing changes
    };
    // A zeroed buffer of the state's full size, so any payload length up to STATE_PAYLOAD_MAX, 256
    // included, can be passed.
    const std::vector<uint8_t> payload(STATE_PAYLOAD_MAX, 0);
    for (const auto& c : cases) {
        // Written straight into state rather than through state_set_len_byte_enabled, which, as
        // the previous test shows, also rewrites addrpos, lenbits and lenoffs.
        state.framing_part.len_byte_enabled = c.len_byte_enabled;
        state_set_maclen(c.maclen);
        state_set_payload_and_len(payload.data(), c.payloadlen);
        // Set after maclen and the payload, so a value other than 77 shows that len_update wrote
        // the field.
        state_set_lenoffs(77);
        len_update();
        EXPECT_EQ(state_get_lenoffs(), c.lenoffs) << int(c.maclen) << "+" << c.payloadlen;
    }
}

} // namespace
