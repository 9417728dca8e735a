#pragma once
// The run state by name, in test messages and in the failures of EXPECT_EQ.
#include "engine/QM_Wavelore_globalvars.h"

#include <ostream>
#include <string>

namespace testsupport {

inline std::string wlstate_name(WlState s) {
    switch (s) {
    case WlState::Modified:
        return "Modified";
    case WlState::Calculated:
        return "Calculated";
    case WlState::Saved:
        return "Saved";
    case WlState::NoProject:
        return "NoProject";
    }
    return "WlState(" + std::to_string(static_cast<int>(s)) + ")";
}

} // namespace testsupport

// Beside WlState in the global namespace, where argument-dependent lookup finds it.
inline std::ostream& operator<<(std::ostream& os, WlState s) {
    return os << testsupport::wlstate_name(s);
}
