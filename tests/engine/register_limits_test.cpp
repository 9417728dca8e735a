#include "engine/register_limits.h"

#include "engine/qm7310_plain.h"
#include "support/start_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

class RegisterLimits : public ::testing::Test {
  protected:
    void TearDown() override { testsupport::reset_to_start(); }
};

// The reference plus 64 in an int8_t: the signed bytes -128 to 63.
TEST_F(RegisterLimits, RssiReferenceRangeIsWhatTheConstantHolds) {
    struct Case {
        uint8_t value;
        bool in_range;
    };
    for (const Case c : {Case{0x00, true}, Case{0x3F, true}, Case{0x40, false}, Case{0x7F, false},
                         Case{0x80, true}, Case{0xFF, true}})
        EXPECT_EQ(rssireference_in_range(c.value), c.in_range) << int{c.value};
}

TEST_F(RegisterLimits, ReadRssiReferenceOverrideIsHeldToTheRange) {
    struct Case {
        uint8_t use, xpert;
        uint8_t held;
        std::optional<std::string> warning;
    };
    const auto warning = [](const char* byte) {
        return std::string("The RSSI reference ") + byte +
               " is beyond what the firmware's constant holds (0x80 to 0xFF and 0x00 to "
               "0x3F).\nIt has been limited to 0x3F.";
    };
    const Case cases[] = {
        {1, 0x3F, 0x3F, std::nullopt},
        {1, 0x40, 0x3F, warning("0x40")},
        {1, 0x7F, 0x3F, warning("0x7F")},
        {2, 0x55, 0x3F, warning("0x55")}, // any flag but 0 is an override
        {1, 0x80, 0x80, std::nullopt},
        {1, 0xFF, 0xFF, std::nullopt},
        {0, 0x40, 0x40, std::nullopt}, // no override: the computed value counts
    };
    for (const Case& c : cases) {
        qm7310_reg& e = qm7310_regs[0x3006];
        e = qm7310_reg{"QM7310_RSSIREFERENCE", 0x11, 0xFA, c.xpert, 0x0F, c.use};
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
