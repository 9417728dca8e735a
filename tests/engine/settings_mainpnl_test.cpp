/*
 * Tests the accessors of the main panel and the hardware-config panel on freshly loaded panels.
 * Three helpers read a control as a double or an int from MainPnlNum or HwcfgPnlNum, and report
 * the control id if the read fails. Each test sets a value through an accessor and checks both the
 * control and the getter. Kit type changes how the LCD option reads, so the tests that touch it
 * set the kit type first.
 */
#include "engine/settings_mainpnl.h"

#include "support/panel_fixture.h"

#include <gtest/gtest.h>

namespace {

using MainPanelSettingsTest = testsupport::PanelFixture;

double main_double(int control) {
    double v = -1.0;
    EXPECT_EQ(GetCtrlVal(MainPnlNum, control, &v), 0) << control;
    return v;
}

int main_int(int control) {
    int v = -1;
    EXPECT_EQ(GetCtrlVal(MainPnlNum, control, &v), 0) << control;
    return v;
}

int hwcfg_int(int control) {
    int v = -1;
    EXPECT_EQ(GetCtrlVal(HwcfgPnlNum, control, &v), 0) << control;
    return v;
}

// TX peak and RX average are shown as passed in; TX average is multiplied by 1000 (0.5 gives 500)
// and RX peak divided by 1000 (12500 gives 12.5). All four are set before any is read, so a setter
// writing another's control shows up.
TEST_F(MainPanelSettingsTest, CurrentsShowPeakInMilliampsAndAverageInMicroamps) {
    const struct {
        const char* name;
        void (*set)(double);
        int control;
        double in, shown;
    } cases[] = {
        {"TX peak, mA", set_TX_I_mainpnl, MAINPNL_TXI, 50.25, 50.25},
        {"TX average, mA", set_TX_IA_mainpnl, MAINPNL_TXIA, 0.5, 500.0},
        {"RX peak, uA", set_RX_I_mainpnl, MAINPNL_RXI, 12500.0, 12.5},
        {"RX average, uA", set_RX_IA_mainpnl, MAINPNL_RXIA, 850.5, 850.5},
    };
    for (const auto& c : cases)
        c.set(c.in);
    for (const auto& c : cases)
        EXPECT_EQ(main_double(c.control), c.shown) << c.name;
}

TEST_F(MainPanelSettingsTest, AcknowledgeBoxHoldsZeroOrOne) {
    // Any nonzero input, here 5 or -1, is held as 1 in both the box and the getter.
    for (int v : {5, -1, 0, 1}) {
        gui_set_mainpnl_ack(v);
        EXPECT_EQ(main_int(MAINPNL_ACK), v != 0) << v;
        EXPECT_EQ(gui_get_mainpnl_ack(), v != 0) << v;
    }
}

TEST_F(MainPanelSettingsTest, ModeValuesAndExpertLed) {
    gui_set_mainpnl_ack_nr_retx(7);
    gui_set_mainpnl_packetper_mainpnl(0.125);
    set_xpertled(1);
    EXPECT_EQ(main_int(MAINPNL_ACKNRRETX), 7);
    EXPECT_EQ(gui_get_mainpnl_ack_nr_retx(), 7);
    EXPECT_EQ(main_double(MAINPNL_PACKETGAP), 0.125);
    EXPECT_EQ(gui_get_mainpnl_packetper(), 0.125);
    EXPECT_EQ(main_int(MAINPNL_EXPERTLED), 1);
    set_xpertled(0);
    EXPECT_EQ(main_int(MAINPNL_EXPERTLED), 0);
}

TEST_F(MainPanelSettingsTest, FirmwareOptionsEachReachTheirOwnBox) {
    const struct {
        const char* name;
        int control;
        int (*get)();
        void (*set)(int);
    } boxes[] = {
        {"lcd", HWCFG_USELCD, get_hwcfg_use_lcd, set_hwcfg_use_lcd},
        {"com0", HWCFG_USECOM0, get_hwcfg_use_com0, set_hwcfg_use_com0},
        {"dbglink", HWCFG_USEDBGLINK, get_hwcfg_use_dbglink, set_hwcfg_use_dbglink},
        {"dbgmsg", HWCFG_DBGMSG, get_hwcfg_dbgmsg, set_hwcfg_dbgmsg},
        {"mcusleep", HWCFG_MCUSLEEP, get_hwcfg_mcusleep, set_hwcfg_mcusleep},
    };
    // Kit type 0 is set first because, as the next test shows, kit type 1 makes the LCD getter
    // read 0 and clear its box.
    set_hwcfg_kittype(0);
    // Each pass turns exactly one option on and the rest off, then expects 1 only from that
    // option's box and getter.
    for (const auto& only : boxes) {
        SCOPED_TRACE(only.name);
        for (const auto& b : boxes)
            b.set(&b == &only);
        for (const auto& b : boxes) {
            EXPECT_EQ(hwcfg_int(b.control), &b == &only) << b.name;
            EXPECT_EQ(b.get(), &b == &only) << b.name;
        }
    }
}

// With kit type 1 the LCD getter returns 0 even though the box holds 1, and the read also clears
// the box; with kit type 0 both stay 1.
TEST_F(MainPanelSettingsTest, MiniKitReadsTheLcdAsOffAndClearsTheBox) {
    const struct {
        int kittype;
        int read, box_after;
    } cases[] = {{0, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kittype);
        set_hwcfg_kittype(c.kittype);
        set_hwcfg_use_lcd(1); // as a state file may restore it
        EXPECT_EQ(hwcfg_int(HWCFG_USELCD), 1);
        EXPECT_EQ(get_hwcfg_use_lcd(), c.read);
        EXPECT_EQ(hwcfg_int(HWCFG_USELCD), c.box_after);
    }
}

TEST_F(MainPanelSettingsTest, CompilerRing) {
    set_hwcfg_compiler(1);
    EXPECT_EQ(get_hwcfg_compiler(), 1);
    set_hwcfg_compiler(2); // not listed: the ring stays on IAR
    EXPECT_EQ(get_hwcfg_compiler(), 1);
    set_hwcfg_compiler(0);
    EXPECT_EQ(get_hwcfg_compiler(), 0);

    set_hwcfg_compiler(1);
    // Deleting every item leaves the ring empty, and the getter then falls back to 0.
    ASSERT_EQ(DeleteListItem(HwcfgPnlNum, HWCFG_COMPILER, 0, -1), 0);
    EXPECT_EQ(get_hwcfg_compiler(), 0); // no compiler found: SDCC
}

// Kit types 0 and 1 read back from both the getter and the control, and both predicates are true
// only for 1; the second 0 checks that switching back clears them.
TEST_F(MainPanelSettingsTest, KitPredicates) {
    const struct { int kittype, mini; } cases[] = {{0, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        set_hwcfg_kittype(c.kittype);
        EXPECT_EQ(get_hwcfg_kittype(), c.kittype);
        EXPECT_EQ(hwcfg_int(HWCFG_KITTYPE), c.kittype);
        EXPECT_EQ(hwcfg_is_minikit(), c.mini) << c.kittype;
        EXPECT_EQ(hwcfg_is_g508(), c.mini) << c.kittype;
    }
    set_hwcfg_kittype(5); // not listed
    // The unlisted 5, set after kit type 0, reads back as 0.
    EXPECT_EQ(get_hwcfg_kittype(), 0);
}

} // namespace
