// Kit configuration panel: kit type, the exclusive LCD and UART0 outputs and the compiler
// ring, driven through the headless front-end.
#include "ui/gui_hwconfigpnl.h"

#include "engine/settings_mainpnl.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "support/tool_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KitPanel : public testsupport::ToolFixture {
  protected:
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_hwconfigpnl_callbacks();
        state.compiler = 0;
        start();
        set_wlstate(WlState::Saved);
        DisplayPanel(HwcfgPnlNum);
    }

    static int box(int control) {
        int v = -1;
        GetCtrlVal(HwcfgPnlNum, control, &v);
        return v;
    }
    static std::vector<std::string> compiler_items() {
        std::vector<std::string> items;
        for (int i = 0; i < ring_count(HwcfgPnlNum, HWCFG_COMPILER); ++i) {
            std::string label;
            GetLabelFromIndex(HwcfgPnlNum, HWCFG_COMPILER, i, &label);
            items.push_back(label);
        }
        return items;
    }
};

TEST_F(KitPanel, MiniKitHasNoLcdAndItsOwnPinFunctions) {
    // The mini kit's pins left to the microcontroller.
    set_hwcfg_kittype(1);
    set_pwramp(2);
    set_antsel(2);
    set_hwcfg_kittype(0);

    // The commit goes through the front end, so the panel callback runs. It clears and dims the
    // LCD box, leaves 7 in the low four bits of pwramp and 4 in the low three bits of antsel, and
    // marks the project Modified.
    fe_.commit_value(HwcfgPnlNum, HWCFG_KITTYPE, 1);
    EXPECT_EQ(box(HWCFG_USELCD), 0);
    EXPECT_EQ(dimmed(HwcfgPnlNum, HWCFG_USELCD), 1);
    EXPECT_EQ(get_pwramp() & 15, 7);
    EXPECT_EQ(get_antsel() & 7, 4);
    EXPECT_EQ(wlstate, WlState::Modified);

    // UART0 is switched on while the mini kit is set. Going back to kit 0 must turn the LCD on
    // again and clear UART0, so the two outputs never end up both on.
    fe_.click(HwcfgPnlNum, HWCFG_USECOM0);
    fe_.commit_value(HwcfgPnlNum, HWCFG_KITTYPE, 0);
    EXPECT_EQ(box(HWCFG_USELCD), 1);
    EXPECT_EQ(box(HWCFG_USECOM0), 0);
    EXPECT_EQ(dimmed(HwcfgPnlNum, HWCFG_USELCD), 0);
}

// Each row sets both boxes through the setters, clicks one of them and reads both back. The last
// two rows start with both on, which only the setters can produce; they show that clicking one box
// off leaves the other as it was.
TEST_F(KitPanel, LcdAndUartAreNeverBothOn) {
    struct Case {
        int lcd, com0; // before
        int click;
        int lcd_after, com0_after;
    };
    const Case cases[] = {
        {1, 0, HWCFG_USECOM0, 0, 1}, // UART0 on clears LCD
        {0, 1, HWCFG_USECOM0, 0, 0}, // UART0 off leaves LCD off
        {0, 1, HWCFG_USELCD, 1, 0},  // LCD on clears UART0
        {1, 0, HWCFG_USELCD, 0, 0},  // LCD off leaves UART0 off
        {1, 1, HWCFG_USECOM0, 1, 0}, // UART0 off leaves LCD on
        {1, 1, HWCFG_USELCD, 0, 1},  // LCD off leaves UART0 on
    };
    for (const Case& c : cases) {
        set_hwcfg_use_lcd(c.lcd);
        set_hwcfg_use_com0(c.com0);
        // Saved is set again in each pass, so the Modified check is caused by this row's click and
        // not by an earlier one.
        set_wlstate(WlState::Saved);
        fe_.click(HwcfgPnlNum, c.click);
        // The failure message prints the clicked control and then the before digits; for example
        // "… 10" means LCD on and UART0 off.
        EXPECT_EQ(box(HWCFG_USELCD), c.lcd_after) << c.click << " " << c.lcd << c.com0;
        EXPECT_EQ(box(HWCFG_USECOM0), c.com0_after) << c.click << " " << c.lcd << c.com0;
        EXPECT_EQ(wlstate, WlState::Modified);
    }
}

TEST_F(KitPanel, FirmwareOptionsStayAsClicked) {
    // None of these three boxes is exclusive with another. A click only negates its own value and
    // marks the project Modified.
    for (int c : {HWCFG_USEDBGLINK, HWCFG_DBGMSG, HWCFG_MCUSLEEP}) {
        const int before = box(c);
        set_wlstate(WlState::Saved);
        fe_.click(HwcfgPnlNum, c);
        EXPECT_EQ(box(c), !before) << c;
        EXPECT_EQ(wlstate, WlState::Modified) << c;
    }
}

class KitCompilers : public KitPanel {
  protected:
    void SetUp() override {
        KitPanel::SetUp();
        path_.set(dir_.path().string()); // no sdcc on the search path
    }
    // The compilers the registry stand-in reports, then a refresh by an edit.
    void find(const std::string& machine_ini) {
        dir_.put("machine.ini", machine_ini);
        fe_.click(HwcfgPnlNum, HWCFG_DBGMSG);
    }
    testsupport::ScopedEnv path_{"PATH"};
};

// machine.ini sections; joining the two strings makes both compilers found.
const char sdcc_key[] = "[Software\\SDCC]\n@=/usr\n";
const char iar_key[] = "[Software\\IAR Systems\\IAR Embedded Workbench for 8051\\9.0]\n";

// Rows run in order on one panel, so each find replaces the previous ring. The ring is shown and
// undimmed only in the rows containing the IAR section; with SDCC alone or nothing found it is
// hidden and dimmed.
TEST_F(KitCompilers, RingListsTheCompilersFoundAndShowsOnlyAChoice) {
    struct Case {
        std::string registry;
        std::vector<std::string> items;
        int shown;
    };
    const Case cases[] = {
        {"", {}, 0},
        {sdcc_key, {"SDCC"}, 0},
        {iar_key, {"IAR"}, 1},
        {std::string(sdcc_key) + iar_key, {"SDCC", "IAR"}, 1},
    };
    for (const Case& c : cases) {
        find(c.registry);
        EXPECT_EQ(compiler_items(), c.items) << c.registry;
        EXPECT_EQ(visible(HwcfgPnlNum, HWCFG_COMPILER), c.shown) << c.registry;
        EXPECT_EQ(dimmed(HwcfgPnlNum, HWCFG_COMPILER), !c.shown) << c.registry;
    }
}

TEST_F(KitCompilers, NoCompilerReadsAsSdcc) {
    // A stored compiler of 1 with no compiler found reads back as index 0.
    state.compiler = 1;
    find("");
    EXPECT_EQ(get_hwcfg_compiler(), 0);
}

TEST_F(KitCompilers, ChosenCompilerIsStoredAndShownAgain) {
    find(std::string(sdcc_key) + iar_key);
    // With both compilers found, index 1 is IAR. Committing it stores 1, and the DBGMSG refresh
    // below must rebuild the ring without losing that choice.
    fe_.commit_value(HwcfgPnlNum, HWCFG_COMPILER, 1);
    EXPECT_EQ(state_get_compiler(), 1);
    // Every refresh rebuilds the ring; the choice survives it.
    fe_.click(HwcfgPnlNum, HWCFG_DBGMSG);
    EXPECT_EQ(get_hwcfg_compiler(), 1);
    fe_.commit_value(HwcfgPnlNum, HWCFG_COMPILER, 0);
    EXPECT_EQ(state_get_compiler(), 0);
}

} // namespace
