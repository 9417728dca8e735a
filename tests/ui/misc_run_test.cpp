/*
 * Runs myrun on four shell and program cases and checks the exit code it returns and its error
 * text, empty whenever the child exits, even with 3, and naming the signal or the failed start
 * otherwise, along with the wait notices it leaves on the headless front-end.
 */
#include "engine/misc.h"

#include "platform/sys/process.h"
#include "platform/ui/headless_frontend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

struct RunCase {
    const char* label;
    sys::Command cmd;
    int expected;      // -1: any nonzero result
    std::string error; // why it failed
};

const RunCase kRunCases[] = {
    {"ExitsWithZero", {"/bin/sh", {"-c", "exit 0"}, {}}, 0, ""},
    {"ExitsWithThree", {"/bin/sh", {"-c", "exit 3"}, {}}, 3, ""},
    {"KilledBySignal", {"/bin/sh", {"-c", "kill -9 $$"}, {}}, -1, "/bin/sh ended by signal 9"},
    {"ProgramMissing",
     {"/nonexistent/qmprog", {"--flashprog=x.hex"}, {}},
     -1,
     "Cannot start /nonexistent/qmprog: " + std::generic_category().message(ENOENT)},
};

TEST(MyrunTest, ReturnsTheExitCodeAndNonzeroAndTheReasonForEveryFailure) {
    ui::HeadlessFrontEnd fe;
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.label);
        const sys::RunResult r = myrun(c.cmd, c.label);
        if (c.expected >= 0)
            EXPECT_EQ(r.exit_code, c.expected);
        else
            EXPECT_NE(r.exit_code, 0);
        EXPECT_EQ(r.error, c.error);
    }
    // A child that did not start shows no busy notice; the others open and close one.
    ASSERT_EQ(fe.waits().size(), 3u);
    for (const ui::WaitRecord& w : fe.waits())
        EXPECT_TRUE(w.ended) << w.text;
    // Waits are recorded in start order, so index 1 is the second case, labelled by the text
    // passed to myrun.
    EXPECT_EQ(fe.waits()[1].text, "ExitsWithThree");
}

} // namespace
