/*
 * Tests for the engine's state rules. Each test writes settings into the shared radio state
 * through its setters, runs one rule or a whole chain (housekeeping_state, check_packetper, the
 * limit_* functions, housekeeping_gui or modified), and reads the results back through the
 * getters. RulesTest lays a fixed baseline over RadioFixture before every test, so each case
 * changes only what it names. Parameterized suites keep the inputs and expected values in small
 * structs, one row per case. The panel hooks record into the global calls vector, which SetUp
 * empties so a test sees only its own refreshes.
 */
#include "engine/state_rules.h"

#include "engine/compute_current.h"
#include "engine/compute_timing.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "support/wlstate_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Names pushed by the recording panel hooks, in call order. It is global so the hook lambdas,
// which capture nothing, can reach it.
std::vector<std::string> calls;

// FSK at 10 kS/s without encoding or FEC on the standard kit, a 1 s packet period, no
// acknowledgement.
class RulesTest : public testsupport::RadioFixture {
  protected:
    // The fixture's own SetUp runs first, so the baseline below overwrites whatever it leaves.
    // Clearing calls keeps hook names recorded by an earlier test out of this one.
    void SetUp() override {
        testsupport::RadioFixture::SetUp();
        calls.clear();
        set_hwcfg_kittype(0);
        modulation(8);
        set_br(10000);
        set_br_wire(10000);
        set_encoding(0);
        set_phy_fec(0);
        state_set_txmode(0);
        state_set_rxmode(0);
        state_set_ack(0);
        state_set_packetper(1.0);
    }
    // Hands the vector's bytes and its size to the state, which takes both in one call.
    static void set_payload(const std::vector<uint8_t>& bytes) {
        state_set_payload_and_len(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    // Copies only the current payload length from the state's buffer, so bytes past the length are
    // not compared; a test that cares about them reads the buffer directly.
    static std::vector<uint8_t> payload() {
        const uint8_t* p = state_get_payload();
        return {p, p + state_get_payloadlen()};
    }
};

// Kit type and both modes as set, then the modes expected once the rules have run.
struct ModeCase {
    int kittype, txmode, rxmode;
    int txmode_after, rxmode_after;
};

class ModeRulesTest : public RulesTest, public ::testing::WithParamInterface<ModeCase> {};

// For example, kit 1 with transmit mode 1 and receive mode 2 ends at 0 and 0. Kit 0 with receive
// mode 2 forces transmit mode 1, whether it was 0 or 2. Only the modes are checked, so the result
// of housekeeping_state is dropped.
TEST_P(ModeRulesTest, KitAndSynchronizedMode) {
    const ModeCase& c = GetParam();
    set_hwcfg_kittype(c.kittype);
    state_set_txmode(c.txmode);
    state_set_rxmode(c.rxmode);
    (void)housekeeping_state();
    EXPECT_EQ(state_get_txmode(), c.txmode_after);
    EXPECT_EQ(state_get_rxmode(), c.rxmode_after);
}

// On the mini kit the synchronized mode is gone before it could force transmit mode 1.
INSTANTIATE_TEST_SUITE_P(Modes, ModeRulesTest,
                         ::testing::Values(ModeCase{1, 1, 2, 0, 0}, ModeCase{1, 2, 2, 2, 0},
                                           ModeCase{1, 1, 1, 0, 1}, ModeCase{0, 0, 2, 1, 2},
                                           ModeCase{0, 2, 2, 1, 2}, ModeCase{0, 1, 0, 1, 0},
                                           ModeCase{0, 2, 1, 2, 1}));

// The channel-state rules: acquisition in continuous receive alone, its period held between 10
// bit periods (at least 1 ms) and 0x78000 bit periods; then, wherever the firmware uses the
// period (acquired, or the retry interval of listen before talk in any mode), held to what the
// uint16_t ticks of the slave's timer count, and told. Unused, it is kept.
struct ChannelStateCase {
    int rxmode;
    double br; // bit/s
    int acq, lbt_retries;
    double lpxosc;            // Hz
    int period, period_after; // ms
    // acq_after is the acquisition flag after the rules; told says whether limit_firmware_times
    // reports the period.
    int acq_after;
    bool told;
};

class ChannelStateTest : public RulesTest,
                         public ::testing::WithParamInterface<ChannelStateCase> {};

// channelstate_restrictions runs before limit_firmware_times, so the bit-period bounds come first
// and the timer limit acts on their result. At 10000 bit/s, 10 bit periods are 1 ms and 0x78000 =
// 491520 bit periods are 49152 ms, hence 60000 becomes 49152. At 1500 bit/s, 10 bit periods are
// 6.67 ms, rounded to 7. At 100000 bit/s, 0.1 ms is raised to 1 ms, and 4.9152 s truncates to 4915
// ms. In receive modes 1 and 2 acquisition is cleared and a period of 0 stays 0, being unused.
TEST_P(ChannelStateTest, AcquisitionAndItsPeriod) {
    const ChannelStateCase& c = GetParam();
    state_set_rxmode(c.rxmode);
    set_br(c.br);
    set_lpxoscfrequency(c.lpxosc);
    set_phy_acq_channelstate(c.acq);
    set_phy_lbt_retries(c.lbt_retries);
    set_phy_channelstate_per(c.period);
    channelstate_restrictions();
    const AppliedLimits limits = limit_firmware_times();
    EXPECT_EQ(get_phy_acq_channelstate(), c.acq_after);
    EXPECT_EQ(get_phy_channelstate_per(), c.period_after);
    EXPECT_EQ(limits.text(),
              c.told ? "The channel-state period is longer than the firmware can count.\nIt has "
                       "been limited to " +
                           std::to_string(c.period_after) + " ms."
                     : "");
}

// Bounds: 10 bit periods rounded, at least 1 ms; 0x78000 bit periods truncated. A negative
// period never reaches the rule: its control holds it to 0, which is raised to the minimum.
// Continuous receive and wake on radio count on the 640 Hz oscillator, where 65535 ms fit; the
// synchronized slave counts 1999 ms at 32768 Hz, 65 ms at 1 MHz.
INSTANTIATE_TEST_SUITE_P(
    Periods, ChannelStateTest,
    ::testing::Values(ChannelStateCase{1, 10000, 1, 0, 32768, 0, 0, 0, false},
                      ChannelStateCase{2, 10000, 1, 0, 32768, 0, 0, 0, false},
                      ChannelStateCase{0, 10000, 1, 0, 32768, 0, 1, 1, false},
                      ChannelStateCase{0, 10000, 1, 0, 32768, 500, 500, 1, false},
                      ChannelStateCase{0, 10000, 1, 0, 32768, 60000, 49152, 1, false},
                      ChannelStateCase{0, 10000, 1, 0, 32768, -1, 1, 1, false},
                      ChannelStateCase{0, 1000, 1, 0, 32768, 0, 10, 1, false},
                      ChannelStateCase{0, 1500, 1, 0, 32768, 0, 7, 1, false},
                      ChannelStateCase{0, 100000, 1, 0, 32768, 0, 1, 1, false},
                      ChannelStateCase{0, 100000, 1, 0, 32768, 60000, 4915, 1, false}));

// With acquisition off, the period matters only when listen before talk has retries. In receive
// mode 2 the slave's 65535 ticks last 1.99997 s at 32768 Hz, giving 1999 ms, and 65.535 ms at 1
// MHz, giving 65 ms; both are told. Modes 0 and 1 keep 65535 ms. With acquisition cleared in mode
// 2 or no retries, the period is unused and kept.
INSTANTIATE_TEST_SUITE_P(
    ListenBeforeTalk, ChannelStateTest,
    ::testing::Values(ChannelStateCase{0, 10000, 0, 3, 1e6, 65535, 65535, 0, false},
                      ChannelStateCase{1, 10000, 0, 3, 1e6, 65535, 65535, 0, false},
                      ChannelStateCase{2, 10000, 0, 3, 32768, 65535, 1999, 0, true},
                      ChannelStateCase{2, 10000, 0, 1, 1e6, 65535, 65, 0, true},
                      ChannelStateCase{2, 10000, 1, 0, 32768, 65535, 65535, 0, false},
                      ChannelStateCase{2, 10000, 0, 0, 1e6, 65535, 65535, 0, false}));

// Framing mode 11 would normally fall under the compatibility rules and get preamble_unenc set to
// 1. Because the FEC rule runs first and turns it into mode 2, that rule no longer applies and
// preamble_unenc stays 0. The preamble character becomes 0x7E and the scrambler is cleared.
TEST_F(RulesTest, FecForcesHdlcBeforeTheCompatibilityRules) {
    state_set_framingmode(11);
    state_set_preamble_char(0x55);
    state_set_preamble_unenc(0);
    set_encoding(ENC_SCRAM);
    set_phy_fec(1);
    (void)housekeeping_state();
    EXPECT_EQ(state_get_framingmode(), 2);
    EXPECT_EQ(state_get_preamble_char(), 0x7E);
    EXPECT_EQ(get_encoding(), 0u);
    EXPECT_EQ(state_get_preamble_unenc(), 0);
}

// fec_restrictions alone, with FEC off from SetUp: the framing mode, preamble character and
// encoding all come back unchanged.
TEST_F(RulesTest, WithoutFecTheFramingStays) {
    state_set_framingmode(3);
    state_set_preamble_char(0x55);
    set_encoding(ENC_SCRAM);
    fec_restrictions();
    EXPECT_EQ(state_get_framingmode(), 3);
    EXPECT_EQ(state_get_preamble_char(), 0x55);
    EXPECT_EQ(get_encoding(), ENC_SCRAM);
}

// applies says whether the fixed preamble and sync fields are forced; the rest are the length, CRC
// and encoding fields expected after the rule.
struct CompatCase {
    uint8_t framingmode;
    int len_byte;
    uint8_t crcmode;
    bool applies;
    uint8_t lenpos, lenbits, lenoffs;
    uint32_t crcinit;
    unsigned encoding;
};

class CompatModeTest : public RulesTest, public ::testing::WithParamInterface<CompatCase> {};

// Every field starts at a distinct non-default value (lenpos 3, lenbits 7, lenoffs 9, crcinit
// 0x1234, scrambler plus differential), so a forced value and a kept one are told apart. Mode 19
// with a length byte forces lenpos 0, lenbits 8 and lenoffs 1, clears the encoding, and sets
// crcinit to all ones for CRC mode 2 or 0 for mode 1. Mode 11 leaves only ENC_INV, and without a
// length byte gives lenbits 0. CRC modes 8 and 9 in framing modes 2 and 3 move only lenpos, to 0.
TEST_P(CompatModeTest, FixedFramingFields) {
    const CompatCase& c = GetParam();
    state_set_framingmode(c.framingmode);
    state_set_len_byte_enabled(c.len_byte);
    state_set_crcmode(c.crcmode);
    state_set_preamble_unenc(0);
    state_set_preamble_appendbits(5);
    state_set_preamble_appendpattern(0xA5);
    state_set_sync_unenc(0);
    state_set_lenpos(3);
    state_set_lenbits(7);
    state_set_lenoffs(9);
    state_set_crcinit(0x1234);
    set_encoding(ENC_SCRAM | ENC_DIFF);
    (void)enforce_pn9_restrections();
    EXPECT_EQ(state_get_preamble_unenc(), c.applies ? 1 : 0);
    EXPECT_EQ(state_get_preamble_appendbits(), c.applies ? 0 : 5);
    EXPECT_EQ(state_get_preamble_appendpattern(), c.applies ? 0 : 0xA5);
    EXPECT_EQ(state_get_sync_unenc(), c.applies ? 1 : 0);
    EXPECT_EQ(state_get_lenpos(), c.lenpos);
    EXPECT_EQ(state_get_lenbits(), c.lenbits);
    EXPECT_EQ(state_get_lenoffs(), c.lenoffs);
    EXPECT_EQ(state_get_crcinit(), c.crcinit);
    EXPECT_EQ(get_encoding(), c.encoding);
}

// Without a length byte lenoffs keeps its value. The Wireless M-Bus CRC formats (8, 9) read
// the length at the frame's start in every framing mode, so they hold the length byte first.
INSTANTIATE_TEST_SUITE_P(
    Modes, CompatModeTest,
    ::testing::Values(CompatCase{19, 1, 2, true, 0, 8, 1, 0xFFFFFFFF, 0},
                      CompatCase{19, 1, 1, true, 0, 8, 1, 0, 0},
                      CompatCase{11, 0, 2, true, 0, 0, 9, 0xFFFFFFFF, ENC_INV},
                      CompatCase{11, 1, 1, true, 0, 8, 1, 0, ENC_INV},
                      CompatCase{3, 1, 2, false, 3, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF},
                      CompatCase{2, 0, 1, false, 3, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF},
                      CompatCase{3, 1, 8, false, 0, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF},
                      CompatCase{3, 1, 9, false, 0, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF},
                      CompatCase{2, 1, 8, false, 0, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF},
                      CompatCase{2, 1, 9, false, 0, 7, 9, 0x1234, ENC_SCRAM | ENC_DIFF}));

// Address length in bytes, then the two masks expected from the two calls.
struct AddrMaskCase {
    unsigned bytes;
    uint32_t cleared;      // 0x12345678 after clear_unused_addr_mask
    uint32_t default_mask; // after set_default_addr_mask
};

class AddrMaskTest : public RulesTest, public ::testing::WithParamInterface<AddrMaskCase> {};

// clear_unused_addr_mask keeps the low addrlen bytes of the mask: with 2 bytes, 0x12345678 becomes
// 0x5678. set_default_addr_mask(n) gives n bytes of ones, so 3 gives 0xFFFFFF. Length 0 gives 0
// from both, and 9 acts like 4.
TEST_P(AddrMaskTest, MaskOverTheAddressLength) {
    const AddrMaskCase& c = GetParam();
    state_set_addrlen(static_cast<uint8_t>(c.bytes));
    state_set_addr_mask(0x12345678);
    clear_unused_addr_mask();
    EXPECT_EQ(state_get_addr_mask(), c.cleared);
    set_default_addr_mask(c.bytes);
    EXPECT_EQ(state_get_addr_mask(), c.default_mask);
}

// An address has at most 4 bytes; a longer length keeps every bit instead of shifting past
// the word.
INSTANTIATE_TEST_SUITE_P(Lengths, AddrMaskTest,
                         ::testing::Values(AddrMaskCase{0, 0, 0}, AddrMaskCase{1, 0x78, 0xFF},
                                           AddrMaskCase{2, 0x5678, 0xFFFF},
                                           AddrMaskCase{3, 0x345678, 0xFFFFFF},
                                           AddrMaskCase{4, 0x12345678, 0xFFFFFFFF},
                                           AddrMaskCase{9, 0x12345678, 0xFFFFFFFF}));

// The address switch and length-byte flag as set, then the address length, position and mask
// expected.
struct AddressSwitchCase {
    int enabled, len_byte;
    uint8_t addrlen, addrpos;
    uint32_t mask;
};

class AddressSwitchTest : public RulesTest,
                          public ::testing::WithParamInterface<AddressSwitchCase> {};

// Enabling the address sets a 2-byte address with its mask 0xFFFF, placed at byte 1 behind a
// length byte or at byte 0 without one. Disabling zeroes the length, the position and the mask,
// whatever the length byte.
TEST_P(AddressSwitchTest, LengthPositionAndMask) {
    const AddressSwitchCase& c = GetParam();
    state_set_len_byte_enabled(c.len_byte);
    state_set_address_enabled(c.enabled);
    state_set_addrlen(4);
    state_set_addrpos(5);
    state_set_addr_mask(0x12345678);
    address_enabled_sideeffects();
    EXPECT_EQ(state_get_addrlen(), c.addrlen);
    EXPECT_EQ(state_get_addrpos(), c.addrpos);
    EXPECT_EQ(state_get_addr_mask(), c.mask);
}

INSTANTIATE_TEST_SUITE_P(Switch, AddressSwitchTest,
                         ::testing::Values(AddressSwitchCase{1, 1, 2, 1, 0xFFFF},
                                           AddressSwitchCase{1, 0, 2, 0, 0xFFFF},
                                           AddressSwitchCase{0, 1, 0, 0, 0}));

// The last case uses the largest 32-bit value, which must come back whole.
TEST(MaxUnsignedInt, TheLarger) {
    EXPECT_EQ(max_unsigned_int(3, 7), 7u);
    EXPECT_EQ(max_unsigned_int(7, 3), 7u);
    EXPECT_EQ(max_unsigned_int(0xFFFFFFFF, 1), 0xFFFFFFFFu);
}

// Payload length, counter position and counter switch as set, then the position and length
// expected.
struct CounterCase {
    unsigned payloadlen;
    uint8_t counter_pos;
    int insert;
    uint8_t counter_pos_after;
    unsigned payloadlen_after;
};

class CounterPosTest : public RulesTest, public ::testing::WithParamInterface<CounterCase> {};

// Both counter bytes must fit inside the payload, so the position is at most length minus 2: at
// length 10, position 9 becomes 8. This is enforced even with the counter off. Position 255 fits a
// 300-byte payload and is kept. A payload under two bytes puts the counter at 0, and with the
// counter on, lengths 0 and 1 grow to 2.
TEST_P(CounterPosTest, BothCounterBytesInsideThePayload) {
    const CounterCase& c = GetParam();
    set_payload(std::vector<uint8_t>(c.payloadlen, 0xAA));
    state_set_counter_pos(c.counter_pos);
    state_set_insert_counter(c.insert);
    restrict_percounter_pos();
    EXPECT_EQ(state_get_counter_pos(), c.counter_pos_after);
    EXPECT_EQ(state_get_payloadlen(), c.payloadlen_after);
}

// A payload shorter than two bytes puts the counter at 0; with the counter on it grows to
// the two counter bytes.
INSTANTIATE_TEST_SUITE_P(Positions, CounterPosTest,
                         ::testing::Values(CounterCase{10, 9, 0, 8, 10},
                                           CounterCase{10, 8, 1, 8, 10},
                                           CounterCase{10, 0, 1, 0, 10}, CounterCase{2, 5, 0, 0, 2},
                                           CounterCase{300, 255, 1, 255, 300},
                                           CounterCase{1, 3, 0, 0, 1}, CounterCase{1, 3, 1, 0, 2},
                                           CounterCase{0, 0, 1, 0, 2}, CounterCase{0, 7, 0, 0, 0}));

// Blanking zeroes the byte at counter_pos and the one after it, here indexes 3 and 4 (values 4 and
// 5). With the counter off the call leaves the payload as it was.
TEST_F(RulesTest, CounterBytesAreBlankedOnlyWithTheCounterOn) {
    set_payload({1, 2, 3, 4, 5, 6});
    state_set_counter_pos(3);
    state_set_insert_counter(0);
    blank_percounter_bytes();
    EXPECT_EQ(payload(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    state_set_insert_counter(1);
    blank_percounter_bytes();
    EXPECT_EQ(payload(), (std::vector<uint8_t>{1, 2, 3, 0, 0, 6}));
}

// The buffer is filled with 11 bytes and the length then cut to 10, so byte 10 stays 0xAA in
// memory. housekeeping_state moves the counter from 9 to 8 before blanking, so bytes 8 and 9 are
// zeroed and byte 10 is untouched. Blanking at 9 would have written byte 10.
TEST_F(RulesTest, CounterIsPlacedBeforeItIsBlanked) {
    set_payload(std::vector<uint8_t>(11, 0xAA));
    state_set_payload_and_len(state_get_payload(), 10);
    state_set_counter_pos(9);
    state_set_insert_counter(1);
    (void)housekeeping_state();
    EXPECT_EQ(state_get_counter_pos(), 8);
    EXPECT_EQ(payload(),
              (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0}));
    EXPECT_EQ(state_get_payload()[10], 0xAA);
}

// Without a length byte, lenoffs comes out as 5, the maclen of 3 plus the two bytes of the grown
// payload. The payload therefore grows before the fixed length is derived, and both of its bytes
// are blanked for the counter.
TEST_F(RulesTest, GrownPayloadCountsInTheFixedLength) {
    state_set_len_byte_enabled(0);
    state_set_maclen(3);
    set_payload({0x11});
    state_set_insert_counter(1);
    (void)housekeeping_state();
    EXPECT_EQ(payload(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(state_get_lenoffs(), 5);
}

// The acknowledgement counter survives only when acknowledgement is on; with ack 0 it is cleared.
TEST_F(RulesTest, AckCounterNeedsTheAcknowledgement) {
    for (int ack : {0, 1}) {
        state_set_ack(ack);
        state_set_use_ackcounter(1);
        (void)housekeeping_state();
        EXPECT_EQ(state_get_use_ackcounter(), ack) << "ack " << ack;
    }
}

// A 0.1 ms period is below any packet, which the assertion confirms, so it is raised to the packet
// length in seconds times the 1.2 margin. The same run also stores the packet length that
// compute_total_packetlen_ms(0) gives.
TEST_F(RulesTest, PeriodFollowsThePacketLengthJustShown) {
    state_set_packetper(0.0001);
    (void)housekeeping_state();
    const double ms = compute_total_packetlen_ms(0);
    ASSERT_GT(ms, 0.1);
    EXPECT_DOUBLE_EQ(get_total_packetlen_ms(), ms);
    EXPECT_DOUBLE_EQ(state_get_packetper(), ms * 0.001 * 1.2);
}

// The hook lambda captures nothing, so it reaches the local counter through a static pointer that
// is reassigned on each run. The register at 0x102 reads 0 beforehand, so a non-zero value after
// the run shows the chain wrote it. The crystal-capacitance hook is called exactly once.
TEST_F(RulesTest, ChainDerivesTheDependentSettings) {
    int xtalcap_calls = 0;
    static int* counter = nullptr;
    counter = &xtalcap_calls;
    panel_hooks.compute_xtalcap_pf = [] { ++*counter; };
    modulation(7);
    state_set_wakeupxoearly_B(0);
    ASSERT_EQ(written(0x102), 0);
    (void)housekeeping_state();
    EXPECT_EQ(xtalcap_calls, 1);
    EXPECT_EQ(state_get_useinnerafcloop(), 1);
    EXPECT_EQ(state_get_wakeupxoearly_B(), 1);
    EXPECT_NE(written(0x102), 0); // decimation of the receiver front end
}

struct PeriodCase {
    double period, period_after; // s
};

// With 10 ms of air time the least period is 10 × 1.2 = 12 ms: 0.005 s is raised to 0.012 s and
// 0.02 s is kept. In both cases no message is given.
TEST_F(RulesTest, PeriodAtLeastTheAirTimeWithMargin) {
    set_total_packetlen_ms(10);
    for (const PeriodCase c : {PeriodCase{0.005, 0.012}, PeriodCase{0.02, 0.02}}) {
        state_set_packetper(c.period);
        EXPECT_TRUE(check_packetper().empty());
        EXPECT_DOUBLE_EQ(state_get_packetper(), c.period_after) << c.period;
    }
}

// 1.2 times 10.0000004 ms is 12.00000048 ms: up to the whole ns that the state file holds.
TEST_F(RulesTest, PeriodRaisedToTheAirTimeLiesOnAWholeNanosecond) {
    // The period is compared with == because the raised value is rounded up to a whole nanosecond:
    // 0.01200000048 s becomes 0.012000001 s.
    set_total_packetlen_ms(10.0000004);
    state_set_packetper(0.001);
    EXPECT_TRUE(check_packetper().empty());
    EXPECT_EQ(state_get_packetper(), 0.012000001);
}

// With acknowledgement the unit is the packet, the acknowledgement delay and the acknowledgement
// time-out, repeated once plus once per retransmission (3 times here), then given the 1.2 margin.
TEST_F(RulesTest, PeriodCountsAcknowledgementAndRetransmissions) {
    set_total_packetlen_ms(10);
    state_set_ack(1);
    state_set_ack_nr_retx(2);
    state_set_packetper(0.001);
    const double exchange_ms = 10 + get_ack_delay_ms() + compute_ack_timeout_ms();
    EXPECT_TRUE(check_packetper().empty());
    EXPECT_DOUBLE_EQ(state_get_packetper(), exchange_ms * 3 * 0.001 * 1.2);
}

// An exchange that needs more than the longest period that the mode counts: the period is
// held at the longest, raised or lowered there, and told whether or not it moved, with what the
// exchange is and what would make it fit. A second run of the rules tells it again, held no
// more.
struct ExchangeCase {
    const char* name;
    int rxmode, txmode, ack, retx;
    double lpxosc, ppm; // Hz, ppm
    double packet_ms;   // air time of one packet
    double period;      // s, before the rules
    double longest;     // s, where they hold it
    std::string text;   // the warning, "NEEDED" standing for the period that the exchange needs
};

// Message fragments shared by the expected warnings below.
const std::string kCannotWork = ". The link cannot work this way.\n";
const std::string kSyncBound =
    ", the longest that the firmware counts at this LPXOSC clock and precision" + kCannotWork;
const std::string kSyncClock =
    "; a slower or more precise LPXOSC lets the firmware count a longer period.";

class ExchangeTest : public RulesTest, public ::testing::WithParamInterface<ExchangeCase> {};

// The needed period is worked out the same way the rules do it, then written into the expected
// text with seconds_text. Examples: 114.6 ms × 1.2 = 0.13752 s against the slave's 0.048 s; 4e6 ms
// × 1.2 = 4800 s against (2^32 − 1) / 1e6 = 4294.967 s; 1e8 ms × 1.2 = 120000 s against 86400 s.
// Both runs expect the same single item and text. held() is true only on the first run, and only
// when the period actually moved.
TEST_P(ExchangeTest, AnExchangeLongerThanTheLongestPeriodIsToldAsItStands) {
    const ExchangeCase& c = GetParam();
    state_set_rxmode(c.rxmode);
    state_set_txmode(c.txmode);
    state_set_ack(c.ack);
    state_set_ack_nr_retx(c.retx);
    set_lpxoscfrequency(c.lpxosc);
    set_lposc_ppm(c.ppm);
    set_total_packetlen_ms(c.packet_ms);
    state_set_packetper(c.period);
    double needed = c.packet_ms;
    if (c.ack) needed = (needed + get_ack_delay_ms() + compute_ack_timeout_ms()) * (c.retx + 1);
    needed *= 0.001 * 1.2;
    std::string text = c.text;
    text.replace(text.find("NEEDED"), 6, seconds_text(needed));

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first run" : "second run");
        AppliedLimits limits = check_packetper();
        limits.add(limit_packet_period());
        EXPECT_EQ(state_get_packetper(), c.longest);
        ASSERT_EQ(limits.items().size(), 1u);
        EXPECT_EQ(limits.items()[0].setting, "The packet period");
        EXPECT_EQ(limits.text(), text);
        EXPECT_EQ(limits.held(), first && c.period != c.longest);
    }
}

// The longest: at 1 MHz and 10000 ppm the synchronized slave's 0.048 s; a periodic master's
// 2^32 - 1 ticks of 1 MHz, 4294.967 s; the panels' 86400 s for a master on demand.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, ExchangeTest,
    ::testing::Values(
        ExchangeCase{"at_the_longest", 2, 1, 0, 0, 1e6, 10000, 114.6, 0.048, 0.048,
                     "One packet needs a period of NEEDED, but the packet period is held at "
                     "0.048 s" +
                         kSyncBound +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "packet" +
                         kSyncClock},
        ExchangeCase{"raised_to_the_longest", 2, 1, 0, 0, 1e6, 10000, 114.6, 0.01, 0.048,
                     "One packet needs a period of NEEDED, but the packet period is held at "
                     "0.048 s" +
                         kSyncBound +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "packet" +
                         kSyncClock},
        ExchangeCase{"lowered_to_the_longest", 2, 1, 0, 0, 1e6, 10000, 114.6, 10.0, 0.048,
                     "One packet needs a period of NEEDED, but the packet period is held at "
                     "0.048 s" +
                         kSyncBound +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "packet" +
                         kSyncClock},
        ExchangeCase{"acknowledged", 2, 1, 1, 0, 1e6, 10000, 40, 0.048, 0.048,
                     "The exchange of a packet, its acknowledgement and no retransmission needs "
                     "a period of NEEDED, but the packet period is held at 0.048 s" +
                         kSyncBound +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "exchange" +
                         kSyncClock},
        ExchangeCase{"one_retransmission", 2, 1, 1, 1, 1e6, 10000, 40, 0.048, 0.048,
                     "The exchange of a packet, its acknowledgement and 1 retransmission needs a "
                     "period of NEEDED, but the packet period is held at 0.048 s" +
                         kSyncBound +
                         "A higher symbol rate, a shorter preamble or payload, or fewer "
                         "retransmissions shorten the exchange" +
                         kSyncClock},
        ExchangeCase{"retransmissions", 2, 1, 1, 3, 1e6, 10000, 40, 0.048, 0.048,
                     "The exchange of a packet, its acknowledgement and 3 retransmissions needs "
                     "a period of NEEDED, but the packet period is held at 0.048 s" +
                         kSyncBound +
                         "A higher symbol rate, a shorter preamble or payload, or fewer "
                         "retransmissions shorten the exchange" +
                         kSyncClock},
        ExchangeCase{"lpxosc_master", 0, 1, 0, 0, 1e6, 200, 4e6, 1.0, 4294.967,
                     "One packet needs a period of NEEDED, but the packet period is held at "
                     "4294.967 s, the longest that the master's wake-up timer counts" +
                         kCannotWork +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "packet; a slower LPXOSC lets it count a longer period."},
        ExchangeCase{"master_on_demand", 0, 2, 0, 0, 1e6, 200, 1e8, 1.0, 86400.0,
                     "One packet needs a period of NEEDED, but the packet period is held at "
                     "86400.000 s, the longest that the panels take" +
                         kCannotWork +
                         "A higher symbol rate or a shorter preamble or payload shortens the "
                         "packet."}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// Where the exchange fits, a period at the longest is told nothing.
TEST_F(RulesTest, AnExchangeThatFitsTheLongestPeriodIsNotTold) {
    // 40 ms × 1.2 is exactly 48 ms, so the exchange fits the 0.048 s limit. Neither check returns
    // an item, and the period is kept.
    state_set_rxmode(2);
    state_set_txmode(1);
    set_lpxoscfrequency(1e6);
    set_lposc_ppm(10000);
    state_set_packetper(0.048);
    set_total_packetlen_ms(40);
    EXPECT_TRUE(check_packetper().empty());
    EXPECT_TRUE(limit_packet_period().empty());
    EXPECT_EQ(state_get_packetper(), 0.048);
}

// The re-synchronization time-out counts only in the synchronized mode: in the others it is
// kept as set, whatever window it gives (218 periods of 600 s fit the slave's 2^32 - 1 ticks
// of 32768 Hz).
TEST_F(RulesTest, TheResynchronizationTimeOutIsLeftAloneOutsideTheSynchronizedMode) {
    // (2^32 − 1) ticks at 32768 Hz are about 131072 s. 218 periods of 600 s are 130800 s, which
    // fits, while 219 periods (131400 s) would not, so only receive mode 2 lowers 255 to 218. The
    // returned limits are non-empty exactly when the value moved.
    set_lpxoscfrequency(32768);
    state_set_packetper(600);
    for (const auto& [rxmode, after] : {std::pair{0, 255}, {1, 255}, {2, 218}}) {
        SCOPED_TRACE("receive mode " + std::to_string(rxmode));
        state_set_rxmode(rxmode);
        set_resync_timeout(255);
        const AppliedLimits limits = limit_resync_timeout();
        EXPECT_EQ(get_resync_timeout(), after);
        EXPECT_EQ(limits.empty(), after == 255);
    }
}

// Crystal frequency and the energy-trigger switches as set, then the timing codes and units
// expected.
struct StartupCase {
    double xtal;
    int scrambler, on_energy, expert_on_energy;
    uint8_t boost, settle, coarseagc, agc;
    int agc_unit;
    uint8_t preamble1;
};

class RxStartupTest : public RulesTest, public ::testing::WithParamInterface<StartupCase> {};

// MSK settles in 256 symbol periods.
TEST_P(RxStartupTest, CodesFromTheReferenceAndTheAfc) {
    // Energy triggering can come from the wake-on-radio state flag or from an expert value on
    // register 0x3002; the last case but one shows that both give the same codes. tmgrxoffsacq
    // starts at 0x55 so that its reset to 0 is visible. The RSSI code and unit are fixed at 0x03
    // and 1.
    const StartupCase& c = GetParam();
    set_xtal_frequency(c.xtal);
    modulation(7);
    set_encoding(c.scrambler ? ENC_SCRAM : 0);
    state_set_wor_trigger_on_energy(c.on_energy);
    qm7310_regs[0x3002].xpertvalue = c.expert_on_energy ? 0x04 : 0;
    qm7310_regs[0x3002].usexpertvalue = c.expert_on_energy;
    state_set_tmgrxoffsacq_B(0x55);
    compute_rxstartup();
    EXPECT_EQ(state_get_wakeupxoearly_B(), 1);
    EXPECT_EQ(state_get_tmgrxboost_B(), c.boost);
    EXPECT_EQ(state_get_tmgrxsettle_B(), c.settle);
    EXPECT_EQ(state_get_tmgrxoffsacq_B(), 0);
    EXPECT_EQ(state_get_tmgrxcoarseagc_B(), c.coarseagc);
    EXPECT_EQ(state_get_tmgrxagc_B(0), c.agc);
    EXPECT_EQ(state_get_tmgrxagc_unit(0), c.agc_unit);
    EXPECT_EQ(state_get_tmgrxrssi_B(0), 0x03);
    EXPECT_EQ(state_get_tmgrxrssi_unit(0), 1);
    EXPECT_EQ(state_get_tmgrxpa1_B(0), c.preamble1);
}

// 16 MHz: boost 36, settle 20, coarse AGC 152 ticks; 48 MHz: 108, 60, 448. AGC: 256 or 273
// bit periods, or 80 / 240 ticks on energy with preamble 1 of 15 + 256.
INSTANTIATE_TEST_SUITE_P(
    References, RxStartupTest,
    ::testing::Values(StartupCase{16e6, 0, 0, 0, 0x32, 0x14, 0x73, 0x90, 1, 0x19},
                      StartupCase{16e6, 1, 0, 0, 0x32, 0x14, 0x73, 0x92, 1, 0x19},
                      StartupCase{16e6, 0, 1, 0, 0x32, 0x14, 0x73, 0x54, 0, 0x91},
                      StartupCase{16e6, 0, 0, 1, 0x32, 0x14, 0x73, 0x54, 0, 0x91},
                      StartupCase{48e6, 0, 1, 0, 0x5B, 0x3E, 0x9C, 0x7E, 0, 0x91}));

// The refresh hooks record their names; update_irx also notes whether the transmit
// current has been written yet.
void install_recording_hooks() {
    panel_hooks.mode_housekeeping_gui = [] { calls.push_back("mode"); };
    panel_hooks.hwcfg_housekeeping_gui = [] { calls.push_back("hwcfg"); };
    panel_hooks.pincfg_housekeeping_gui = [] { calls.push_back("pincfg"); };
    panel_hooks.phy_housekeeping_gui = [] { calls.push_back("phy"); };
    panel_hooks.wor_housekeeping_gui = [] { calls.push_back("wor"); };
    panel_hooks.rxstartup_housekeeping_gui = [] { calls.push_back("rxstartup"); };
    panel_hooks.framing_housekeeping_gui = [] { calls.push_back("framing"); };
    panel_hooks.vcocal_housekeeping_gui = [] { calls.push_back("vcocal"); };
    // The tests store -1 in MAINPNL_TXI beforehand, so reading -1 here means the transmit current
    // has not been written yet.
    panel_hooks.update_irx = [] {
        double txi = 0;
        GetCtrlVal(MainPnlNum, MAINPNL_TXI, &txi);
        calls.push_back(txi == -1.0 ? "irx" : "irx after itx");
    };
    // Records the state passed to the hook, named through the test support printer.
    panel_hooks.set_wlstate = [](WlState s) {
        calls.push_back("wlstate " + testsupport::wlstate_name(s));
    };
}

// "irx" rather than "irx after itx" shows that the transmit current is written only after
// update_irx has run.
const std::vector<std::string> refresh_order = {"mode",      "hwcfg",   "pincfg", "phy", "wor",
                                                "rxstartup", "framing", "vcocal", "irx"};

// The range check is switched off so that -1 can be stored in the control. Afterwards it must hold
// compute_itx(), so housekeeping_gui writes the transmit current last.
TEST_F(RulesTest, PanelsAreRefreshedInOrderThenTheTransmitCurrent) {
    install_recording_hooks();
    SetCtrlAttribute(MainPnlNum, MAINPNL_TXI, ATTR_CHECK_RANGE, 0);
    SetCtrlVal(MainPnlNum, MAINPNL_TXI, -1.0);
    housekeeping_gui();
    EXPECT_EQ(calls, refresh_order);
    double txi = 0;
    GetCtrlVal(MainPnlNum, MAINPNL_TXI, &txi);
    EXPECT_DOUBLE_EQ(txi, compute_itx());
}

// A default PanelHooks has no hooks at all, yet modified still runs through to the end and writes
// the transmit current.
TEST_F(RulesTest, EmptyHooksAreSkipped) {
    panel_hooks = PanelHooks{};
    modified();
    double txi = 0;
    GetCtrlVal(MainPnlNum, MAINPNL_TXI, &txi);
    EXPECT_DOUBLE_EQ(txi, compute_itx());
}

// With receive mode 2 on the standard kit the rules force transmit mode 1, so the mode hook seeing
// txmode 1 shows that the rules ran before the refreshes. The state is marked Modified only after
// every refresh.
TEST_F(RulesTest, ModifiedRunsTheRulesThenTheRefreshesThenMarksTheState) {
    install_recording_hooks();
    panel_hooks.mode_housekeeping_gui = [] {
        calls.push_back("mode, txmode " + std::to_string(state_get_txmode()));
    };
    SetCtrlAttribute(MainPnlNum, MAINPNL_TXI, ATTR_CHECK_RANGE, 0);
    SetCtrlVal(MainPnlNum, MAINPNL_TXI, -1.0);
    state_set_rxmode(2);
    modified();
    std::vector<std::string> expected = refresh_order;
    expected.front() = "mode, txmode 1";
    expected.push_back("wlstate Modified");
    EXPECT_EQ(calls, expected);
}

} // namespace
