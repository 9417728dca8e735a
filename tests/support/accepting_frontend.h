#pragma once
// A front-end that takes every message popup as the user's OK and keeps its title and text.
#include "platform/ui/headless_frontend.h"

#include <string>
#include <vector>

namespace testsupport {

class AcceptingFrontEnd : public ui::HeadlessFrontEnd {
  public:
    void message_popup(const std::string& title, const std::string& message) override {
        messages.push_back(title + ": " + message);
    }
    std::vector<std::string> messages; // "<title>: <text>", in their order
};

} // namespace testsupport
