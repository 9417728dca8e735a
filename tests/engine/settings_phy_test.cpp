/*
 * Exercises the physical-layer settings accessors against the fresh panels the fixture provides.
 * Each setter writes a panel control and each getter reads it back, converting between the panel's
 * unit and the internal one. The tests cover those conversions, that each setter reaches a
 * distinct control, clamping of byte and check-box values, and rings that ignore codes they do not
 * list. They also check the encoding-bit mapping, the transmit-power-to-amplitude rule, and
 * whole-record round trips through set_phyl and get_phyl. Callbacks in panel_hooks are replaced by
 * recorders so the tests can assert which follow-up refreshes run and in what order.
 */
#include "engine/settings_phy.h"

#include "engine/compute_current.h"
#include "engine/compute_filter.h"
#include "engine/panel_hooks.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Fresh panels.
class PhySettingsTest : public testsupport::PanelFixture {
  protected:
    // Reads a double control directly from the physical-layer panel, bypassing the accessor under
    // test; if GetCtrlVal fails the EXPECT reports the control id and -1 is returned.
    static double panel_double(int control) {
        double v = -1.0;
        EXPECT_EQ(GetCtrlVal(PhyPnlNum, control, &v), 0) << control;
        return v;
    }
    static int panel_int(int control) {
        int v = -1;
        EXPECT_EQ(GetCtrlVal(PhyPnlNum, control, &v), 0) << control;
        return v;
    }
    // Clears ATTR_CHECK_RANGE on the control so that values beyond its limits, such as ±1e300
    // transmit power or a 0 Hz carrier, can be stored and reach the computation.
    static void without_range(int control) {
        ASSERT_EQ(SetCtrlAttribute(PhyPnlNum, control, ATTR_CHECK_RANGE, 0), 0);
    }
};

// The hooks that the physical-layer settings call, recording the order of the calls, and
// what some of them saw.
std::vector<std::string> hook_calls;
// Filled in by the recording lambdas while they run, so a test can check what the settings held at
// hook time rather than afterwards.
uint8_t xtalcap_at_hook;
int nrchannels_at_hook;
double chbw_at_check;

// Empties the log and replaces five hooks with lambdas that only append their own name; a test
// compares hook_calls with an expected sequence and may override single hooks afterwards to
// capture state as well.
void install_recording_hooks() {
    hook_calls.clear();
    panel_hooks.compute_xtalcap_pf = [] { hook_calls.push_back("compute_xtalcap_pf"); };
    panel_hooks.gui_restrict_phy_panel = [] { hook_calls.push_back("gui_restrict_phy_panel"); };
    panel_hooks.check_phy = [] { hook_calls.push_back("check_phy"); };
    panel_hooks.update_freqmaxchn = [] { hook_calls.push_back("update_freqmaxchn"); };
    panel_hooks.lposccal_warning = [] { hook_calls.push_back("lposccal_warning"); };
}

// One row per double accessor: setting internal must show panel on the control, and setting panel
// on the control must read back internal through get.
struct DoubleAccessor {
    const char* name;
    int control;
    double (*get)(); // nullptr: display only
    void (*set)(double);
    double panel;    // value shown on the panel
    double internal; // the same in the accessor's unit
};

// Frequencies (freq, xtal_frequency, freqmaxchn) show in units of 1e6 of the internal value and
// the rates, bandwidths, deviation and AFSK tones in units of 1e3, e.g. 38400 shows as 38.4; ppm,
// modh and txpwr pass unchanged.
const DoubleAccessor double_accessors[] = {
    {"freq", PHY_FREQ, get_freq, set_freq, 868.3, 868300000.0},
    {"xtal_frequency", PHY_FXTAL, get_xtal_frequency, set_xtal_frequency, 16.0, 16000000.0},
    {"br", PHY_BR, get_br, set_br, 38.4, 38400.0},
    // The product is 8170.999999999999; the state file reads back 8171.
    {"br", PHY_BR, get_br, set_br, 8.171, 8171.0},
    {"br_wire", PHY_BR_WIRE, get_br_wire, set_br_wire, 4.8, 4800.0},
    {"chbw", PHY_CHBW, get_chbw, set_chbw, 12.5, 12500.0},
    {"bw", PHY_BW, get_bw, set_bw, 150.0, 150000.0},
    {"true_bw", PHY_BWTRUE, nullptr, set_true_bw, 0.6, 600.0},
    {"halfdev", PHY_HALFDEV, get_halfdev, set_halfdev, 20.0, 20000.0},
    {"afsk_mark", PHY_AFSK_MARK, get_afsk_mark, set_afsk_mark, 1.2, 1200.0},
    {"afsk_space", PHY_AFSK_SPACE, get_afsk_space, set_afsk_space, 2.2, 2200.0},
    {"freqmaxchn", PHY_FREQMAXCHN, nullptr, set_freqmaxchn, 869.525, 869525000.0},
    {"maxafc", PHY_MAXAFC, gui_get_phy_maxafc, gui_set_phy_maxafc, 2.5, 2500.0},
    {"fif", PHY_FIF, gui_get_phy_fif, gui_set_phy_fif, 200.0, 200000.0},
    {"ppm", PHY_XTALPPM, nullptr, gui_set_phy_ppm, 1.5, 1.5},
    {"modh", PHY_MODH, get_modh, set_modh, 0.75, 0.75},
    {"txpwr", PHY_TXPWR, get_txpwr, set_txpwr, -3.5, -3.5},
};

// Setter then panel checks the outward conversion, panel then getter the inward one, skipped for
// display-only rows; EXPECT_EQ on doubles means both must be exact for these values, so 8.171 must
// come back as exactly 8171.0.
TEST_F(PhySettingsTest, DoubleAccessorsConvertBetweenPanelAndInternalUnits) {
    for (const auto& a : double_accessors) {
        SCOPED_TRACE(a.name);
        a.set(a.internal);
        EXPECT_EQ(panel_double(a.control), a.panel);
        if (!a.get) continue;
        ASSERT_EQ(SetCtrlVal(PhyPnlNum, a.control, a.panel), 0);
        EXPECT_EQ(a.get(), a.internal);
    }
}

TEST_F(PhySettingsTest, IntegerAccessorsEachReachTheirOwnControl) {
    const struct {
        const char* name;
        int control;
        int (*get)();
        void (*set)(int);
        int value;
    } cases[] = {
        {"vcoi", PHY_VCOI, get_vcoi, set_vcoi, 37},
        {"cpi_tx", PHY_CPITX, get_cpi_tx, set_cpi_tx, 18},
        {"cpi_rx", PHY_CPIRX, get_cpi_rx, set_cpi_rx, 16},
        {"filt_tx", PHY_FLTTX, get_filt_tx, set_filt_tx, 11},
        {"filt_rx", PHY_FLTRX, get_filt_rx, set_filt_rx, 7},
        {"nrchannels", PHY_NRCHANNELS, get_nrchannels, set_phy_nrchannels, 12},
        {"channelstate_per", PHY_CHNSTATEPER, get_phy_channelstate_per, set_phy_channelstate_per,
         250},
        {"chanbusythr", PHY_CHANBUSYTHR, get_phy_chanbusythr, set_phy_chanbusythr, -102},
        {"adcclkdiv", PHY_ADCCLKDIV, get_adcclkdiv, set_adcclkdiv, 2},
        {"modulation", PHY_MODULATION, get_modulation, set_modulation, 11},
    };
    // All written first, so that two accessors sharing a control would show.
    for (const auto& c : cases)
        c.set(c.value);
    // Checking both the control and the getter catches a setter that writes the wrong control as
    // well as a getter that reads one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel_int(c.control), c.value);
        EXPECT_EQ(c.get(), c.value);
    }
    // A second getter for the channel count must agree with what set_phy_nrchannels wrote in the
    // table.
    EXPECT_EQ(get_phy_nrchannels(), 12);

    // Values at the top of the byte range check that these controls, read into unsigned char and
    // through uint8_t getters, keep 200 and 255 unsigned.
    set_xtalcap(200);
    set_phy_lbt_retries(255);
    unsigned char xtalcap = 0, retries = 0;
    GetCtrlVal(PhyPnlNum, PHY_XTALCAP, &xtalcap);
    GetCtrlVal(PhyPnlNum, PHY_LBTRETRIES, &retries);
    EXPECT_EQ(xtalcap, 200);
    EXPECT_EQ(retries, 255);
    EXPECT_EQ(get_xtalcap(), 200);
    EXPECT_EQ(get_phy_lbt_retries(), 255);
}

// The byte controls' setters take an int, which the control holds at its limits: 256 would
// wrap to 0, 300 to 44 and -1 to 255.
TEST_F(PhySettingsTest, ByteSettersHoldWhatIsBeyondTheByte) {
    using Setter = void (*)(int);
    using Getter = uint8_t (*)();
    for (const auto& [set, get] : {std::pair<Setter, Getter>{set_xtalcap, get_xtalcap},
                                   {set_phy_lbt_retries, get_phy_lbt_retries}}) {
        // 1 << 20 is a multiple of 256, so a plain byte store would give 0 here, while the clamped
        // control must give 255.
        for (const int above : {256, 300, 1 << 20}) {
            set(above);
            EXPECT_EQ(get(), 255) << above;
        }
        set(-1);
        EXPECT_EQ(get(), 0);
    }
}

// A ring ignores a value it has no item for: every unlisted modulation code, including -1, leaves
// MOD_FSK in place, and adcclkdiv 4 leaves 1.
TEST_F(PhySettingsTest, RingKeepsItsValueForACodeItDoesNotList) {
    set_modulation(MOD_FSK);
    for (int unlisted : {1, 3, 7, 12, 15, -1}) {
        set_modulation(unlisted);
        EXPECT_EQ(get_modulation(), MOD_FSK) << unlisted;
    }
    set_adcclkdiv(1);
    set_adcclkdiv(4);
    EXPECT_EQ(get_adcclkdiv(), 1);
}

// Every box must turn any nonzero value, here 5 and -1, into 1, whether it is written by its
// setter or directly on the panel.
TEST_F(PhySettingsTest, CheckBoxesReadZeroOrOne) {
    const struct {
        const char* name;
        int control;
        int (*get)();
        void (*set)(int); // nullptr: no setter
    } boxes[] = {
        {"rfdiv", PHY_RFDIV, get_rfdiv, set_rfdiv},
        {"manch", PHY_ENC_MANCH, get_manch, nullptr},
        {"scram", PHY_ENC_SCRAM, get_scram, nullptr},
        {"diff", PHY_ENC_DIFF, get_diff, set_diff},
        {"inv", PHY_ENC_INV, get_inv, nullptr},
        {"fec", PHY_FEC, get_phy_fec, set_phy_fec},
        {"lbt", PHY_LBT, get_phy_lbt, set_phy_lbt},
        {"lbt_forcetx", PHY_LBTFORCETX, get_phy_lbt_forcetx, set_phy_lbt_forcetx},
        {"acq_channelstate", PHY_ACQCHNSTATE, get_phy_acq_channelstate, set_phy_acq_channelstate},
        {"manual_vcoi", PHY_MANUALVCOI, get_manual_vcoi, set_manual_vcoi},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        for (int v : {5, -1, 0, 1}) {
            const int expected = v != 0;
            // The manch, scram and inv boxes have no setter, so the panel is written directly and
            // the normalization then comes from the control itself.
            if (b.set)
                b.set(v);
            else
                SetCtrlVal(PhyPnlNum, b.control, v);
            EXPECT_EQ(panel_int(b.control), expected) << v;
            EXPECT_EQ(b.get(), expected) << v;
        }
    }
    // manualfif is a box read as a double: 7 shows 1 on the panel and reads back 1.0.
    gui_set_phy_manualfif(7);
    EXPECT_EQ(panel_int(PHY_MANUALFIF), 1);
    EXPECT_EQ(gui_get_phy_manualfif(), 1.0);
    gui_set_phy_manualfif(0);
    EXPECT_EQ(gui_get_phy_manualfif(), 0.0);
}

// Bit 0x08 maps to manch, 0x04 to scram, 0x02 to diff and 0x01 to inv; bits above the low four are
// dropped, so 0xF3 reads back 3 and 0xFF reads back 15.
TEST_F(PhySettingsTest, EncodingBitsMapOntoTheFourBoxes) {
    const struct {
        unsigned bits;
        int manch, scram, diff, inv;
        unsigned read_back;
    } cases[] = {
        {0x0C, 1, 1, 0, 0, 12}, {0x01, 0, 0, 0, 1, 1}, {0x02, 0, 0, 1, 0, 2},
        {0x04, 0, 1, 0, 0, 4},  {0x08, 1, 0, 0, 0, 8}, {0xF3, 0, 0, 1, 1, 3},
        {0xFF, 1, 1, 1, 1, 15}, {0x00, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        set_encoding(0x0F ^ c.bits); // every box starts opposite to its target
        set_encoding(c.bits);
        EXPECT_EQ(panel_int(PHY_ENC_MANCH), c.manch);
        EXPECT_EQ(panel_int(PHY_ENC_SCRAM), c.scram);
        EXPECT_EQ(panel_int(PHY_ENC_DIFF), c.diff);
        EXPECT_EQ(panel_int(PHY_ENC_INV), c.inv);
        EXPECT_EQ(get_encoding(), c.read_back);
    }
}

// The table fixes the amplitude at 4095 from 15 upward, at 170 from -10 downward (including
// ±1e300), and checks the steps between 3.4 and 3.5 and between 14.49 and 14.5.
TEST_F(PhySettingsTest, PowerAmplifierAmplitudeFollowsTheTransmitPower) {
    // Without the range check the control keeps 15.7 and ±1e300, so the amplitude rule sees them
    // unchanged, and txpwr reads back exactly as written.
    without_range(PHY_TXPWR);
    const struct {
        double txpwr;
        int amplitude;
    } cases[] = {
        {15.0, 4095}, {15.7, 4095}, {-10.0, 170},  {-12.0, 170}, {-9.5, 180},   {3.4, 747},
        {3.5, 802},   {14.5, 3965}, {14.49, 3840}, {0.0, 519},   {1e300, 4095}, {-1e300, 170},
    };
    for (const auto& c : cases) {
        set_txpwr(c.txpwr);
        // The amplitude is read through get_phyl, which reports it for the txpwr currently on the
        // panel.
        const phyl p = get_phyl();
        EXPECT_EQ(p.txpwr, c.txpwr);
        EXPECT_EQ(p.pa_amplitude, c.amplitude) << c.txpwr;
    }
}

// A complete record with designated initializers. pa_amplitude is 0 here while get_phyl reports
// 802 for txpwr 3.5, which the round-trip test uses to show that the field is not restored.
// Encoding 0x0A sets the manch and diff boxes.
phyl sample_record() {
    return phyl{
        .fcarrier = 433920000.0,
        .nrchannels = 8,
        .rfdiv = 1,
        .fxtal = 16000000.0,
        .manual_vcoi = 1,
        .vcoi = 41,
        .cpi_tx = 32,
        .cpi_rx = 31,
        .filt_tx = 11,
        .filt_rx = 10,
        .br = 38400.0,
        .bw = 100000.0,
        .chbw = 50000.0,
        .modulation = MOD_4FSK,
        .modh = 0.25,
        .halfdev = 4800.0,
        .txpwr = 3.5,
        .pa_amplitude = 0,
        .encoding = 0x0A,
        .fec = 1,
        .xtalcap = 12,
        .acq_channelstate = 1,
        .channelstate_per = 300,
        .afsk_mark = 1200.0,
        .afsk_space = 2200.0,
        .chanbusythr = -99,
        .lbt_retries = 3,
        .lbt_forcetx = 1,
    };
}

// Compares every field except pa_amplitude, which the record round trip does not carry; EXPECT_EQ
// on the doubles requires exact restoration.
void expect_same_record(const phyl& a, const phyl& b) {
    EXPECT_EQ(a.fcarrier, b.fcarrier);
    EXPECT_EQ(a.nrchannels, b.nrchannels);
    EXPECT_EQ(a.rfdiv, b.rfdiv);
    EXPECT_EQ(a.fxtal, b.fxtal);
    EXPECT_EQ(a.manual_vcoi, b.manual_vcoi);
    EXPECT_EQ(a.vcoi, b.vcoi);
    EXPECT_EQ(a.cpi_tx, b.cpi_tx);
    EXPECT_EQ(a.cpi_rx, b.cpi_rx);
    EXPECT_EQ(a.filt_tx, b.filt_tx);
    EXPECT_EQ(a.filt_rx, b.filt_rx);
    EXPECT_EQ(a.br, b.br);
    EXPECT_EQ(a.bw, b.bw);
    EXPECT_EQ(a.chbw, b.chbw);
    EXPECT_EQ(a.modulation, b.modulation);
    EXPECT_EQ(a.modh, b.modh);
    EXPECT_EQ(a.halfdev, b.halfdev);
    EXPECT_EQ(a.txpwr, b.txpwr);
    EXPECT_EQ(a.encoding, b.encoding);
    EXPECT_EQ(a.fec, b.fec);
    EXPECT_EQ(a.xtalcap, b.xtalcap);
    EXPECT_EQ(a.acq_channelstate, b.acq_channelstate);
    EXPECT_EQ(a.channelstate_per, b.channelstate_per);
    EXPECT_EQ(a.afsk_mark, b.afsk_mark);
    EXPECT_EQ(a.afsk_space, b.afsk_space);
    EXPECT_EQ(a.chanbusythr, b.chanbusythr);
    EXPECT_EQ(a.lbt_retries, b.lbt_retries);
    EXPECT_EQ(a.lbt_forcetx, b.lbt_forcetx);
}

TEST_F(PhySettingsTest, RecordRoundTripRestoresEveryField) {
    const phyl written = sample_record();
    set_phyl(written);
    const phyl read = get_phyl();
    expect_same_record(read, written);
    EXPECT_EQ(read.pa_amplitude, 802); // recomputed, never taken from the record
    EXPECT_EQ(panel_int(PHY_ENC_DIFF), 1);
    EXPECT_EQ(panel_int(PHY_ENC_MANCH), 1);

    // A second record over the first: nothing of the first stays.
    phyl second = written;
    // The changes go in both directions: rfdiv and fec drop from 1 to 0, encoding 0x05 moves to
    // the scram and inv boxes, and lbt_retries goes to 0.
    second.fcarrier = 868300000.0;
    second.rfdiv = 0;
    second.modulation = MOD_ASK_SHAPED;
    second.encoding = 0x05;
    second.fec = 0;
    second.lbt_retries = 0;
    second.chanbusythr = -82;
    set_phyl(second);
    expect_same_record(get_phyl(), second);
}

// Like set_modulation, set_phyl leaves the ring unchanged for code 13, which the ring does not
// list, yet it still applies other fields such as br.
TEST_F(PhySettingsTest, RecordWithAnUnlistedModulationKeepsTheRing) {
    set_modulation(MOD_GFSK_BT03);
    phyl p = sample_record();
    p.modulation = 13;
    set_phyl(p);
    EXPECT_EQ(get_modulation(), MOD_GFSK_BT03);
    EXPECT_EQ(get_br(), p.br);
}

TEST_F(PhySettingsTest, SetPhylRefreshesTheDependentDisplaysLast) {
    install_recording_hooks();
    panel_hooks.compute_xtalcap_pf = [] {
        hook_calls.push_back("compute_xtalcap_pf");
        xtalcap_at_hook = get_xtalcap();
        nrchannels_at_hook = get_phy_nrchannels();
    };
    // These values differ from the record's, so the captures and the final wire rate show whether
    // set_phyl had written its fields by then.
    set_phy_nrchannels(1);
    set_br_wire(1.0);
    const phyl p = sample_record();
    set_phyl(p);
    // Each of the five hooks runs exactly once, in this order.
    EXPECT_EQ(hook_calls,
              (std::vector<std::string>{"compute_xtalcap_pf", "gui_restrict_phy_panel", "check_phy",
                                        "update_freqmaxchn", "lposccal_warning"}));
    // The capacitor display follows the new code, before the channel count is restored.
    EXPECT_EQ(xtalcap_at_hook, p.xtalcap);
    // The channel count was 1 before set_phyl and the record holds 8, so seeing 1 shows the hook
    // ran before that field was written.
    EXPECT_EQ(nrchannels_at_hook, 1);
    // The wire rate follows the restored values: 4-FSK doubles, FEC halves.
    EXPECT_EQ(get_br_wire(), 38400.0);
}

TEST_F(PhySettingsTest, InnerAfcLoopForModulationsOneAndThreeToSeven) {
    // Every code on the ring, as the computations know them.
    for (int code = 0; code <= 14; ++code) {
        int index = 0;
        // Codes missing from the ring are added as items so that set_modulation can select every
        // code from 0 to 14; otherwise the ring would ignore them.
        if (GetIndexFromValue(PhyPnlNum, PHY_MODULATION, &index, code) != 0) {
            ASSERT_EQ(InsertListItem(PhyPnlNum, PHY_MODULATION, -1, std::to_string(code), code), 0);
        }
    }
    // Expected flag per code: 1 for codes 1 and 3 to 7, 0 for all others.
    const int inner[15] = {0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int code = 0; code <= 14; ++code) {
        set_modulation(code);
        ASSERT_EQ(get_modulation(), code);
        // The flag is first set opposite to the expectation, so a call that changed nothing fails.
        state_set_useinnerafcloop(!inner[code]);
        update_useinnerafcloop();
        EXPECT_EQ(state_get_useinnerafcloop(), inner[code]) << code;
    }
}

TEST_F(PhySettingsTest, OuterAfcRangeAndToleranceFromTheReference) {
    // The ring lists MSK only in the extended mode.
    ASSERT_EQ(InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "MSK", MOD_MSK), 0);
    // The expected values follow ppm = 1e6 * range / (2 * carrier): 17366 / (2 * 868.3e6) is 10
    // ppm, and with the inner loop the range is a quarter of the 10000 bit rate, 2500.
    set_freq(868300000.0);
    set_br(10000.0);
    const struct {
        const char* why;
        int refosc;
        int modulation;
        double maxafc_outer, ppm;
    } cases[] = {
        {"crystal", 0, MOD_FSK, 17366.0, 10.0},
        {"TCXO", 1, MOD_GFSK_BT05, 1736.6, 1.0},
        {"inner loop: a quarter of the symbol rate", 0, MOD_MSK, 0.0,
         1e6 * 2500.0 / (2 * 868300000.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        set_refosc(c.refosc);
        set_modulation(c.modulation);
        // update_useinnerafcloop runs after the modulation changes, since both the default outer
        // range and the ppm depend on the flag it sets.
        update_useinnerafcloop();
        // -1 keeps a value left over from the previous case from passing as the default.
        state_set_maxafc_outer(-1.0);
        set_default_maxafc_outer();
        EXPECT_DOUBLE_EQ(state_get_maxafc_outer(), c.maxafc_outer);
        compute_ppm();
        EXPECT_DOUBLE_EQ(state_get_ppm(), c.ppm);
    }
}

// With a 0 Hz carrier the ppm expression has nothing to divide by; the expected result is 0,
// replacing the 5.0 placed beforehand.
TEST_F(PhySettingsTest, ToleranceWithoutACarrierIsZero) {
    without_range(PHY_FREQ);
    set_freq(0.0);
    state_set_useinnerafcloop(0);
    state_set_maxafc_outer(17366.0);
    state_set_ppm(5.0);
    compute_ppm();
    EXPECT_EQ(state_get_ppm(), 0.0);
}

// For each channel bandwidth, set_default_lbtthr must overwrite both the panel's busy threshold
// and the wake-on-radio absolute threshold, each preset to 55, with get_lbt_etsi_limit for the
// current chbw.
TEST_F(PhySettingsTest, BusyThresholdReachesPanelAndWakeOnRadio) {
    for (double chbw : {25000.0, 150000.0, 6250.0}) {
        SCOPED_TRACE(chbw);
        set_chbw(chbw);
        set_phy_chanbusythr(55);
        state_set_wor_rssiabsthr(55);
        set_default_lbtthr();
        const int expected = get_lbt_etsi_limit(chbw);
        EXPECT_EQ(get_phy_chanbusythr(), expected);
        EXPECT_EQ(state_get_wor_rssiabsthr(), expected);
    }
}

// set_default_chbw writes compute_default_chbw's value, runs check_phy with that value already on
// the panel, refreshes freqmaxchn, and resets the busy threshold to the limit for the new spacing;
// no other recorded hook runs.
TEST_F(PhySettingsTest, DefaultChannelSpacingThenItsFollowers) {
    install_recording_hooks();
    panel_hooks.check_phy = [] {
        hook_calls.push_back("check_phy");
        chbw_at_check = get_chbw();
    };
    set_br(100000.0);
    set_bw(200000.0);
    set_chbw(1.0);
    set_phy_chanbusythr(55);
    set_default_chbw();
    EXPECT_EQ(get_chbw(), compute_default_chbw());
    EXPECT_EQ(chbw_at_check, get_chbw());
    EXPECT_EQ(get_phy_chanbusythr(), get_lbt_etsi_limit(get_chbw()));
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"check_phy", "update_freqmaxchn"}));
}

} // namespace
