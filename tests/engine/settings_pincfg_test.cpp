/*
 * Tests the pin-configuration accessors on fresh panels. set_pinconfig spreads each pin-function
 * byte over a ring for its code, a pull-up box for bit 7 and an invert box for bit 6, and the
 * getters rebuild the byte from these. The kit type chooses which ring ANTSEL and PWRAMP use; the
 * mini kit derives those pins' pull-up bit from the code, and each kit's ring keeps its own value
 * across switches. Hooks in panel_hooks are replaced by recorders to check what the
 * reference-oscillator setting passes on.
 */
#include "engine/settings_pincfg.h"

#include "engine/panel_hooks.h"
#include "engine/settings_mainpnl.h"
#include "support/panel_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Name and argument of each recorded hook call, emptied in SetUp so each test starts with an empty
// log.
std::vector<std::pair<const char*, int>> hook_calls;

class PinConfigSettingsTest : public testsupport::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        hook_calls.clear();
    }

    static int control(int id) {
        int v = -1;
        EXPECT_EQ(GetCtrlVal(PincfgPnlNum, id, &v), 0) << id;
        return v;
    }
    static void set_control(int id, int v) { ASSERT_EQ(SetCtrlVal(PincfgPnlNum, id, v), 0) << id; }
    // Passes a pinconfig's fields to set_pinconfig in declaration order, so a record can be
    // applied in one call.
    static void apply(const pinconfig& c) {
        set_pinconfig(c.refosc, c.vcocal, c.pa, c.lf, c.vcomode, c.pinfuncantsel, c.pinfuncpwramp,
                      c.pinfuncirq, c.pinfuncsysclk, c.pinfuncdclk, c.pinfuncdata, c.dacconfig,
                      c.dacvalue);
    }
    static void expect_same(const pinconfig& a, const pinconfig& b) {
        EXPECT_EQ(a.refosc, b.refosc);
        EXPECT_EQ(a.vcocal, b.vcocal);
        EXPECT_EQ(a.pa, b.pa);
        EXPECT_EQ(a.lf, b.lf);
        EXPECT_EQ(a.vcomode, b.vcomode);
        EXPECT_EQ(a.pinfuncantsel, b.pinfuncantsel);
        EXPECT_EQ(a.pinfuncpwramp, b.pinfuncpwramp);
        EXPECT_EQ(a.pinfuncirq, b.pinfuncirq);
        EXPECT_EQ(a.pinfuncsysclk, b.pinfuncsysclk);
        EXPECT_EQ(a.pinfuncdclk, b.pinfuncdclk);
        EXPECT_EQ(a.pinfuncdata, b.pinfuncdata);
        EXPECT_EQ(a.dacconfig, b.dacconfig);
        EXPECT_EQ(a.dacvalue, b.dacvalue);
    }
};

// Codes that every ring offers and bytes without bits outside their layout; both differ from
// the panel's defaults in every field.
const pinconfig plain_configs[] = {
    {1, 1, 3, 1, 2, 0xC4, 0x46, 0x83, 0x8F, 0x44, 0xC7, 0xC7, 1234},
    {0, 1, 2, 1, 1, 0x02, 0x87, 0x43, 0x03, 0x80, 0x45, 0x0F, 65535},
};

// Under the plain kit every field, including dacvalue 65535, must come back exactly as given.
TEST_F(PinConfigSettingsTest, PlainKitRoundTripsEveryField) {
    set_hwcfg_kittype(KITTYPE_PLAIN);
    for (const auto& c : plain_configs) {
        apply(c);
        expect_same(get_pinconfig(), c);
    }
}

// On the mini kit, code 2 always reads 0x82; for other codes bit 7 is dropped and bit 6 kept, so
// 0xC5 reads 0x45 and 0x86 reads 0x06.
TEST_F(PinConfigSettingsTest, MiniKitDerivesPullUpAndInvertOfAntselAndPwramp) {
    set_hwcfg_kittype(KITTYPE_MINI);
    const struct {
        int antsel_in, antsel_out, pwramp_in, pwramp_out;
    } cases[] = {
        {0x82, 0x82, 0x82, 0x82}, // left to the MCU: pulled up, never inverted
        {0x42, 0x82, 0x02, 0x82},
        {0xC5, 0x45, 0x86, 0x06}, // no pull-up on the other codes
        {0x04, 0x04, 0x47, 0x47},
    };
    for (const auto& k : cases) {
        // The other fields come from the first plain config and must stay as given, so the whole
        // record is compared.
        pinconfig c = plain_configs[0];
        c.pinfuncantsel = k.antsel_in;
        c.pinfuncpwramp = k.pwramp_in;
        apply(c);
        pinconfig expected = c;
        expected.pinfuncantsel = k.antsel_out;
        expected.pinfuncpwramp = k.pwramp_out;
        expect_same(get_pinconfig(), expected);
    }
}

// The mini kit ignores the pull-up box: code 5 with the box checked still reads 0x05, and code 2
// reads 0x82 whatever the two boxes hold.
TEST_F(PinConfigSettingsTest, MiniKitPinBytesFollowTheirRingAndInvertBox) {
    set_hwcfg_kittype(KITTYPE_MINI);
    struct Pin {
        const char* name;
        int ring, pullup, invert;
        int (*get)();
    };
    const Pin antsel{"ANTSEL", PINCFG_PFANTSELG508, PINCFG_PU_PFANTSEL, PINCFG_PI_PFANTSEL,
                     get_antsel};
    const Pin pwramp{"PWRAMP", PINCFG_PFPWRAMPG508, PINCFG_PU_PFPWRAMP, PINCFG_PI_PFPWRAMP,
                     get_pwramp};
    const struct {
        const Pin& pin;
        int code, pullup, invert, byte;
    } cases[] = {
        {antsel, 2, 0, 0, 0x82}, {antsel, 2, 1, 1, 0x82}, {antsel, 5, 0, 1, 0x45},
        {antsel, 5, 1, 0, 0x05}, {antsel, 6, 1, 1, 0x46}, {pwramp, 2, 0, 1, 0x82},
        {pwramp, 7, 1, 1, 0x47}, {pwramp, 5, 1, 0, 0x05},
    };
    for (const auto& c : cases) {
        set_control(c.pin.ring, c.code);
        set_control(c.pin.pullup, c.pullup);
        set_control(c.pin.invert, c.invert);
        EXPECT_EQ(c.pin.get(), c.byte) << c.pin.name << " " << c.code << c.pullup << c.invert;
    }
}

// On the plain kit the byte is ring | pull-up (0x80) | invert (0x40), so code 4 with both boxes
// gives 0xC4; 0x45 then clears the pull-up box.
TEST_F(PinConfigSettingsTest, PlainKitAntselReadsRingAndBothBoxes) {
    set_hwcfg_kittype(KITTYPE_PLAIN);
    set_control(PINCFG_PFANTSEL, 4);
    set_control(PINCFG_PU_PFANTSEL, 1);
    set_control(PINCFG_PI_PFANTSEL, 1);
    EXPECT_EQ(get_antsel(), 0xC4);
    set_antsel(0x45);
    EXPECT_EQ(control(PINCFG_PFANTSEL), 5);
    EXPECT_EQ(control(PINCFG_PU_PFANTSEL), 0);
    EXPECT_EQ(get_antsel(), 0x45);
}

// The IRQ ring stays at code 3 while bits 7 and 6 go to the pull-up and invert boxes in all four
// combinations.
TEST_F(PinConfigSettingsTest, PullUpAndInvertBitsGoToTheirBoxes) {
    const struct {
        int irq, pullup, invert;
    } cases[] = {{0x83, 1, 0}, {0x43, 0, 1}, {0xC3, 1, 1}, {0x03, 0, 0}};
    for (const auto& c : cases) {
        pinconfig p = plain_configs[0];
        p.pinfuncirq = c.irq;
        apply(p);
        EXPECT_EQ(control(PINCFG_PFIRQ), 3) << c.irq;
        EXPECT_EQ(control(PINCFG_PU_PFIRQ), c.pullup) << c.irq;
        EXPECT_EQ(control(PINCFG_PI_PFIRQ), c.invert) << c.irq;
    }
}

// Values set under one kit stay on that kit's ring after switching; after returning to the plain
// kit, the mini kit's rings still hold 5 and 6.
TEST_F(PinConfigSettingsTest, KitTypeChoosesTheRingAndEachKeepsItsValue) {
    set_hwcfg_kittype(KITTYPE_PLAIN);
    set_antsel(0x01);
    set_pwramp(0x00);
    set_hwcfg_kittype(KITTYPE_MINI);
    set_antsel(0x05);
    set_pwramp(0x06);
    EXPECT_EQ(get_antsel(), 0x05);
    EXPECT_EQ(get_pwramp(), 0x06);
    set_hwcfg_kittype(KITTYPE_PLAIN);
    EXPECT_EQ(get_antsel(), 0x01);
    EXPECT_EQ(get_pwramp(), 0x00);
    EXPECT_EQ(control(PINCFG_PFANTSELG508), 5);
    EXPECT_EQ(control(PINCFG_PFPWRAMPG508), 6);
}

TEST_F(PinConfigSettingsTest, CodeTheRingDoesNotListLeavesItAsItWas) {
    const struct {
        const char* what;
        int kit;
        void (*set)(int);
        int code, ring, before;
    } cases[] = {
        {"G508 ANTSEL", KITTYPE_MINI, set_antsel, 1, PINCFG_PFANTSELG508, 4},
        {"G508 PWRAMP", KITTYPE_MINI, set_pwramp, 1, PINCFG_PFPWRAMPG508, 7},
        {"ANTSEL", KITTYPE_PLAIN, set_antsel, 3, PINCFG_PFANTSEL, 6},
        {"DATA", KITTYPE_PLAIN, set_data, 6, PINCFG_PFDATA, 7},
        {"DAC input", KITTYPE_PLAIN, set_dacinput, 5, PINCFG_DACINPUT, 13},
    };
    for (const auto& c : cases) {
        set_hwcfg_kittype(c.kit);
        // The ring starts on a listed code different from the one written, so a ring left
        // unchanged is visible.
        set_control(c.ring, c.before);
        c.set(c.code);
        EXPECT_EQ(control(c.ring), c.before) << c.what;
    }
}

TEST_F(PinConfigSettingsTest, SysclkSetterMasksTheCodeButSetPinconfigOnlyThePullUp) {
    set_control(PINCFG_PFSYSCLK, 15);
    // set_sysclk reduces 0xA5 to code 5 for the ring and puts bit 7 on the pull-up box.
    set_sysclk(0xA5);
    EXPECT_EQ(control(PINCFG_PFSYSCLK), 5);
    EXPECT_EQ(control(PINCFG_PU_PFSYSCLK), 1);

    // 0xA5 without bit 7 is 0x25, a code the ring does not list.
    set_control(PINCFG_PFSYSCLK, 15);
    pinconfig c = plain_configs[0];
    c.pinfuncsysclk = 0xA5;
    apply(c);
    // The ring keeps its earlier 15 while the pull-up box still takes bit 7.
    EXPECT_EQ(control(PINCFG_PFSYSCLK), 15);
    EXPECT_EQ(control(PINCFG_PU_PFSYSCLK), 1);
}

// Bit 7 goes to pwm, bit 6 to clk2 and the low four bits to the input ring; bits 4 and 5 are not
// kept, so 0x3D reads back 0x0D.
TEST_F(PinConfigSettingsTest, DacConfigurationByte) {
    const struct {
        int in, input, clk2, pwm, out;
    } cases[] = {{0xC7, 7, 1, 1, 0xC7},
                 {0x4E, 14, 1, 0, 0x4E},
                 {0x80, 0, 0, 1, 0x80},
                 {0x3D, 13, 0, 0, 0x0D}};
    for (const auto& c : cases) {
        set_dacconfig(c.in);
        EXPECT_EQ(control(PINCFG_DACINPUT), c.input) << c.in;
        EXPECT_EQ(get_dacclk2(), c.clk2) << c.in;
        EXPECT_EQ(get_dacpwm(), c.pwm) << c.in;
        EXPECT_EQ(get_dacconfig(), c.out) << c.in;
    }
}

TEST_F(PinConfigSettingsTest, ReferenceTypeReachesThePhysicalLayerPanel) {
    panel_hooks.set_ppm_name = [](int r) { hook_calls.emplace_back("set_ppm_name", r); };
    panel_hooks.xtalcap_hide_show = [](int r) { hook_calls.emplace_back("xtalcap", r); };
    // plain_configs[1] has refosc 0, which must reach set_ppm_name and then xtalcap_hide_show,
    // each called once with 0.
    apply(plain_configs[1]);
    const std::vector<std::pair<const char*, int>> expected = {{"set_ppm_name", 0}, {"xtalcap", 0}};
    ASSERT_EQ(hook_calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(hook_calls[i].first, expected[i].first);
        EXPECT_EQ(hook_calls[i].second, expected[i].second);
    }
}

} // namespace
