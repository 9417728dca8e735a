#pragma once
// The bound of every wait for an event (a child's end, a file, a tick): as long as CTest
// lets a test program run (QMW_TEST_TIMEOUT), so that only a hang reaches it, however busy
// the machine. A test waits for the event itself; the bound never times anything.
#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::seconds event_wait{QMW_TEST_TIMEOUT_S};

// Polls done until it holds; false once event_wait has passed without it.
template <class Done> bool wait_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + event_wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// QMW_LAUNCH_WAIT_MS (platform/sys/process.h) for a detached launch that waits for its
// child's end.
inline std::string launch_wait_for_the_end() {
    return std::to_string(std::chrono::milliseconds(event_wait).count());
}

} // namespace testsupport
