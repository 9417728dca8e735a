#pragma once
// The bound of every wait for an event (a child's end, a file, a tick): the time that CTest
// gives the test program (QMW_TEST_TIMEOUT) less a margin, counted from the program's start,
// so that only a hang reaches it, however busy the machine, and a wait that never ends fails
// with its own message before CTest ends the program. A test waits for the event itself; the
// bound never times anything.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::seconds program_timeout{QMW_TEST_TIMEOUT_S};
// Left after the bound for a failed wait's report and the end of the program.
inline constexpr std::chrono::seconds report_margin = program_timeout / 5;
// The longest that a wait can take: one that begins as the program starts.
inline constexpr std::chrono::seconds event_wait = program_timeout - report_margin;
static_assert(event_wait > std::chrono::seconds(0));

// A child that sleeps this long runs on beyond every wait.
inline constexpr std::chrono::seconds beyond_every_wait = program_timeout;

// Every wait ends by then.
inline const std::chrono::steady_clock::time_point wait_deadline =
    std::chrono::steady_clock::now() + event_wait;

// The time left until wait_deadline; none once it has passed.
inline std::chrono::milliseconds wait_left() {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        wait_deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// Polls done until it holds; false once wait_deadline has passed without it.
template <class Done> bool wait_until(Done done) {
    while (!done()) {
        if (std::chrono::steady_clock::now() > wait_deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// QMW_LAUNCH_WAIT_MS (platform/sys/process.h) for a detached launch that waits for its
// child's end.
inline std::string launch_wait_for_the_end() {
    return std::to_string(wait_left().count());
}

} // namespace testsupport
