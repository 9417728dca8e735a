#pragma once
// Registry stand-in: two INI files hold the keys and string values.
//
// Hives: the local machine, /etc/qm-wavelore/registry.ini (never written by the
// tool), and the current user, $XDG_CONFIG_HOME/qm-wavelore/registry.ini
// (~/.config when XDG_CONFIG_HOME is unset or relative). When QMW_REGISTRY_DIR
// is set, both live there as machine.ini and user.ini.
//
// File layout, one item a line:
//   [Software\QMWavelore]      a key: its full path, components split by '\'
//   LastBasedir=/home/me/prj   a value: name, '=', then the value verbatim to the line end
//   @=text                     "@" names the default (unnamed) value of the key
//   ; or #                     comment lines
// Key paths and value names match without regard to (ASCII) case; blanks around
// a key path, each of its components or a value name are ignored. A key exists when it has a
// section or a section lies below it. When a value stands twice, the last one counts. Lines outside
// a section, lines without '=' or with an empty name are skipped. Lines end in LF; CRs before it
// are dropped, and a write ends every line in LF alone. A missing or unreadable hive file is an
// empty hive.
#include "platform/sys/status.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

enum class Hive { LocalMachine, CurrentUser };

// Empty when no file can be named (no XDG_CONFIG_HOME and no HOME).
std::filesystem::path registry_file(Hive hive);

// name "" reads the default value; nullopt when the key or value is missing.
std::optional<std::string> registry_read(Hive hive, std::string_view key, std::string_view name);

// Writes into the current-user hive, creating its folder and the key when missing;
// the file is replaced atomically. Fails, and writes nothing, when the folder or
// file cannot be made, the hive cannot be read, or the key, name or value cannot be
// stored in the layout (a line break anywhere, an empty key, a name with '=' or one
// starting with '[', ';' or '#').
Status registry_write(std::string_view key, std::string_view name, std::string_view value);

bool registry_key_exists(Hive hive, std::string_view key);

// Names of the direct subkeys of key, in case-insensitive alphabetical order,
// each spelled as in its first section; empty for a missing key.
std::vector<std::string> registry_subkeys(Hive hive, std::string_view key);

// A hive as its file held it when the snapshot was taken, for several look-ups that read the
// file once. The look-ups answer as the functions above of the same names.
class RegistrySnapshot {
  public:
    explicit RegistrySnapshot(Hive hive);
    ~RegistrySnapshot();
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

    std::optional<std::string> read(std::string_view key, std::string_view name) const;
    bool key_exists(std::string_view key) const;
    std::vector<std::string> subkeys(std::string_view key) const;

    struct Item; // what one line of the file means

  private:
    std::vector<Item> items_;
};

} // namespace sys
