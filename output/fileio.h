#pragma once
// Generated firmware configuration files and the project's state file.
#include "platform/sys/status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Appends one assignment line "\t<name> = 0x<byte>;" per register of set 0, 1 or 2 that
// the firmware writes (overridden, or written by the computation), in ascending address.
// Any other set appends nothing.
void print_registers(std::string& out, int set);

// The state file of a project, in the project folder.
inline constexpr char STATE_FILE_NAME[] = "qmwavelorestate.xml";
// Bytes. A project with every register stored takes about 1.2 MB; anything larger than this
// is no state file and is not read.
inline constexpr std::size_t STATE_FILE_MAX_BYTES = std::size_t{64} << 20;
// The state file keeps its times in seconds with six decimals ("%f"), s.
inline constexpr double STATE_FILE_SECONDS_RESOLUTION = 1e-6;

// Writes the state file of projectdir from the settings as they stand, replacing the old
// file only once the new one is complete. A failure comes back with its reason.
sys::Status write_xml();

// Restores a project from a state file: reloads the register table, applies the file's
// values (defaults for some missing keys), then runs the rules and panel refreshes.
// 0 when the file was applied; 1 when it cannot be loaded, is not a regular file or is larger
// than STATE_FILE_MAX_BYTES ("Error" popup, only the register table reloaded).
[[nodiscard]] int read_xml(const std::filesystem::path& path);
// The same for the text of a state file once read: 0 when it was applied, 1 when it does not
// parse.
int read_xml_text(std::string_view text);
// What a state file that gives no key at all restores, for a project whose state file cannot
// be read: every setting as a file without its key leaves it, then the rules and refreshes.
void read_xml_without_keys();
