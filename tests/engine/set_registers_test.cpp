/*
 * Checks set_rxtx_registers, which computes the whole register table from the panel and state
 * settings. Each Computation case starts from common_link, applies its own changes and sets its
 * expert overrides. It then runs the computation and compares chosen entries against the value
 * read back and the bits marked written. RadioFixture reloads the table in SetUp and puts the
 * globals back after each test; Computation also saves and restores vcocalib_stored, which some
 * cases replace. Recomputation checks that a second run starts again from the reloaded table.
 */
#include "engine/set_registers.h"

#include "engine/compute_vco.h"
#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One checked entry: the value read back and the bits that must be marked written. A mask of 0
// checks that the computation left the entry alone.
struct Expect {
    uint16_t index;
    uint8_t value;
    uint8_t mask = 0xFF; // 0: not written, the reset value stands
};

// An expert value set together with usexpertvalue before the computation; it must come out
// unchanged.
struct Override {
    uint16_t index;
    uint8_t xpertvalue;
};

struct Case {
    const char* name;
    void (*apply)(); // changes from the common link below
    std::vector<Override> overrides;
    std::vector<Expect> expected;
};

// FSK at 868.3 MHz, 16 MHz crystal, 10 kS/s, receive bandwidth 15 kHz, raw framing with a
// 32-bit sync word and CRC-16, receiver timing as the start-up rules give it at 16 MHz.
void common_link() {
    // common_link sets every setting the computation reads, so each case's apply states only what
    // differs.
    set_refosc(0);
    set_vcomode(0);
    set_freq(868.3e6);
    set_rfdiv(0);
    set_manual_vcoi(0);
    set_vcoi(24);
    set_br(10000);
    set_bw(15000);
    set_modulation(MOD_FSK);
    set_halfdev(10000);
    set_modh(2.0);
    set_txpwr(15);
    set_encoding(0);
    set_xtalcap(12);
    set_pa(2);
    set_phy_fec(0);
    set_dacvalue(0x1234);

    state_set_framingmode(3);
    state_set_syncword_len(32);
    // The expected bytes 0x48, 0x2C, 0x6A and 0x1E in 0x213 down to 0x210 are 0x12, 0x34, 0x56 and
    // 0x78, each with its bits reversed. For example, 0x12 = 00010010 becomes 01001000 = 0x48.
    state_set_syncword_as_uint(0x12345678);
    state_set_sync_unenc(0);
    state_set_crcmode(2);
    state_set_crcinit(0xFFFFFFFF);
    state_set_preamble_char(0x55);
    state_set_preamble_unenc(0);
    state_set_lenbits(8);
    state_set_lenpos(0);
    state_set_lenoffs(0);
    state_set_pktmaxlen(64);
    state_set_addrpos(1);
    state_set_crc_skip_first(1);
    state_set_msb_first(0);
    state_set_pktacceptflags(0x04);

    // The expected timing entries mirror these values: 0x32 in 0x220 and 0x223, 0x14 in 0x221 and
    // 0x224, 0x73 in 0x226.
    state_set_wakeupxoearly_B(1);
    state_set_tmgrxboost_B(0x32);
    state_set_tmgrxsettle_B(0x14);
    state_set_tmgrxoffsacq_B(0);
    state_set_tmgrxcoarseagc_B(0x73);
    state_set_tmgrxagc_B(0x0C);
    state_set_tmgrxrssi_B(3);
    state_set_tmgrxpa1_B(0x19);
    state_set_tmgrxagc_unit(1);
    state_set_tmgrxrssi_unit(1);
    state_set_wor_trigger_on_energy(0);
    state_set_wor_rssiabsthr(-100);
    state_set_wor_rssirelthr(6);
}

class Computation : public testsupport::RadioFixture, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        RadioFixture::SetUp();
        // Vco2Calibrated and NoCalibrationNoStartValue replace the stored calibration; saving it
        // here and restoring it in TearDown keeps later tests on the original.
        saved_calib_ = vcocalib_stored;
    }
    void TearDown() override {
        vcocalib_stored = saved_calib_;
        RadioFixture::TearDown();
    }

  private:
    vcocalib saved_calib_{};
};

TEST_P(Computation, WritesTheTable) {
    const Case& c = GetParam();
    common_link();
    c.apply();
    // Overrides go in after apply and before the computation, so the computation has to leave them
    // in place.
    for (const Override& o : c.overrides) {
        qm7310_regs[o.index].usexpertvalue = 1;
        qm7310_regs[o.index].xpertvalue = o.xpertvalue;
    }
    set_rxtx_registers();

    for (const Expect& e : c.expected) {
        EXPECT_EQ(reg(e.index), e.value) << std::hex << "0x" << e.index;
        // written reads the mark column: 0xFF after a full write, fewer bits after a masked write,
        // 0 when the entry was not written.
        EXPECT_EQ(written(e.index), e.mask) << std::hex << "mask of 0x" << e.index;
    }
    for (const Override& o : c.overrides) {
        EXPECT_EQ(qm7310_regs[o.index].usexpertvalue, 1);
        EXPECT_EQ(qm7310_regs[o.index].xpertvalue, o.xpertvalue) << std::hex << "0x" << o.index;
    }
    // After the run, every entry without an override must have xpertvalue equal to value, so the
    // expert panel shows the computed value. The first entry that breaks this is reported by its
    // index.
    const auto* stale =
        std::find_if(std::begin(qm7310_regs), std::end(qm7310_regs), [](const qm7310_reg& r) {
            return r.usexpertvalue == 0 && r.xpertvalue != r.value;
        });
    EXPECT_EQ(stale, std::end(qm7310_regs))
        << std::hex << "expert value of 0x" << (stale - std::begin(qm7310_regs));
}

// Names each instance after Case::name, so names must be unique within a suite.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Each setting checks the entries that the receive, transmit and synthesizer examples fix,
// and the rows of the complete computation that it reaches.
INSTANTIATE_TEST_SUITE_P(
    CompleteSettings, Computation,
    ::testing::Values(
        Case{"Fsk868At16MHzCrystal",
             [] {},
             {{0x203, 0x77}},
             {// reference, transmit and receive
              {0xF0D, 3},
              {0x011, 0x00},
              {0x1184, 12},
              {0x2184, 12},
              {0x010, 0x08, 0x1F},
              {0x161, 0x00},
              {0x162, 0x28},
              {0x163, 0xF6},
              {0x165, 0x00},
              {0x166, 0x28},
              {0x167, 0xF6},
              {0xF35, 0x00, 0x03},
              {0x102, 13, 0x7F},
              {0x120, 0xB4},
              {0x10C, 0x00},
              {0x10D, 0xA6},
              {0x10E, 0xFF},
              {0x10F, 0x5A},
              {0x103, 0x00},
              {0x104, 0x3D},
              {0x105, 0x89},
              {0x124, 0xF8},
              {0x125, 0xF2},
              {0x134, 0xF6},
              {0x135, 0xF1},
              {0x154, 0xF5},
              {0x155, 0xF0},
              {0x3006, 0xFA},
              {0x160, 0x00, 0x03},
              // synthesizer, amplifier, reference
              {0x1032, 0x20},
              {0x2032, 0x20},
              {0x180, 0x99},
              {0x164, 0x06, 0xC7},
              {0x16A, 0x0F},
              {0x16B, 0xFF},
              {0xF10, 0x03},
              {0xF11, 0x07},
              {0x183, 3},
              {0xF34, 0x08, 0x0F},
              // framing
              {0x012, 0x26},
              {0x014, 0, 0},
              {0x017, 0, 0},
              {0x230, 0x0D},
              {0x201, 0x80},
              {0x202, 0x00},
              {0x203, 0x40},
              {0x213, 0x48},
              {0x212, 0x2C},
              {0x211, 0x6A},
              {0x210, 0x1E},
              {0x214, 0x1F},
              {0x216, 0x1F},
              {0x218, 0xAA},
              {0x219, 0xAA},
              {0x21C, 0x0A},
              {0x21E, 0x0A},
              {0x22A, 0x35},
              {0x200, 0x41},
              {0x233, 0x04},
              // pins: the IRQ pin is left alone
              {0x024, 0, 0},
              {0x330, 0x12},
              {0x331, 0x34},
              // receiver timing and wake-on-radio
              {0x220, 0x32},
              {0x221, 0x14},
              {0x06E, 1},
              {0x223, 0x32},
              {0x224, 0x14},
              {0x225, 0x00},
              {0x226, 0x73},
              {0x3000, 0x0C},
              {0x228, 3},
              {0x3001, 0x19},
              {0x22D, 0xDC},
              {0x22F, 6},
              {0x3002, 0x03},
              // fixed values replace what the receive computation left
              {0xF21, 0x68},
              {0xF22, 0xFF},
              {0xF26, 0x98},
              {0xF44, 0x25},
              {0xF1C, 0x07},
              {0x2F00, 0x0F},
              {0x1F00, 0x0F},
              {0x1F18, 0x06},
              {0x2F18, 0x06},
              {0x106, 0},
              {0x107, 0},
              {0x108, 0},
              {0x117, 0xF4},
              // deviation gains: h = 2, no shaping: 128 * 2 * 0.7
              {0x12C, 0},
              {0x12D, 0},
              {0x13C, 0x00},
              {0x13D, 0xB3},
              {0x15C, 0x00},
              {0x15D, 0xB3},
              // no FEC
              {0x018, 0, 0}}},
        Case{"FourFskUnencodedPreambleWithFec",
             [] {
                 // FEC sets 0x018 to 0x13, the same as FSK with FEC in the Fec suite; the common
                 // case leaves 0x018 unwritten.
                 set_modulation(MOD_4FSK);
                 set_modh(0.5);
                 set_phy_fec(1);
                 state_set_preamble_unenc(1);
             },
             {},
             {{0x010, 0x09, 0x1F},
              {0x164, 0x06, 0xC7},
              {0x162, 0x28},
              {0x163, 0xF6},
              {0x10C, 0x01},
              {0x10D, 0x20},
              {0x10E, 0xFE},
              {0x10F, 0xE0},
              {0x12E, 0},
              {0x13E, 0},
              {0x15E, 0},
              {0x21C, 0x8F},
              {0x21E, 0x0F},
              {0x13C, 0x00},
              {0x13D, 0x2D},
              {0x15C, 0x00},
              {0x15D, 0x2D},
              {0x018, 0x13}}},
        Case{"AskWithEncodingAndHalfDbPower",
             [] {
                 // ASK leaves 0x160 unwritten, where FSK writes its low two bits.
                 set_modulation(MOD_ASK);
                 set_bw(20000);
                 set_br(2000);
                 set_txpwr(3.5);
                 set_encoding(ENC_MANCH | ENC_INV);
                 set_pa(3);
             },
             {},
             {{0x010, 0x00, 0x1F}, {0x164, 0x03, 0xC7}, {0x160, 0, 0},     {0x16A, 0x03},
              {0x16B, 0x22},       {0x011, 0x09},       {0x102, 10, 0x7F}, {0x120, 0xE7},
              {0x103, 0x01},       {0x104, 0x90},       {0x105, 0x00},     {0x124, 0xCB},
              {0x125, 0xC5},       {0x115, 3, 0x0F},    {0x12B, 0xC2},     {0x13B, 0xC2},
              {0x15B, 0xC8},       {0x13C, 0},          {0x13D, 0},        {0x15D, 0}}},
        Case{"AfskExtendedMode",
             [] {
                 // AFSK writes the space and mark words into both the 0x1110 and 0x2110 sets, each
                 // with its own values.
                 set_modulation(MOD_AFSK);
                 set_bw(25000);
                 set_br(1200);
                 set_afsk_space(1200);
                 set_afsk_mark(2200);
             },
             {},
             {{0x010, 0x0A, 0x1F}, {0x161, 0x00},  {0x162, 0x23},  {0x163, 0x2D},
              {0x165, 0x00},       {0x166, 0x04},  {0x167, 0xEA},  {0x1110, 0x00},
              {0x1111, 0x14},      {0x1112, 0x00}, {0x1113, 0x24}, {0x102, 8, 0x7F},
              {0x2110, 0x00},      {0x2111, 0x27}, {0x2112, 0x00}, {0x2113, 0x48},
              {0x114, 12, 0x1F},   {0x10C, 0},     {0x10F, 0},     {0x13D, 0},
              {0x15D, 0}}},
        Case{"Tcxo48MHzAt433MHz",
             [] {
                 // With a TCXO, 0xF10 becomes 4 and 0xF11 becomes 0, as in the ReferenceOscillator
                 // suite, and 0x183 goes from 3 to 5.
                 set_refosc(1);
                 set_xtal_frequency(48e6);
                 set_freq(433.92e6);
                 set_rfdiv(1);
             },
             {},
             {{0xF10, 0x04},
              {0xF11, 0x00},
              {0x183, 5},
              {0xF35, 0x01, 0x03},
              {0x1032, 0x24},
              {0x2032, 0x25},
              {0xF34, 0x28, 0x2F},
              {0x2F18, 0x02},
              {0x220, 0x5B},
              {0x221, 0x3E}}},
        Case{"Vco2Calibrated",
             [] {
                 set_vcomode(1);
                 set_freq(433.92e6);
                 // Range borders fall 500 MHz minus 20 MHz per range, which reaches 420 MHz at
                 // range 4. The VCOI polynomial of range 4 comes to about 2.0 + 2e-8 * 433.92e6 =
                 // 10.68.
                 vcocalib c{};
                 c.rangeborderpoly[0] = 500e6; // ranges 20 MHz apart, range 4 from 420 MHz
                 c.rangeborderpoly[1] = -20e6;
                 c.vcoipoly[4][0] = 2.0;
                 c.vcoipoly[4][1] = 2e-8;
                 vcocalib_stored = c;
             },
             {},
             {{0x180, 0x8B}, {0x1032, 0x30}, {0x2032, 0x30}, {0x2F18, 0x06}, {0xF34, 0x08, 0x0F}}}),
    case_name);

// A TCXO gives 0xF10 = 4 and 0xF11 = 0 at both 16 and 48 MHz. Only a crystal makes 0xF10 depend on
// the frequency: 3 at 16 MHz and 0x0D at 48 MHz.
INSTANTIATE_TEST_SUITE_P(
    ReferenceOscillator, Computation,
    ::testing::Values(
        Case{"Tcxo16MHz", [] { set_refosc(1); }, {}, {{0xF10, 4}, {0xF11, 0}}},
        Case{"Tcxo48MHz",
             [] {
                 set_refosc(1);
                 set_xtal_frequency(48e6);
             },
             {},
             {{0xF10, 4}, {0xF11, 0}}},
        Case{"Crystal48MHz", [] { set_xtal_frequency(48e6); }, {}, {{0xF10, 0x0D}, {0xF11, 7}}},
        Case{"Crystal16MHz", [] {}, {}, {{0xF10, 3}, {0xF11, 7}}}),
    case_name);

// 0x180 gets the panel's VCOI with the ranging flag, replaced by the start value only when
// VCOI is not set by hand, no override hides it and there is a start value.
INSTANTIATE_TEST_SUITE_P(
    VcoCurrent, Computation,
    ::testing::Values(Case{"StartValue", [] {}, {}, {{0x180, 0x99}}},
                      Case{"ManualVcoi",
                           [] {
                               set_manual_vcoi(1);
                               set_vcoi(0x45);
                           },
                           {},
                           {{0x180, 0x85}}},
                      Case{"ExpertOverride", [] {}, {{0x180, 0x55}}, {{0x180, 0x98}}},
                      Case{"NoCalibrationNoStartValue",
                           [] {
                               // VCO mode 1 with the calibration cleared leaves no start value, so
                               // 0x180 reads 0x98, the panel's 24 with the flag. An override of
                               // 0x180 gives the same result.
                               set_vcomode(1);
                               set_freq(433.92e6);
                               vcocalib_stored = vcocalib{};
                           },
                           {},
                           {{0x180, 0x98}}}),
    case_name);

// HDLC, mode 2, leaves 0x214 and 0x216 unwritten. The CRC init is stored most significant byte
// first: 0x1D0F00FF becomes 0x1D, 0x0F, 0x00 and 0xFF in 0x014 to 0x017.
INSTANTIATE_TEST_SUITE_P(
    Framing, Computation,
    ::testing::Values(
        Case{"HdlcHasNoSyncMatch",
             [] { state_set_framingmode(2); },
             {},
             {{0x214, 0, 0}, {0x216, 0, 0}, {0x012, 0x24}, {0x22A, 0x17}}},
        Case{"CrcInitMostSignificantFirst",
             [] { state_set_crcinit(0x1D0F00FF); },
             {},
             {{0x014, 0x1D}, {0x015, 0x0F}, {0x016, 0x00}, {0x017, 0xFF}}},
        Case{"FirmwareCrcSwitchesTheChipCrcOff",
             [] {
                 // Framing mode 11 with CRC mode 1 gives 0x012 = 0x06, the common 0x26 without bit
                 // 0x20.
                 state_set_framingmode(11);
                 state_set_crcmode(1);
             },
             {},
             {{0x012, 0x06}}},
        Case{"SyncWord32Bits",
             [] { state_set_syncword_as_uint(0x80000001); },
             {},
             {{0x213, 0x01}, {0x212, 0x00}, {0x211, 0x00}, {0x210, 0x80}}},
        Case{"SyncWord16BitsRightAligned",
             [] {
                 // With 16 bits only the upper half, 0xB1C2, counts. Bit-reversed, 0xB1 becomes
                 // 0x8D in 0x211 and 0xC2 becomes 0x43 in 0x210, while 0x213 and 0x212 read 0.
                 state_set_syncword_len(16);
                 state_set_syncword_as_uint(0xB1C21234);
                 state_set_sync_unenc(1);
             },
             {},
             {{0x213, 0x00},
              {0x212, 0x00},
              {0x211, 0x8D},
              {0x210, 0x43},
              {0x214, 0x8F},
              {0x216, 0x0F},
              {0x22A, 0x1A}}},
        // Only a broken state file brings a length of 0: no sync word, no undefined shift.
        Case{"SyncWordWithoutLength",
             [] { state_set_syncword_len(0); },
             {},
             {{0x213, 0x00}, {0x212, 0x00}, {0x211, 0x00}, {0x210, 0x00}}}),
    case_name);

// The shaping code counts with its expert override; MSK to 4-FSK use the modulation index.
INSTANTIATE_TEST_SUITE_P(
    DeviationGain, Computation,
    ::testing::Values(Case{"FskIndexHalf",
                           [] { set_modh(0.5); },
                           {},
                           {{0x13C, 0x00}, {0x13D, 0x2D}, {0x15C, 0x00}, {0x15D, 0x2D}}},
                      Case{"Msk",
                           [] {
                               // 128 * 0.5 * 0.7 = 44.8 reads back as 0x2D = 45, the same as FSK
                               // at index 0.5.
                               set_modulation(MOD_MSK);
                               set_modh(0.5);
                           },
                           {},
                           {{0x13D, 0x2D}}},
                      Case{"GfskBt05",
                           [] {
                               // Gaussian shaping with BT 0.5 puts 0x03 into the low two bits of
                               // 0x160 and gives a gain of 0x32.
                               set_modulation(MOD_GFSK_BT05);
                               set_modh(0.5);
                           },
                           {},
                           {{0x160, 0x03, 0x03}, {0x13D, 0x32}, {0x15D, 0x32}}},
                      Case{"ShapingOverride",
                           [] {
                               // The override of 0x160 to 0x02 leaves the computed 0x03 in the
                               // entry, but the gain follows the override and becomes 0x1C.
                               set_modulation(MOD_GFSK_BT05);
                               set_modh(0.5);
                           },
                           {{0x160, 0x02}},
                           {{0x160, 0x03, 0x03}, {0x13D, 0x1C}, {0x15D, 0x1C}}},
                      Case{"AfskIgnoresTheIndex",
                           [] {
                               // AFSK leaves both gains at 0, whatever the index.
                               set_modulation(MOD_AFSK);
                               set_modh(0.5);
                           },
                           {},
                           {{0x13D, 0x00}, {0x15D, 0x00}}}),
    case_name);

// The timing entries take the plain settings; overrides of the same entries stand beside them.
INSTANTIATE_TEST_SUITE_P(ReceiverTiming, Computation,
                         ::testing::Values(Case{"TriggerOnEnergyAgcInBitsRssiInTicks",
                                                [] {
                                                    // The overrides of 0x3002 and 0x3000 stay in the
                                                    // expert column, while the entries get 0x06 and 0x0C
                                                    // from the settings; the common case writes 0x03 to
                                                    // 0x3002.
                                                    state_set_wor_trigger_on_energy(1);
                                                    state_set_tmgrxrssi_unit(0);
                                                },
                                                {{0x3002, 0x01}, {0x3000, 0x55}},
                                                {{0x3002, 0x06}, {0x3000, 0x0C}}}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(Fec, Computation,
                         ::testing::Values(Case{"Fsk", [] { set_phy_fec(1); }, {}, {{0x018, 0x13}}},
                                           Case{"Code4",
                                                [] {
                                                    // Code 4 and shaped PSK give 0x018 = 0x33 with FEC,
                                                    // where FSK gives 0x13.
                                                    set_modulation(4);
                                                    set_phy_fec(1);
                                                },
                                                {},
                                                {{0x018, 0x33}}},
                                           Case{"PskShaped",
                                                [] {
                                                    set_modulation(MOD_PSK_SHAPED);
                                                    set_phy_fec(1);
                                                },
                                                {},
                                                {{0x018, 0x33}}}),
                         case_name);

// No parameters; each test drives several computations itself.
class Recomputation : public testsupport::RadioFixture {};

// Each computation starts from the reloaded table: what an earlier one wrote and this one
// does not is back at its reset value and unmarked, while the expert values stay.
TEST_F(Recomputation, StartsFromTheReloadedTable) {
    common_link();
    state_set_crcinit(0x12345678);
    set_phy_fec(1);
    // The first run writes the CRC init entries and the FEC entry, and the asserts confirm that
    // they are marked.
    set_rxtx_registers();
    ASSERT_EQ(written(0x014), 0xFF);
    ASSERT_EQ(written(0x018), 0xFF);
    // An override set between the runs must survive the second run, which still computes 0x203 as
    // 0x40.
    qm7310_regs[0x203].usexpertvalue = 1;
    qm7310_regs[0x203].xpertvalue = 0x77;

    state_set_crcinit(0xFFFFFFFF);
    set_phy_fec(0);
    set_rxtx_registers();
    // With CRC init at all ones and FEC off, the second run writes none of 0x014 to 0x018. Each
    // must be back at its reset value and unmarked, with xpertvalue following value.
    for (uint16_t i : {0x014, 0x015, 0x016, 0x017, 0x018}) {
        EXPECT_EQ(written(i), 0) << std::hex << "0x" << i;
        EXPECT_EQ(reg(i), qm7310_regs[i].resetvalue) << std::hex << "0x" << i;
        EXPECT_EQ(qm7310_regs[i].xpertvalue, reg(i)) << std::hex << "0x" << i;
    }
    EXPECT_EQ(qm7310_regs[0x203].xpertvalue, 0x77);
    EXPECT_EQ(reg(0x203), 0x40);
}

// The panel's VCOI estimate reads IREF from the table: a freshly reloaded table gives the
// estimate that the computed one gives, and ticking "Manual VCO_I" then keeps that value.
TEST_F(Recomputation, VcoiEstimateIsTheSameBeforeAndAfterTheFirstComputation) {
    common_link();
    set_vcoi_estimate();
    const int before = get_vcoi();
    set_rxtx_registers();
    // The computation leaves the reset value of IREF in place, so the estimate made after it reads
    // the same IREF as the one made before.
    EXPECT_EQ(qm7310_regs[0xF0D].value, qm7310_regs[0xF0D].resetvalue);
    set_vcoi_estimate();
    EXPECT_EQ(get_vcoi(), before);
    EXPECT_EQ(before, 25); // E[10] + 7 at 868.3 MHz
}

} // namespace
