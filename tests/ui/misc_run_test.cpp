#include "engine/misc.h"

#include "platform/sys/process.h"
#include "platform/ui/headless_frontend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RunCase {
    const char* label;
    sys::Command cmd;
    int expected; // -1: any nonzero result
};

const RunCase kRunCases[] = {
    {"ExitsWithZero", {"/bin/sh", {"-c", "exit 0"}, {}}, 0},
    {"ExitsWithThree", {"/bin/sh", {"-c", "exit 3"}, {}}, 3},
    {"KilledBySignal", {"/bin/sh", {"-c", "kill -9 $$"}, {}}, -1},
    {"ProgramMissing", {"/nonexistent/qmprog", {"--flashprog=x.hex"}, {}}, -1},
};

TEST(MyrunTest, ReturnsTheExitCodeAndNonzeroForEveryFailure) {
    ui::HeadlessFrontEnd fe;
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.label);
        const int r = myrun(c.cmd, c.label);
        if (c.expected >= 0)
            EXPECT_EQ(r, c.expected);
        else
            EXPECT_NE(r, 0);
    }
    // A child that did not start shows no busy notice; the others open and close one.
    ASSERT_EQ(fe.waits().size(), 3u);
    for (const ui::WaitRecord& w : fe.waits())
        EXPECT_TRUE(w.ended) << w.text;
    EXPECT_EQ(fe.waits()[1].text, "ExitsWithThree");
}

} // namespace
