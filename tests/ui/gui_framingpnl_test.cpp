// The framing panel driven as a user would, on the settings of a new project.
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "support/tool_fixture.h"
#include "ui/gui_framingpnl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test starts with the panel shown on the template project and the settings marked saved. The
// helpers read controls back, and edits go through fe_ so the panel's own callbacks run, as they
// would for a user.
class FramingPanel : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_framingpnl_callbacks();
        start();
        // The template project fixes every expected value below, among them a 32-bit preamble, the
        // sync word 0x33553355 and a 9-byte payload.
        ASSERT_EQ(read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME), 0);
        // With the state set to saved, a later check can tell whether an edit marked the settings
        // modified.
        set_wlstate(WlState::Saved);
        DisplayPanel(FramingPnlNum);
    }
    // A setting of another panel changed there: the rules and refreshes follow.
    static void elsewhere(const std::function<void()>& change) {
        // The change goes straight to the state, and modified() then runs the same rules and
        // refreshes that an edit on another panel would trigger, so this panel sees the new
        // setting.
        change();
        modified();
    }

    static int value(int control) {
        // The value stays -1 if the read fails, and the failed expectation names the control id.
        int v = -1;
        EXPECT_EQ(GetCtrlVal(FramingPnlNum, control, &v), 0) << control;
        return v;
    }
    static std::string text(int control) {
        std::string t;
        EXPECT_EQ(GetCtrlVal(FramingPnlNum, control, &t), 0) << control;
        return t;
    }
    static std::string label(int control) {
        std::string t;
        GetCtrlAttribute(FramingPnlNum, control, ATTR_LABEL_TEXT, &t);
        return t;
    }
    static bool red(int control) {
        int c = -1;
        GetCtrlAttribute(FramingPnlNum, control, ATTR_TEXT_COLOR, &c);
        // Any colour other than red or black fails here, and such a colour is reported as not red.
        EXPECT_TRUE(c == VAL_RED || c == VAL_BLACK) << control << ": " << c;
        return c == VAL_RED;
    }
    static bool shown(int control) { return visible(FramingPnlNum, control) == 1; }
    static bool dim(int control) { return dimmed(FramingPnlNum, control) == 1; }

    void commit(int control, int v) { fe_.commit_value(FramingPnlNum, control, v); }
    void set_box(int control, int v) {
        // The box is clicked only when it differs from v. This relies on a click flipping the box,
        // and it makes repeated calls leave the box at v instead of toggling it back.
        if (value(control) != v) fe_.click(FramingPnlNum, control);
    }
    // The sync word as a user types it: all bytes while every byte control is open.
    void enter_sync(int len, uint32_t word) {
        // The length goes to 32 first because the byte controls past the length are dimmed.
        // Opening all four lets each byte be committed, and the final length then dims the unused
        // ones.
        commit(FRAMING_SYNCLEN, 32);
        const int bytes[] = {FRAMING_SYNCWORDB3, FRAMING_SYNCWORDB2, FRAMING_SYNCWORDB1,
                             FRAMING_SYNCWORDB0};
        for (int k = 0; k < 4; ++k)
            commit(bytes[k], static_cast<int>((word >> (24 - 8 * k)) & 0xFF));
        commit(FRAMING_SYNCLEN, len);
    }
};

TEST_F(FramingPanel, ShowsTheProjectSettings) {
    EXPECT_EQ(value(FRAMING_PREALEN), 32);
    EXPECT_EQ(value(FRAMING_SYNCWORDB3), 0x33);
    EXPECT_EQ(value(FRAMING_SYNCWORDB0), 0x55);
    // The payload reads back as nine upper-case bytes separated by spaces, and later tests rely on
    // that nine-byte length.
    EXPECT_EQ(text(FRAMING_MSGBOX), "11 EE 33 00 00 55 66 77 88");
    EXPECT_EQ(label(FRAMING_LENOFFS), "len offset");
    // In a new project the MAC header has no overlap, gap or overrun, so no position field is red
    // and none of the warning texts below is shown.
    for (int c : {FRAMING_LENPOS, FRAMING_ADDRPOS, FRAMING_MACLEN})
        EXPECT_FALSE(red(c)) << c;
    for (int c : {FRAMING_TXTMACVOID, FRAMING_TXTMACBEYOND, FRAMING_TXTMACOVERLAP,
                  FRAMING_MAXLENMSG, FRAMING_SOFTCRC16MSG, FRAMING_BADSYNCMSG})
        EXPECT_FALSE(shown(c)) << c;
    // Showing the panel alone must leave the settings saved.
    EXPECT_EQ(wlstate, WlState::Saved);
}

// Each setting callback stores its controls and marks the settings modified.
TEST_F(FramingPanel, EditsReachTheSettings) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<long long()> field;
        long long expected;
    };
    // The expected values show which bytes an edit keeps. The sync word 0x33553355 becomes
    // 0x3355A555 when S1 is set to 0xA5. The slave address keeps its low byte 0x33, the master
    // keeps its high byte 0x34 and the mask keeps its low 0xFF. The counter starts on, so the last
    // click turns it off and the expected value is 0.
    const Case cases[] = {
        {"preamble length", [this] { commit(FRAMING_PREALEN, 40); },
         [] { return state_get_preamble_len(); }, 40},
        {"preamble character", [this] { commit(FRAMING_PREACHAR, 0x33); },
         [] { return state_get_preamble_char(); }, 0x33},
        {"appended pattern", [this] { commit(FRAMING_PREAAPPENDPAT, 0xF0); },
         [] { return state_get_preamble_appendpattern(); }, 0xF0},
        {"sync byte S1", [this] { commit(FRAMING_SYNCWORDB1, 0xA5); },
         [] { return state_get_syncword_as_uint(); }, 0x3355A555},
        {"sync unencoded", [this] { fe_.click(FramingPnlNum, FRAMING_SYNCUNENC); },
         [] { return state_get_sync_unenc(); }, 1},
        {"MAC length", [this] { commit(FRAMING_MACLEN, 5); }, [] { return state_get_maclen(); }, 5},
        {"length bits", [this] { commit(FRAMING_LENBITS, 6); }, [] { return state_get_lenbits(); },
         6},
        {"maximum length", [this] { commit(FRAMING_MAXLEN, 100); },
         [] { return state_get_pktmaxlen(); }, 100},
        {"address position", [this] { commit(FRAMING_ADDRPOS, 2); },
         [] { return state_get_addrpos(); }, 2},
        {"slave byte 1", [this] { commit(FRAMING_ADDRSLAVE1, 0x77); },
         [] { return state_get_slave_addr(); }, 0x7733},
        {"master byte 0", [this] { commit(FRAMING_ADDRMASTER0, 0x01); },
         [] { return state_get_master_addr(); }, 0x3401},
        {"mask byte 1", [this] { commit(FRAMING_ADDRMASK1, 0x0F); },
         [] { return state_get_addr_mask(); }, 0x0FFF},
        {"sender address", [this] { fe_.click(FramingPnlNum, FRAMING_TXSADDR); },
         [] { return state_get_tx_senderaddr(); }, 1},
        {"CRC mode", [this] { commit(FRAMING_CRCMODE, 6); }, [] { return state_get_crcmode(); }, 6},
        {"CRC init", [this] { fe_.commit_value(FramingPnlNum, FRAMING_CRCINIT, 0x1D0Fu); },
         [] { return state_get_crcinit(); }, 0x1D0F},
        {"CRC skip first", [this] { fe_.click(FramingPnlNum, FRAMING_CRCSKIPFIRST); },
         [] { return state_get_crc_skip_first(); }, 1},
        {"SFD callback", [this] { fe_.click(FramingPnlNum, FRAMING_SFDCALLBACK); },
         [] { return state_get_sfdcallback(); }, 1},
        {"counter position", [this] { commit(FRAMING_COUNTERPOS, 5); },
         [] { return state_get_counter_pos(); }, 5},
        {"counter off", [this] { fe_.click(FramingPnlNum, FRAMING_INSERTCOUNTER); },
         [] { return state_get_insert_counter(); }, 0},
    };
    // The cases run one after another on the same state. Each touches its own field, so an earlier
    // case does not change what a later one reads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is reset to saved before each edit, so the check proves that this edit, not an
        // earlier one, set it to modified.
        set_wlstate(WlState::Saved);
        c.edit();
        EXPECT_EQ(c.field(), c.expected);
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

TEST_F(FramingPanel, EditsRunTheirSideEffects) {
    // A 3-byte address widens the mask to three 0xFF bytes, and the third mask byte control shows
    // the new byte at once.
    commit(FRAMING_ADDRLEN, 3);
    EXPECT_EQ(state_get_addr_mask(), 0xFFFFFFu);
    EXPECT_EQ(value(FRAMING_ADDRMASK2), 0xFF);

    // Turning the address off also zeroes its length and position controls.
    fe_.click(FramingPnlNum, FRAMING_ADDR_EN);
    EXPECT_EQ(state_get_address_enabled(), 0);
    EXPECT_EQ(value(FRAMING_ADDRLEN), 0);
    EXPECT_EQ(value(FRAMING_ADDRPOS), 0);

    // Turning the length byte off zeroes the length bits, and the offset field switches to the
    // fixed length.
    fe_.click(FramingPnlNum, FRAMING_LEN_EN);
    EXPECT_EQ(state_get_len_byte_enabled(), 0);
    EXPECT_EQ(value(FRAMING_LENBITS), 0);
    // Without a length byte the offset field shows the fixed length: MAC header + payload.
    EXPECT_EQ(value(FRAMING_LENOFFS), 3 + 9);

    // The bit order resets the preamble to the default of the encoding.
    commit(FRAMING_PREACHAR, 0x33);
    // The preamble character is set to 0x33 first, so the reset to 0xAA that the bit order causes
    // is visible.
    fe_.click(FramingPnlNum, FRAMING_MSBFIRST);
    EXPECT_EQ(state_get_msb_first(), 1);
    EXPECT_EQ(value(FRAMING_PREACHAR), 0xAA);
}

TEST_F(FramingPanel, PayloadTextIsParsedAndShownAgain) {
    fe_.click(FramingPnlNum, FRAMING_INSERTCOUNTER); // the counter would overwrite the bytes
    // The text "11 ee,3" yields two bytes: lower case is accepted and the lone "3" is not kept.
    // Reading the box back shows the normalised "11 EE".
    fe_.commit_value(FramingPnlNum, FRAMING_MSGBOX, "11 ee,3");
    EXPECT_EQ(state_get_payloadlen(), 2u);
    EXPECT_EQ(text(FRAMING_MSGBOX), "11 EE");
}

TEST_F(FramingPanel, RuleValuesShowAtOnce) {
    // The 16-bit counter must stay inside the 9-byte payload.
    commit(FRAMING_COUNTERPOS, 200);
    // A 9-byte payload less the 2 counter bytes leaves 7 as the last start position, so 200 is
    // clamped to 7 and the control shows it straight away.
    EXPECT_EQ(value(FRAMING_COUNTERPOS), 7);
}

TEST_F(FramingPanel, SameFramingModeChangesNothing) {
    // S0 is cleared first so that any reset of the sync word on a mode change would show. The word
    // below still holds the 0x00.
    commit(FRAMING_SYNCWORDB0, 0x00);
    set_wlstate(WlState::Saved);
    // Mode 3 is the template's own mode, so committing it keeps the state saved and loads no
    // defaults.
    commit(FRAMING_FRAMING, 3);
    EXPECT_EQ(wlstate, WlState::Saved);
    EXPECT_EQ(state_get_syncword_as_uint(), 0x33553300u);

    // A different mode marks the settings modified and puts new values into other controls, as the
    // three reads below show.
    commit(FRAMING_FRAMING, 19);
    EXPECT_EQ(wlstate, WlState::Modified);
    EXPECT_EQ(state_get_framingmode(), 19);
    EXPECT_EQ(value(FRAMING_SYNCWORDB3), 0x93);
    EXPECT_EQ(value(FRAMING_MSBFIRST), 1);
    EXPECT_EQ(value(FRAMING_MACLEN), 2);
}

TEST_F(FramingPanel, Greying) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::vector<int> dimmed;
        std::vector<int> enabled;
    };
    // Each case lists the controls expected dimmed and the controls expected enabled after its
    // setup, starting from the template project.
    const Case cases[] = {
        {"new project",
         [] {},
         {FRAMING_WORPREALENMS, FRAMING_USEACKCOUNTER, FRAMING_ACKCOUNTERPOS, FRAMING_SENDERADDRPOS,
          FRAMING_ADDRMASTER2, FRAMING_ADDRMASK3},
         {FRAMING_FRAMING, FRAMING_PREACHAR, FRAMING_PREAUNENC, FRAMING_APPMSG, FRAMING_CRCINIT,
          FRAMING_MSBFIRST, FRAMING_CRCSKIPFIRST, FRAMING_ADDRPOS, FRAMING_ADDRLEN, FRAMING_LENPOS,
          FRAMING_LENBITS, FRAMING_LENOFFS, FRAMING_MAXLEN, FRAMING_COUNTERPOS, FRAMING_ADDRSLAVE1,
          FRAMING_SYNCUNENC}},
        {"compatibility mode",
         [this] { commit(FRAMING_FRAMING, 11); },
         {FRAMING_PREAUNENC, FRAMING_PREAAPPENDBITS, FRAMING_PREAAPPENDPAT, FRAMING_APPMSG,
          FRAMING_CRCINIT, FRAMING_ADDRPOS, FRAMING_MSBFIRST, FRAMING_CRCSKIPFIRST, FRAMING_LENPOS,
          FRAMING_LENBITS, FRAMING_LENOFFS, FRAMING_SYNCUNENC},
         {FRAMING_PREACHAR, FRAMING_MAXLEN}},
        {"sync compatibility mode",
         [this] { commit(FRAMING_FRAMING, FRAMINGMODE_SYNC_COMPAT); },
         {FRAMING_PREAUNENC, FRAMING_PREAAPPENDBITS, FRAMING_PREAAPPENDPAT, FRAMING_APPMSG,
          FRAMING_CRCINIT, FRAMING_ADDRPOS, FRAMING_MSBFIRST, FRAMING_CRCSKIPFIRST, FRAMING_LENPOS,
          FRAMING_LENBITS, FRAMING_LENOFFS, FRAMING_SYNCUNENC},
         {FRAMING_PREACHAR, FRAMING_MAXLEN}},
        {"FEC",
         [] { elsewhere([] { set_phy_fec(1); }); },
         {FRAMING_FRAMING, FRAMING_PREACHAR, FRAMING_PREAUNENC, FRAMING_PREAAPPENDPAT},
         {FRAMING_CRCINIT}},
        {"address off",
         [this] { fe_.click(FramingPnlNum, FRAMING_ADDR_EN); },
         {FRAMING_ADDRPOS, FRAMING_ADDRLEN, FRAMING_ADDRMASTER0, FRAMING_ADDRSLAVE0,
          FRAMING_ADDRMASK0},
         {}},
        {"address of 3 bytes",
         [this] { commit(FRAMING_ADDRLEN, 3); },
         {FRAMING_ADDRMASTER3, FRAMING_ADDRSLAVE3, FRAMING_ADDRMASK3},
         {FRAMING_ADDRMASTER2, FRAMING_ADDRSLAVE2, FRAMING_ADDRMASK2, FRAMING_ADDRMASTER0}},
        {"sender address",
         [this] { fe_.click(FramingPnlNum, FRAMING_TXSADDR); },
         {},
         {FRAMING_SENDERADDRPOS}},
        {"no counter",
         [this] { fe_.click(FramingPnlNum, FRAMING_INSERTCOUNTER); },
         {FRAMING_COUNTERPOS},
         {}},
        {"wake-on-radio",
         [] { elsewhere([] { state_set_rxmode(1); }); },
         {},
         {FRAMING_WORPREALENMS}},
        {"acknowledgements",
         [this] {
             // Acknowledgements are switched on elsewhere first, because the ack counter box is
             // dimmed in a new project. The click then opens the counter position.
             elsewhere([] { state_set_ack(1); });
             fe_.click(FramingPnlNum, FRAMING_USEACKCOUNTER);
         },
         {},
         {FRAMING_USEACKCOUNTER, FRAMING_ACKCOUNTERPOS}},
        {"no length byte, pattern match",
         [this] { fe_.click(FramingPnlNum, FRAMING_LEN_EN); },
         {FRAMING_LENPOS, FRAMING_LENBITS, FRAMING_MAXLEN},
         {FRAMING_LENOFFS}},
        {"no length byte, HDLC",
         [this] {
             commit(FRAMING_FRAMING, 2);
             // set_box leaves the length byte off whatever state the mode change left it in.
             set_box(FRAMING_LEN_EN, 0);
         },
         {FRAMING_LENPOS, FRAMING_LENBITS, FRAMING_LENOFFS},
         {FRAMING_MAXLEN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading the template before each case keeps one setup from carrying into the next.
        ASSERT_EQ(read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME), 0);
        c.setup();
        for (int id : c.dimmed)
            EXPECT_TRUE(dim(id)) << id;
        for (int id : c.enabled)
            EXPECT_FALSE(dim(id)) << id;
    }
}

TEST_F(FramingPanel, LengthOffsetLabelFollowsTheLengthByte) {
    fe_.click(FramingPnlNum, FRAMING_LEN_EN);
    // With the length byte off, the field holds the fixed packet length and its label says so.
    // Turning the byte back on restores the offset label.
    EXPECT_EQ(label(FRAMING_LENOFFS), "Pkt len");
    fe_.click(FramingPnlNum, FRAMING_LEN_EN);
    EXPECT_EQ(label(FRAMING_LENOFFS), "len offset");
}

TEST_F(FramingPanel, MacHeaderLayout) {
    struct Case {
        const char* what;
        int maclen, addrpos, senderaddrpos; // senderaddrpos -1: no sender address
        std::vector<int> red;
        int unused; // 0: the text hidden
        bool beyond, overlap;
    };
    // The expected counts assume the length byte at 0, a 2-byte address and a 2-byte sender.
    // Header 3 with address 1 uses bytes 0 to 2. Address 0 overlaps the length and leaves byte 2
    // unused. Address 2 runs to byte 3, past the header, and leaves byte 1 unused. Header 40 with
    // sender 38 uses bytes 0 to 2 and 38 to 39, leaving 35 unused. Sender 39 runs past the header,
    // leaving 36 unused.
    const Case cases[] = {
        {"length, address", 3, 1, -1, {}, 0, false, false},
        {"address on the length byte", 3, 0, -1, {FRAMING_ADDRPOS}, 1, false, true},
        {"address beyond the header", 3, 2, -1, {FRAMING_ADDRPOS, FRAMING_MACLEN}, 1, true, false},
        {"sender on the address", 5, 1, 1, {FRAMING_SENDERADDRPOS}, 2, false, true},
        {"sender after the address", 5, 1, 3, {}, 0, false, false},
        {"header longer than 32 bytes", 40, 1, 38, {}, 35, false, false},
        {"sender beyond a long header",
         40,
         1,
         39,
         {FRAMING_SENDERADDRPOS, FRAMING_MACLEN},
         36,
         true,
         false},
    };
    // The cases are not reloaded between runs, but each one sets the MAC length, address position
    // and sender box, so the earlier layout is overwritten.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commit(FRAMING_MACLEN, c.maclen);
        commit(FRAMING_ADDRPOS, c.addrpos);
        // The sender box is on exactly when the case gives a sender position, that is, one other
        // than -1.
        set_box(FRAMING_TXSADDR, c.senderaddrpos >= 0);
        if (c.senderaddrpos >= 0) commit(FRAMING_SENDERADDRPOS, c.senderaddrpos);
        for (int id : {FRAMING_LENPOS, FRAMING_ADDRPOS, FRAMING_SENDERADDRPOS, FRAMING_MACLEN,
                       FRAMING_ACKCOUNTERPOS})
            EXPECT_EQ(red(id), std::find(c.red.begin(), c.red.end(), id) != c.red.end()) << id;
        EXPECT_EQ(shown(FRAMING_TXTMACVOID), c.unused > 0);
        if (c.unused > 0) {
            EXPECT_EQ(text(FRAMING_TXTMACVOID), std::to_string(c.unused) + " unused bytes");
        }
        EXPECT_EQ(shown(FRAMING_TXTMACBEYOND), c.beyond);
        EXPECT_EQ(shown(FRAMING_TXTMACOVERLAP), c.overlap);
        // The three layout texts are drawn red whether or not they are shown.
        for (int id : {FRAMING_TXTMACVOID, FRAMING_TXTMACBEYOND, FRAMING_TXTMACOVERLAP})
            EXPECT_TRUE(red(id));
    }
}

TEST_F(FramingPanel, AckCounterTakesItsByte) {
    elsewhere([] { state_set_ack(1); });
    fe_.click(FramingPnlNum, FRAMING_USEACKCOUNTER);
    commit(FRAMING_ACKCOUNTERPOS, 2); // on the address
    // The counter placed on the address marks the address position red, while the counter's own
    // field stays black.
    EXPECT_TRUE(red(FRAMING_ADDRPOS));
    EXPECT_FALSE(red(FRAMING_ACKCOUNTERPOS));
    EXPECT_TRUE(shown(FRAMING_TXTMACOVERLAP));
}

TEST_F(FramingPanel, FixedLengthWarning) {
    struct Case {
        int mode;
        int payload_bytes;
        bool warned;
    };
    // With 3 MAC bytes and no length byte, mode 3 with 125 payload bytes gives 128 bytes and
    // warns, while 124 gives 127 and does not. Mode 2 does not warn at 125.
    const Case cases[] = {{2, 125, false}, {3, 125, true}, {3, 124, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.payload_bytes);
        commit(FRAMING_FRAMING, c.mode);
        set_box(FRAMING_LEN_EN, 0);
        commit(FRAMING_MACLEN, 3);
        // The counter is off so that it cannot overwrite payload bytes.
        set_box(FRAMING_INSERTCOUNTER, 0);
        // A run of 2n '1' characters parses as n bytes, as the ASSERT below confirms.
        fe_.commit_value(FramingPnlNum, FRAMING_MSGBOX, std::string(2 * c.payload_bytes, '1'));
        ASSERT_EQ(state_get_payloadlen(), static_cast<unsigned>(c.payload_bytes));
        EXPECT_EQ(shown(FRAMING_MAXLENMSG), c.warned);
    }
    // With the length byte back on, the fixed-length warning disappears.
    set_box(FRAMING_LEN_EN, 1);
    EXPECT_FALSE(shown(FRAMING_MAXLENMSG));
}

TEST_F(FramingPanel, ExtendedModeAddsSoftwareCrcFormats) {
    // The ring is counted only after set_internalversion, and its expected size is 7.
    set_internalversion();
    ASSERT_EQ(ring_count(FramingPnlNum, FRAMING_CRCMODE), 7);
    for (int mode : {8, 9}) {
        // CRC modes 8 and 9 each show the software CRC-16 note, and mode 2 hides it again.
        commit(FRAMING_CRCMODE, mode);
        EXPECT_TRUE(shown(FRAMING_SOFTCRC16MSG)) << mode;
    }
    commit(FRAMING_CRCMODE, 2);
    EXPECT_FALSE(shown(FRAMING_SOFTCRC16MSG));

    fe_.click(FramingPnlNum, FRAMING_ACC_ADDRF);
    // Clicking the address-filter box sets 0x08 in the accept flags. Equality with 0x08 also
    // requires every other flag to be clear.
    EXPECT_EQ(state_get_pktacceptflags(), 0x08);
}

// The Wireless M-Bus CRC routines read the length byte at the frame's start: with either
// format the length position stays 0 and its control dimmed, whether the format is picked,
// the position comes with the other length fields or both come from a state file.
TEST_F(FramingPanel, WirelessMBusKeepsTheLengthByteFirst) {
    set_internalversion();
    const fs::path template_state = sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME;
    // The template file is read as text, up to 1 << 20 bytes. If the read fails, the empty text
    // makes every replacement below fail its expectation.
    const std::string project = sys::read_regular_file(template_state, 1 << 20).value_or("");
    // Only the first match is replaced. On a miss, a failure is recorded and the text is returned
    // unchanged, so the load still runs.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The three checks: the position in the state, its control value and its dimming.
    const auto held = [this] {
        EXPECT_EQ(state_get_lenpos(), 0);
        EXPECT_EQ(value(FRAMING_LENPOS), 0);
        EXPECT_TRUE(dim(FRAMING_LENPOS));
    };
    // Each of the four framing and CRC combinations starts again from the template state.
    for (int framingmode : {FRAMINGMODE_HDLC, FRAMINGMODE_RAW}) {
        for (int crcmode : {CRCMODE_WMBUS_A, CRCMODE_WMBUS_B}) {
            SCOPED_TRACE(testing::Message() << "framing " << framingmode << " CRC " << crcmode);
            ASSERT_EQ(read_xml(template_state), 0);
            commit(FRAMING_FRAMING, framingmode);
            set_box(FRAMING_LEN_EN, 1);
            // Position 2 is accepted and its control enabled before the Wireless M-Bus format is
            // chosen, so that the forcing to 0 can be seen.
            commit(FRAMING_LENPOS, 2);
            ASSERT_EQ(state_get_lenpos(), 2);
            EXPECT_FALSE(dim(FRAMING_LENPOS));

            // Choosing the CRC format alone forces the position to 0 and dims it.
            commit(FRAMING_CRCMODE, crcmode);
            held();
            // The dimmed position still goes into the settings with the other length fields.
            SetCtrlVal(FramingPnlNum, FRAMING_LENPOS, uint8_t{2});
            // Committing the length bits stores the whole group of length fields, including the 2
            // written straight into the dimmed control. The check shows that it still ends at 0.
            commit(FRAMING_LENBITS, 7);
            held();

            // The same combination is built into the state file text: framing mode, length
            // position 2 and CRC format are edited into the template.
            std::string text = replaced(project, "<framing_mode>0x03<",
                                        "<framing_mode>0x0" + std::to_string(framingmode) + "<");
            text = replaced(text, "<lenpos>0x00<", "<lenpos>0x02<");
            text = replaced(text, "<crcmode>0x2<", "<crcmode>0x" + std::to_string(crcmode) + "<");
            ASSERT_EQ(read_xml_text(text), 0);
            // Loading that text must give position 0 as well.
            held();

            commit(FRAMING_CRCMODE, CRCMODE_CRC16);
            // Returning to CRC-16 releases the position and enables the control again.
            EXPECT_FALSE(dim(FRAMING_LENPOS));
        }
    }
}

TEST_F(FramingPanel, SyncWordQuality) {
    struct Case {
        const char* what;
        int len;
        uint32_t word;
        int modulation;
        unsigned encoding;
        int unenc;
        int dc, maxdc, transitions;
        bool dc_red, maxdc_red, transitions_red, unwise;
    };
    // Worked numbers: 0xFFFF0000 is sixteen 1s then sixteen 0s. Its running DC peaks at 16 and
    // ends at 0, with one transition. Under ENC_INV the peak becomes -16, unless the word is
    // marked unencoded. 0x55555555 alternates, giving 31 transitions in 32 bits; it is balanced,
    // yet it is shown as unwise.
    const Case cases[] = {
        {"preamble pattern", 32, 0x55555555, MOD_FSK, 0, 1, 0, -1, 31, false, false, false, true},
        {"16 bits of preamble", 16, 0xAAAA0000, MOD_FSK, 0, 1, 0, 1, 15, false, false, false, true},
        {"8 bits of preamble", 8, 0x55FFFFFF, MOD_FSK, 0, 1, 0, -1, 7, false, false, false, true},
        {"two halves", 32, 0xFFFF0000, MOD_FSK, 0, 1, 0, 16, 1, false, true, true, false},
        {"inverted", 32, 0xFFFF0000, MOD_FSK, ENC_INV, 0, 0, -16, 1, false, true, true, false},
        {"inversion of an unencoded word", 32, 0xFFFF0000, MOD_FSK, ENC_INV, 1, 0, 16, 1, false,
         true, true, false},
        {"differential", 8, 0x93000000, MOD_FSK, ENC_DIFF, 0, 6, 6, 2, true, true, true, false},
        {"unbalanced", 16, 0xF0FF0000, MOD_FSK, 0, 1, 8, 8, 2, true, true, true, false},
        {"4-FSK pattern", 32, 0x88888888, MOD_4FSK, 0, 1, 0, 3, 15, false, false, false, true},
        {"4-FSK pattern under FSK", 32, 0x88888888, MOD_FSK, 0, 1, -16, -16, 15, true, true, true,
         false},
        {"new project", 32, 0x33553355, 10, 0, 0, 0, -2, 23, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Modulation and encoding come from another panel, so they are changed through elsewhere()
        // before the sync word is entered.
        elsewhere([&] {
            set_modulation(c.modulation);
            set_encoding(c.encoding);
        });
        set_box(FRAMING_SYNCUNENC, c.unenc);
        enter_sync(c.len, c.word);
        EXPECT_EQ(value(FRAMING_SYNCDC), c.dc);
        EXPECT_EQ(value(FRAMING_SYNCMAXDC), c.maxdc);
        EXPECT_EQ(value(FRAMING_SYNCTRANSITIONS), c.transitions);
        EXPECT_EQ(red(FRAMING_SYNCDC), c.dc_red);
        EXPECT_EQ(red(FRAMING_SYNCMAXDC), c.maxdc_red);
        EXPECT_EQ(red(FRAMING_SYNCTRANSITIONS), c.transitions_red);
        EXPECT_EQ(shown(FRAMING_BADSYNCMSG), c.unwise);
        EXPECT_TRUE(red(FRAMING_BADSYNCMSG));
        // None of the encodings in these cases is Manchester or scrambler, so the quality fields
        // stay enabled throughout.
        for (int id :
             {FRAMING_SYNCDC, FRAMING_SYNCMAXDC, FRAMING_SYNCTRANSITIONS, FRAMING_TEXTQUALITY})
            EXPECT_FALSE(dim(id)) << id;
    }
}

TEST_F(FramingPanel, SyncQualityIsOffUnderManchesterOrScrambler) {
    // This word has a DC peak that is marked red, so the next step has a red mark to clear.
    enter_sync(32, 0xFFFF0000);
    ASSERT_TRUE(red(FRAMING_SYNCMAXDC));
    for (unsigned enc : {ENC_MANCH, ENC_SCRAM}) {
        SCOPED_TRACE(enc);
        elsewhere([&] { set_encoding(enc); });
        // Under either encoding the three figures are dimmed and lose their red mark.
        for (int id : {FRAMING_SYNCDC, FRAMING_SYNCMAXDC, FRAMING_SYNCTRANSITIONS}) {
            EXPECT_TRUE(dim(id)) << id;
            EXPECT_FALSE(red(id)) << id;
        }
        EXPECT_TRUE(dim(FRAMING_TEXTQUALITY));
    }
    // An unencoded sync word is sent as it stands: the check applies again.
    fe_.click(FramingPnlNum, FRAMING_SYNCUNENC);
    EXPECT_FALSE(dim(FRAMING_SYNCMAXDC));
    EXPECT_TRUE(red(FRAMING_SYNCMAXDC));
}

TEST_F(FramingPanel, SyncBytesFollowTheLength) {
    struct Case {
        int len;
        int open_bytes; // S3 first
        const char* note;
    };
    // The open byte count is the length divided by 8, rounded up: 12 bits need 2 bytes, 17 need 3
    // and 31 need 4. The note describes the last byte when it is only partly used. Whole bytes
    // give " ", and the note stays shown either way.
    const Case cases[] = {
        {1, 1, "S3: only the MSB is used"},
        {8, 1, " "},
        {12, 2, "S2: the upper 4 bits are used"},
        {17, 3, "S1: only the MSB is used"},
        {24, 3, " "},
        {31, 4, "S0: the upper 7 bits are used"},
        {32, 4, " "},
    };
    const int bytes[] = {FRAMING_SYNCWORDB3, FRAMING_SYNCWORDB2, FRAMING_SYNCWORDB1,
                         FRAMING_SYNCWORDB0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        commit(FRAMING_SYNCLEN, c.len);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(dim(bytes[k]), k >= c.open_bytes) << k;
        EXPECT_EQ(text(FRAMING_FRACSYNCMSG), c.note);
        EXPECT_TRUE(shown(FRAMING_FRACSYNCMSG));
    }
}

TEST_F(FramingPanel, HdlcHasNoSyncWord) {
    // Mode 2 dims the sync length, bytes, flags, quality fields and their texts. Mode 3 enables
    // them again.
    commit(FRAMING_FRAMING, 2);
    for (int id : {FRAMING_SYNCLEN, FRAMING_SYNCWORDB3, FRAMING_SYNCWORDB0, FRAMING_SYNCUNENC,
                   FRAMING_SHOWBINSYNC, FRAMING_SYNCDC, FRAMING_SYNCTRANSITIONS,
                   FRAMING_TEXTQUALITY, FRAMING_TXT_SYNC, FRAMING_TEXTMSG, FRAMING_TEXTMSG_20})
        EXPECT_TRUE(dim(id)) << id;
    commit(FRAMING_FRAMING, 3);
    for (int id : {FRAMING_SYNCLEN, FRAMING_SYNCWORDB3, FRAMING_SHOWBINSYNC, FRAMING_TXT_SYNC})
        EXPECT_FALSE(dim(id)) << id;
}

TEST_F(FramingPanel, ShortPreambleWarning) {
    // The minimum length is read from the panel. The ASSERT keeps min_len - 4 positive.
    const int min_len = value(FRAMING_MINPALEN);
    ASSERT_GT(min_len, 8);
    commit(FRAMING_PREALEN, min_len - 4);
    // Appended bits count toward the preamble. With 3 bits the total is min_len - 1, which is too
    // short. With 4 bits it reaches min_len and the warning goes away.
    commit(FRAMING_PREAAPPENDBITS, 3);
    EXPECT_TRUE(shown(FRAMING_PASHORTMSG));
    EXPECT_TRUE(red(FRAMING_PASHORTMSG));
    commit(FRAMING_PREAAPPENDBITS, 4);
    EXPECT_FALSE(shown(FRAMING_PASHORTMSG));
}

TEST_F(FramingPanel, WakeUpPreambleAgainstThePeriod) {
    elsewhere([] { state_set_rxmode(1); });
    EXPECT_FALSE(red(FRAMING_WORPREALENMS)); // 1200 ms against 1000 ms
    commit(FRAMING_WORPREALENMS, 999);
    // A 999 ms preamble is shorter than the 1000 ms period and turns red, while 1000 ms, equal to
    // the period, passes.
    EXPECT_TRUE(red(FRAMING_WORPREALENMS));
    commit(FRAMING_WORPREALENMS, 1000);
    EXPECT_FALSE(red(FRAMING_WORPREALENMS));
    commit(FRAMING_WORPREALENMS, 10);
    // With wake-on-radio off, even a 10 ms preamble is not marked.
    elsewhere([] { state_set_rxmode(0); });
    EXPECT_FALSE(red(FRAMING_WORPREALENMS));
}

TEST_F(FramingPanel, FractionalPreambleNotes) {
    struct Case {
        int len, appendbits;
        const char* first;
        const char* second;
    };
    // 30 bits make 3 bytes and 6 bits, so the first note says the fractional byte is sent last.
    // For the appended bits, 1 uses only the MSB, 3 uses the upper 3 bits, 12 is a byte plus 4
    // bits, and 16 is two whole bytes, which get no note.
    const Case cases[] = {
        {32, 0, " ", " "},
        {30, 1, "fractional byte is sent last", "Only the MSB bit is used "},
        {32, 3, " ", "The upper 3 bits are used"},
        {32, 12, " ", "fractional byte is sent last"},
        {32, 16, " ", " "},
    };
    // No reload between cases, but each case sets both the length and the appended bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appendbits);
        commit(FRAMING_PREALEN, c.len);
        commit(FRAMING_PREAAPPENDBITS, c.appendbits);
        EXPECT_EQ(text(FRAMING_PAFRACMSG1), c.first);
        EXPECT_EQ(text(FRAMING_PAFRACMSG2), c.second);
        EXPECT_TRUE(shown(FRAMING_PAFRACMSG1));
        EXPECT_TRUE(shown(FRAMING_PAFRACMSG2));
    }
}

TEST_F(FramingPanel, BinarySyncWord) {
    struct Case {
        int len;
        const char* bits;
    };
    // Bits are grouped in nibbles joined by ' and bytes separated by two spaces, and only the
    // first len bits are shown. With 13 bits the output is 0x82 followed by the top five bits of
    // 0x1A (00011), grouped from the right as 0'0011. With 4 bits it is the top nibble of 0x82.
    const Case cases[] = {
        {32, "1000'0010  0001'1010  1010'1100  0000'1100  "},
        {13, "1000'0010  0'0011  "},
        {4, "1000  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        enter_sync(c.len, 0x821AAC0C);
        // The message is expected before the click, because the click is what shows it.
        fe_.expect_message(
            "binary sync word",
            std::string("The binary sync word before encoding is (leftmost bit sent first):\n ") +
                c.bits);
        fe_.click(FramingPnlNum, FRAMING_SHOWBINSYNC);
    }
    // Shortening the length to 4 bits does not clear the lower bytes, so the full word survives.
    EXPECT_EQ(state_get_syncword_as_uint(), 0x821AAC0Cu);
}

TEST_F(FramingPanel, BinaryPreamble) {
    const std::string head = "The binary preamble is (the leftmost bit is sent first)\n";
    const std::string inv_warning =
        "\nWarning: Mind that the unencoded flag does NOT prevent INV encoding";
    struct Case {
        int len, unenc, appendbits;
        unsigned encoding;
        std::string shown;
    };
    // The character 0x55 is 0101'0101, and the appended pattern 0xC0 supplies its top bits. 32
    // bits give 4 repeats plus the appended 1100. 12 bits give one repeat plus the top nibble
    // 0101. With no preamble, 13 appended bits give the pattern's full byte plus its top five
    // bits, 1'1000. The unencoded flag under ENC_INV adds the warning.
    const Case cases[] = {
        {32, 0, 4, 0, "encode[4*( 0101'0101  ) ] + encode[1100   ]"},
        {12, 1, 0, 0, "1*( 0101'0101  )+ 0101  "},
        {0, 1, 13, 0, "encode[1*( 1100'0000  )+ 1'1000   ]"},
        {32, 1, 0, ENC_INV, "4*( 0101'0101  )" + inv_warning},
        {32, 0, 0, ENC_INV, "encode[4*( 0101'0101  ) ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        elsewhere([&] { set_encoding(c.encoding); });
        commit(FRAMING_PREALEN, c.len);
        commit(FRAMING_PREACHAR, 0x55);
        set_box(FRAMING_PREAUNENC, c.unenc);
        commit(FRAMING_PREAAPPENDBITS, c.appendbits);
        commit(FRAMING_PREAAPPENDPAT, 0xC0);
        // The left click on the text and the button click show the same message, so it is expected
        // once for each.
        fe_.expect_message("Binary Preamble", head + c.shown);
        fe_.left_click(FramingPnlNum, FRAMING_TXT_PA);
        fe_.expect_message("Binary Preamble", head + c.shown);
        fe_.click(FramingPnlNum, FRAMING_SHOWBINPA);
    }
}

} // namespace
