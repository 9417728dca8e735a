/*
 * Splits the PATH value at each colon and, left to right, checks every non-empty folder not seen
 * before for a regular file of that name that access allows to be executed. The first match comes
 * back as folder/name.
 */
#include "platform/sys/find_executable.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sys {

std::filesystem::path find_executable(std::string_view name) {
    const char* path_env = std::getenv("PATH");
    // A name holding a slash is already a path rather than a search name, so it is not looked up.
    if (!path_env || name.empty() || name.find('/') != std::string_view::npos) return {};
    // One file-system look-up per folder: a folder named again later answers as it did first.
    std::vector<std::string_view> searched;
    std::string candidate;
    std::string_view rest = path_env;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && std::find(searched.begin(), searched.end(), dir) == searched.end()) {
            searched.push_back(dir);
            candidate.assign(dir);
            // Keeps exactly one separator: "/usr/bin/" and "/usr/bin" both give "/usr/bin/name".
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return std::filesystem::path(dir) / name;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace sys
