#include "platform/sys/find_executable.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace sys {

std::filesystem::path find_executable(std::string_view name) {
    const char* path_env = std::getenv("PATH");
    if (!path_env || name.empty() || name.find('/') != std::string_view::npos) return {};
    std::string_view rest = path_env;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const auto candidate = std::filesystem::path(dir) / name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace sys
