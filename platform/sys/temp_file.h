#pragma once
// Temporary files in the system temporary folder ($TMPDIR, else /tmp).
#include <filesystem>
#include <optional>
#include <string_view>

namespace sys {

// Creates a new, empty file named prefix + a unique tail and returns its path; the caller
// deletes it. No value when the folder is unusable or the prefix holds a '/'.
std::optional<std::filesystem::path> create_temp_file(std::string_view prefix);

// Deletes such a file. One that cannot be deleted is only left behind in the temporary
// folder: the reason goes to stderr.
void delete_temp_file(const std::filesystem::path& p);

} // namespace sys
