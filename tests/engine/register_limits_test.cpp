/*
 * Checks the range rules for expert values. expert_value_in_range accepts any byte for ordinary
 * entries, but for the RSSI reference entry 0x3006 it accepts only values that fit the firmware's
 * signed constant. hold_read_rssireference clamps an out-of-range override of that entry to 63 and
 * returns the warning text. The fixture restores the start state after each test, because the
 * second test rebuilds entry 0x3006 of the global table.
 */
#include "engine/register_limits.h"

#include "engine/qm7310_plain.h"
#include "support/start_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <optional>
#include <string>

namespace {

class RegisterLimits : public ::testing::Test {
  protected:
    // reset_to_start puts the shared globals back, so the rebuilt entry 0x3006 does not reach
    // later tests.
    void TearDown() override { testsupport::reset_to_start(); }
};

// A byte, and for the RSSI reference the reference plus 64 in an int8_t: the signed bytes -128
// to 63.
TEST_F(RegisterLimits, ExpertValueRangeIsWhatTheRegisterAndTheConstantHold) {
    struct Case {
        int index;
        int value;
        bool in_range;
    };
    // Worked: 0x3F plus 64 is 127 and fits, 0x40 plus 64 is 128 and does not, 0xFF plus 64 wraps
    // to 63 and fits. Index 0x3005 is an ordinary byte, so its 0x40 passes.
    const Case cases[] = {
        {0x0100, 0, true},      {0x0100, 255, true},  {0x0100, 256, false}, {0x0100, -1, false},
        {0x3005, 0x40, true},   {0x3006, 0x00, true}, {0x3006, 0x3F, true}, {0x3006, 0x40, false},
        {0x3006, 0x7F, false},  {0x3006, 0x80, true}, {0x3006, 0xFF, true}, {0x3006, 0x100, false},
        {0x3006, 0x140, false}, {0x3006, -1, false},
    };
    // The message gives the index in hex and the value in decimal, so a failure names its case.
    for (const Case c : cases)
        EXPECT_EQ(expert_value_in_range(c.index, c.value), c.in_range)
            << std::hex << c.index << " " << std::dec << c.value;
}

TEST_F(RegisterLimits, ReadRssiReferenceOverrideIsHeldToTheRange) {
    struct Case {
        uint8_t use, xpert;
        uint8_t held;
        std::optional<std::string> warning;
    };
    const auto warning = [](const char* value) {
        return std::string("The RSSI reference ") + value +
               " is beyond what the firmware's constant holds: 0 to 63 and 128 to 255 (0x00 to "
               "0x3F, 0x80 to 0xFF).\nIt has been limited to 63 (0x3F).";
    };
    // Only 0x40 to 0x7F lie outside the range; each is cut to 0x3F, and the warning spells it in
    // decimal and hex.
    const Case cases[] = {
        {1, 0x3F, 0x3F, std::nullopt},
        {1, 0x40, 0x3F, warning("64 (0x40)")},
        {1, 0x7F, 0x3F, warning("127 (0x7F)")},
        {2, 0x55, 0x3F, warning("85 (0x55)")}, // any flag but 0 is an override
        {1, 0x80, 0x80, std::nullopt},
        {1, 0xFF, 0xFF, std::nullopt},
        {0, 0x40, 0x40, std::nullopt}, // no override: the computed value counts
    };
    for (const Case& c : cases) {
        qm7310_reg& e = qm7310_regs[0x3006];
        // The entry is rebuilt in each round with value 0xFA and mask 0x0F, so the checks below
        // show that the hold changes xpertvalue alone.
        e = qm7310_reg{"QM7310_RSSIREFERENCE", 0x11, 0xFA, c.xpert, 0x0F, c.use};
        // value_or("") turns each case without a warning into an empty expected text.
        EXPECT_EQ(hold_read_rssireference().text(), c.warning.value_or("")) << int{c.xpert};
        EXPECT_EQ(e.xpertvalue, c.held) << int{c.xpert};
        EXPECT_EQ(e.usexpertvalue, c.use) << int{c.xpert};
        EXPECT_EQ(e.value, 0xFA) << int{c.xpert};
        EXPECT_EQ(e.mask, 0x0F) << int{c.xpert};
        // The held value is in range: a second call finds nothing.
        EXPECT_TRUE(hold_read_rssireference().empty()) << int{c.xpert};
    }
}

} // namespace
