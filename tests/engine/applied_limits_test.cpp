#include "engine/applied_limits.h"

#include <gtest/gtest.h>

namespace {

// A later limit of a setting replaces the earlier one in its place; the setting counts as held
// when either limit held it, so that a notice after a change in one action keeps the change.
TEST(AppliedLimits, ALaterLimitOfASettingReplacesTheEarlierAndKeepsItsHold) {
    const struct {
        bool first_held, later_held, held;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        AppliedLimits limits;
        limits.add({"The packet period", "first", c.first_held});
        limits.add({"The wake-up preamble", "other", false});
        limits.add({"The packet period", "later", c.later_held});
        EXPECT_EQ(limits.text(), "later\n\nother");
        EXPECT_EQ(limits.held(), c.held) << c.first_held << " " << c.later_held;
    }
    EXPECT_FALSE(AppliedLimits{}.held());
}

} // namespace
