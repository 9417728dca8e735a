#pragma once
// A wait for an event that a test cannot be told of: polls until it has happened.
#include <chrono>
#include <thread>

namespace testsupport {

// Polls cond until it holds or a generous limit passes; only bounds a wait, never times it.
template <class Cond>
bool eventually(Cond cond, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testsupport
