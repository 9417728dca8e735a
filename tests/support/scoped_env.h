/*
 * Saves the variable's text when the object is made, if it is set, and on destruction sets it back
 * or removes it, so changes made through set and unset last only while the object lives.
 */
#pragma once
// One environment variable, put back as it was when the object goes.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* v = std::getenv(name_.c_str())) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_)
            set(*saved_);
        else
            unset();
    }
    // Not copyable, so the variable is restored just once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
    void unset() const { ::unsetenv(name_.c_str()); }

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace testsupport
