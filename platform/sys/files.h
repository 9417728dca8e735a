#pragma once
// Files and folders of projects and templates.
#include "platform/sys/status.h"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// True when anything of that name exists: a file, a folder, or a dangling link.
bool path_exists(const std::filesystem::path& p);
// True for a regular file (links followed).
bool file_exists(const std::filesystem::path& p);
// True for a folder (links followed).
bool dir_exists(const std::filesystem::path& p);

struct MakeDirResult {
    bool ok = false;
    bool existed = false; // the folder was there already (ok is true then)
    std::string error;
};

// Makes one folder level; a missing parent or a non-folder of that name fails.
MakeDirResult make_dir(const std::filesystem::path& dir);

// Copies a regular file onto the target file name, replacing any file there.
Status copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies every regular file of from_dir (not its subfolders) into the existing folder
// to_dir, replacing files of the same name. Goes on after a failure; the error names
// every file that could not be copied.
Status copy_dir_files(const std::filesystem::path& from_dir, const std::filesystem::path& to_dir);

// Removes a file; ok when no file of that name is left. Never removes a folder.
Status delete_file(const std::filesystem::path& p);

// Modification time in whole seconds since the epoch; no value when the file is missing.
std::optional<std::time_t> file_mtime(const std::filesystem::path& p);

// The whole file, byte for byte; no value when it cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& p);

// The whole of a regular file (links followed) of at most max_bytes, byte for byte; no value
// for a folder, FIFO, device or socket, for a larger file, for one that grows past max_bytes
// while it is read, or when it cannot be read. Never waits for a FIFO's writer.
std::optional<std::string> read_regular_file(const std::filesystem::path& p, std::size_t max_bytes);

// Replaces the file with text, byte for byte (LF line ends stay LF), through a temporary
// file in the same folder and a rename: a failed write leaves the previous file whole.
Status write_text_file(const std::filesystem::path& p, std::string_view text);

} // namespace sys
