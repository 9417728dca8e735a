#pragma once
// Lookup of a program on the search path.
#include <filesystem>
#include <string_view>

namespace sys {

// The executable regular file of that name in the first folder of PATH that holds one; empty
// when there is none. Empty PATH entries (the current folder) are not searched.
std::filesystem::path find_executable(std::string_view name);

} // namespace sys
