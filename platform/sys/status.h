#pragma once
// Outcome of an operation that can fail: ok, or failed with a text fit for the user.
#include <string>
#include <utility>

namespace sys {

struct [[nodiscard]] Status {
    bool ok = true;
    std::string error; // empty when ok

    static Status failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

} // namespace sys
