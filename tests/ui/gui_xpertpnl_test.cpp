// Expert settings panel: the override table, its colours, the main panel's LED and the run
// state, driven through the headless front-end on the template project.
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "output/fileio.h"
#include "platform/sys/program_dir.h"
#include "support/tool_fixture.h"
#include "ui/gui_xpertpnl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

class Xpert : public testsupport::ToolFixture {
  protected:
    // The project is read and its registers computed before init_xpert_table runs, so column 3 of
    // each row holds the computed value. Calculated is set last; tests that need to see an edit
    // move the run state set Saved first.
    void SetUp() override {
        ToolFixture::SetUp();
        register_gui_xpertpnl_callbacks();
        start();
        // A nonzero result is fatal here, and gtest then skips the test body.
        ASSERT_EQ(read_xml(sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME), 0);
        // As "Calculate Registers" leaves the tool.
        set_rxtx_registers();
        init_xpert_table();
        set_wlstate(WlState::Calculated);
        DisplayPanel(ExpertPnlNum);
    }

    // Gives the 1-based table row of an index from its position in xpertregs, a list ended by a
    // zero entry, e.g. row 1 for the first entry. The search stops before the terminator, so an
    // index not listed, and 0 itself, give 0.
    static int row_of(int index) {
        const int* end = xpertregs;
        while (*end)
            ++end;
        const int* at = std::find(xpertregs, end, index);
        return at == end ? 0 : static_cast<int>(at - xpertregs) + 1;
    }
    // MakePoint takes the column first. A failed read fails the expectation and returns the -1 set
    // before it.
    static int cell_int(int row, int column) {
        int v = -1;
        EXPECT_EQ(GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(column, row), &v), 0);
        return v;
    }
    static std::string cell_text(int row, int column) {
        std::string v;
        EXPECT_EQ(GetTableCellVal(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(column, row), &v), 0);
        return v;
    }
    // Column 4 holds the custom value: green for an override equal to the computed value, yellow
    // for a different one, white without override. No return code is checked, so a failed read
    // gives -1.
    static int custom_color(int row) {
        int c = -1;
        GetTableCellAttribute(ExpertPnlNum, EXPERT_XPERTTABLE, MakePoint(4, row), ATTR_TEXT_BGCOLOR,
                              &c);
        return c;
    }
    static int led() {
        int v = -1;
        GetCtrlVal(MainPnlNum, MAINPNL_EXPERTLED, &v);
        return v;
    }
    // Commits through the headless front-end as a typed entry would, so the panel's own callback
    // checks and applies the value.
    void override_row(int row, int value) {
        fe_.commit_table_cell(ExpertPnlNum, EXPERT_XPERTTABLE, row, 4, value);
    }
};

// 178 rows and 178 nonzero entries before the terminator, so the table shows exactly the xpertregs
// list and row_of reaches each entry.
TEST_F(Xpert, TableShowsEveryListedRegister) {
    int rows = 0;
    GetNumTableRows(ExpertPnlNum, EXPERT_XPERTTABLE, &rows);
    EXPECT_EQ(rows, 178);
    EXPECT_EQ(std::count(xpertregs, xpertregs + 178, 0), 0);
    EXPECT_EQ(xpertregs[178], 0);

    struct Case {
        int index;
        const char* address;
        const char* suffix;
    };
    // In these cases a leading 1 or 2 digit marks a TX or RX entry showing the low twelve bits as
    // its address, e.g. 0x1F18 as 0xF18, while the 0x3 entries show addresses of their own, two of
    // them 0x227.
    const Case cases[] = {
        {0x0010, "0x010", ""}, {0x1110, "0x110", "_(TX)"}, {0x2113, "0x113", "_(RX)"},
        {0x3000, "0x227", ""}, {0x3003, "0x227", ""},      {0x3006, "0x22C", ""},
        {0x3002, "0x231", ""}, {0x1F18, "0xF18", "_(TX)"}, {0x2184, "0x184", "_(RX)"},
    };
    for (const Case& c : cases) {
        const int r = row_of(c.index);
        ASSERT_GT(r, 0) << std::hex << c.index;
        const qm7310_reg& e = qm7310_regs[c.index];
        // The name is a fixed-size array that need not end in a zero, so strnlen bounds the copy
        // to its size.
        const std::string name(e.name, strnlen(e.name, sizeof e.name));
        EXPECT_FALSE(name.empty()) << std::hex << c.index;
        EXPECT_EQ(cell_text(r, 1), name + c.suffix) << std::hex << c.index;
        EXPECT_EQ(cell_text(r, 2), c.address) << std::hex << c.index;
        EXPECT_EQ(cell_int(r, 3), e.value) << std::hex << c.index;
        EXPECT_EQ(cell_int(r, 4), e.xpertvalue) << std::hex << c.index;
    }
    // Only the extra entries stand for 0x227, 0x229, 0x22C and 0x231.
    for (int plain : {0x227, 0x229, 0x22C, 0x231})
        EXPECT_EQ(row_of(plain), 0) << std::hex << plain;
    EXPECT_EQ(led(), 0);
}

TEST_F(Xpert, CommittedCustomValueBecomesTheOverride) {
    const int r = row_of(0x0100);
    const int computed = qm7310_regs[0x0100].value;
    struct Case {
        int typed;
        int color;
    };
    // The computed value itself is still an override, shown green; adding one within the byte
    // gives a different value, shown yellow, e.g. 0xFF becomes 0x00.
    const Case cases[] = {
        {computed, VAL_GREEN},
        {(computed + 1) & 0xFF, VAL_YELLOW},
    };
    for (const Case& c : cases) {
        set_wlstate(WlState::Saved);
        override_row(r, c.typed);
        EXPECT_EQ(qm7310_regs[0x0100].xpertvalue, c.typed) << c.typed;
        EXPECT_EQ(qm7310_regs[0x0100].usexpertvalue, 1) << c.typed;
        EXPECT_EQ(cell_int(r, 4), c.typed) << c.typed;
        EXPECT_EQ(custom_color(r), c.color) << c.typed;
        EXPECT_EQ(led(), 1) << c.typed;
        EXPECT_EQ(wlstate, WlState::Calculated) << c.typed;
        EXPECT_EQ(xprtpnl_get_regval(0x0100), c.typed) << c.typed;
    }
}

// The cell falls back to the stored custom value, and the override flag, run state and LED stay as
// they were.
TEST_F(Xpert, TextInTheCustomCellChangesNothing) {
    const int r = row_of(0x0100);
    const int expert = qm7310_regs[0x0100].xpertvalue;
    set_wlstate(WlState::Saved);
    fe_.commit_table_cell(ExpertPnlNum, EXPERT_XPERTTABLE, r, 4, std::string("abc"));
    EXPECT_EQ(cell_int(r, 4), expert);
    EXPECT_EQ(qm7310_regs[0x0100].usexpertvalue, 0);
    EXPECT_EQ(wlstate, WlState::Saved);
    EXPECT_EQ(led(), 0);
}

// A register holds a byte; the firmware's int8_t constant holds the RSSI reference plus 64, so
// 64 to 127 would wrap, the negative references 128 to 255 and 0 to 63 keep their value. A
// value beyond is refused with the number as typed, never its low byte, and the row stays as
// it was: overridden or not, the cell shows what the register gets.
TEST_F(Xpert, ValueBeyondWhatTheRowHoldsIsRefused) {
    const std::string byte = " is beyond what a register holds: 0 to 255 (0x00 to 0xFF).";
    const std::string rssi = " is beyond what the firmware's constant holds: 0 to 63 and 128 to "
                             "255 (0x00 to 0x3F, 0x80 to 0xFF).";
    const int computed = qm7310_regs[0x0100].value;
    struct Case {
        int index;
        int typed;
        std::string refused; // the message before its last line; "": taken
    };
    // Low bytes never rescue a value: 448 is 0x1C0, whose low byte 0xC0 lies in the accepted 128
    // to 255 band, and it is still refused.
    const Case cases[] = {
        {0x0100, 0, ""},
        {0x0100, 255, ""},
        {0x0100, 256, "The custom value 256 (0x100)" + byte},
        {0x0100, 300, "The custom value 300 (0x12C)" + byte},
        {0x0100, -1, "The custom value -1 (-0x01)" + byte},
        {0x0100, INT_MAX, "The custom value 2147483647 (0x7FFFFFFF)" + byte},
        {0x0100, INT_MIN, "The custom value -2147483648 (-0x80000000)" + byte},
        {0x3006, 0x00, ""},
        {0x3006, 0x3F, ""},
        {0x3006, 64, "The RSSI reference 64 (0x40)" + rssi},
        {0x3006, 127, "The RSSI reference 127 (0x7F)" + rssi},
        {0x3006, 128, ""},
        {0x3006, 255, ""},
        {0x3006, 256, "The RSSI reference 256 (0x100)" + rssi},
        {0x3006, 320, "The RSSI reference 320 (0x140)" + rssi},
        {0x3006, 448, "The RSSI reference 448 (0x1C0)" + rssi},
        {0x3006, -64, "The RSSI reference -64 (-0x40)" + rssi},
    };
    // Each case runs on a clean row and on one already overridden, so a refusal is seen to keep an
    // existing override as well as to add none.
    for (const bool overridden : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.typed) + (overridden ? ", overridden" : ""));
            const int r = row_of(c.index);
            const qm7310_reg& e = qm7310_regs[c.index];
            // Clears what the previous case took, which the LED check on a clean row relies on.
            forget_expert_settings();
            // A prior override that differs from the computed value and is itself accepted: 0xF0
            // lies in the 128 to 255 band, and flipping bit 0 of a byte stays a byte.
            if (overridden) override_row(r, c.index == 0x3006 ? 0xF0 : computed ^ 0x01);
            const qm7310_reg before = e;
            const int color = custom_color(r);
            set_wlstate(WlState::Saved);
            // The dialog is scripted before the commit that raises it, and check_script_done then
            // checks the script.
            if (!c.refused.empty())
                fe_.expect_message("Error", c.refused + "\nThe custom value has not been taken.");
            override_row(r, c.typed);
            fe_.check_script_done();
            if (c.refused.empty()) {
                EXPECT_EQ(e.xpertvalue, c.typed);
                EXPECT_EQ(e.usexpertvalue, 1);
                EXPECT_EQ(wlstate, WlState::Calculated);
            } else {
                EXPECT_EQ(e.xpertvalue, before.xpertvalue);
                EXPECT_EQ(e.usexpertvalue, before.usexpertvalue);
                EXPECT_EQ(custom_color(r), color);
                EXPECT_EQ(led(), overridden ? 1 : 0);
                EXPECT_EQ(wlstate, WlState::Saved);
            }
            EXPECT_EQ(cell_int(r, 4), e.xpertvalue);
        }
    }
}

// XOR with 0x5A gives a different byte, hence yellow; the check expects recomputing to give the
// same computed value and to leave the custom one untouched.
TEST_F(Xpert, OverridesSurviveRecalculationAndRebuild) {
    const int r = row_of(0x2110);
    override_row(r, qm7310_regs[0x2110].value ^ 0x5A);
    set_rxtx_registers();
    init_xpert_table();
    EXPECT_EQ(qm7310_regs[0x2110].usexpertvalue, 1);
    EXPECT_EQ(cell_int(r, 4), qm7310_regs[0x2110].value ^ 0x5A);
    EXPECT_EQ(custom_color(r), VAL_YELLOW);
    EXPECT_EQ(custom_color(row_of(0x2111)), VAL_WHITE); // a row never overridden
    EXPECT_EQ(led(), 1);
}

// The second row is overridden with its own computed value, which still counts as an override and
// keeps the LED lit.
TEST_F(Xpert, DoubleClickLeftOfTheCustomValueRemovesTheOverride) {
    const int r = row_of(0x0150);
    const int other = row_of(0x0F10);
    const int computed = qm7310_regs[0x0150].value;
    for (int column : {1, 2, 3}) {
        for (bool second_override : {false, true}) {
            forget_expert_settings();
            override_row(r, computed ^ 0x01);
            if (second_override) override_row(other, qm7310_regs[0x0F10].value);
            set_wlstate(WlState::Saved);
            fe_.double_click_table_cell(ExpertPnlNum, EXPERT_XPERTTABLE, r, column);
            EXPECT_EQ(qm7310_regs[0x0150].usexpertvalue, 0) << column;
            EXPECT_EQ(qm7310_regs[0x0150].xpertvalue, computed) << column;
            EXPECT_EQ(cell_int(r, 4), computed) << column;
            EXPECT_EQ(custom_color(r), VAL_WHITE) << column;
            EXPECT_EQ(led(), second_override ? 1 : 0) << column;
            EXPECT_EQ(wlstate, WlState::Calculated) << column;
        }
    }
}

// With no value change the run state stays Saved, while the flag and the LED still end up clear.
TEST_F(Xpert, DoubleClickThatChangesNoValueKeepsTheRunState) {
    const int r = row_of(0x0150);
    const int computed = qm7310_regs[0x0150].value;
    // A row without override, and one overridden with its own computed value.
    for (bool overridden : {false, true}) {
        forget_expert_settings();
        if (overridden) override_row(r, computed);
        set_wlstate(WlState::Saved);
        fe_.double_click_table_cell(ExpertPnlNum, EXPERT_XPERTTABLE, r, 1);
        EXPECT_EQ(wlstate, WlState::Saved) << overridden;
        EXPECT_EQ(qm7310_regs[0x0150].usexpertvalue, 0) << overridden;
        EXPECT_EQ(led(), 0) << overridden;
    }
}

TEST_F(Xpert, DoubleClickOnTheCustomValueDoesNothing) {
    const int r = row_of(0x0150);
    const int custom = qm7310_regs[0x0150].value ^ 0x01;
    override_row(r, custom);
    set_wlstate(WlState::Saved);
    // Column 4 ignores the double click that columns 1 to 3 act on.
    fe_.double_click_table_cell(ExpertPnlNum, EXPERT_XPERTTABLE, r, 4);
    EXPECT_EQ(qm7310_regs[0x0150].usexpertvalue, 1);
    EXPECT_EQ(qm7310_regs[0x0150].xpertvalue, custom);
    EXPECT_EQ(custom_color(r), VAL_YELLOW);
    EXPECT_EQ(wlstate, WlState::Saved);
}

// From either state reset ends in Calculated. Each round sets two overrides, one flipping every
// bit of the computed byte and one equal to it, so the LED is on before the click.
TEST_F(Xpert, ResetChangesClearsEveryOverride) {
    struct Case {
        WlState state_before;
        WlState state_after;
    };
    for (const Case c : {Case{WlState::Calculated, WlState::Calculated},
                         Case{WlState::Saved, WlState::Calculated}}) {
        override_row(row_of(0x0010), qm7310_regs[0x0010].value ^ 0xFF);
        override_row(row_of(0x3006), qm7310_regs[0x3006].value);
        ASSERT_EQ(led(), 1);
        set_wlstate(c.state_before);
        fe_.click(ExpertPnlNum, EXPERT_RESETEXPERT);
        EXPECT_EQ(wlstate, c.state_after) << c.state_before;
        EXPECT_EQ(xpertsettings_active(), 0) << c.state_before;
        EXPECT_EQ(led(), 0) << c.state_before;
        for (int index : {0x0010, 0x3006}) {
            EXPECT_EQ(qm7310_regs[index].xpertvalue, qm7310_regs[index].value);
            EXPECT_EQ(cell_int(row_of(index), 4), qm7310_regs[index].value);
            EXPECT_EQ(custom_color(row_of(index)), VAL_WHITE);
        }
    }
}

// Setting the flag directly skips the panel, so the LED follows only after update_expertled
// recounts the listed entries' flags; 0x0228 is a listed entry.
TEST_F(Xpert, LedFollowsAnOverrideSetOutsideThePanel) {
    qm7310_regs[0x0228].usexpertvalue = 1;
    update_expertled();
    EXPECT_EQ(led(), 1);
    // An entry not in the list does not count.
    qm7310_regs[0x0228].usexpertvalue = 0;
    qm7310_regs[0x0227].usexpertvalue = 1;
    update_expertled();
    EXPECT_EQ(led(), 0);
}

} // namespace
