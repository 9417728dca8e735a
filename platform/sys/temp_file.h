#pragma once
// Temporary files in the system temporary folder ($TMPDIR, else /tmp).
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace sys {

// Creates a new, empty file named prefix + a unique tail and returns its path; the caller
// deletes it. No value when the folder is unusable or the prefix holds a '/'.
std::optional<std::filesystem::path> create_temp_file(std::string_view prefix);

// As create_temp_file, with this process as the owner in the name:
// prefix-PID-START-XXXXXX, START being its start time after boot, so that another process
// that gets the pid later does not pass for it. No value when that time cannot be read.
std::optional<std::filesystem::path> create_owned_temp_file(std::string_view prefix);

// Deletes the files that create_owned_temp_file made with this prefix for processes that
// have ended: what a killed process left. Files of running owners stay, and so does all
// that is not a regular file of user, the user that we run as (a link is not followed),
// whoever we are: in a shared folder root takes only its own.
void delete_orphaned_temp_files(std::string_view prefix, uid_t user = ::geteuid());

// Deletes such a file. One that cannot be deleted is only left behind in the temporary
// folder: the reason goes to stderr.
void delete_temp_file(const std::filesystem::path& p);

} // namespace sys
