/*
 * Keeps a registry of keys and named values in INI-style text files, one file per hive: a header
 * line such as [A\B] opens a key, and each name=value line after it gives that key a value. load
 * splits a file into lines without their CRs, and parse pairs each line with an Item of the same
 * index, carrying the key of the last valid header onto its value lines. RegistrySnapshot keeps
 * only the items of one hive, read once, and answers reads, key checks and subkey lists from them.
 * registry_write changes the user hive alone, editing the loaded lines by index and rewriting the
 * whole file. Keys and names compare without regard to ASCII case.
 */
#include "platform/sys/registry.h"

#include "platform/sys/files.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace sys {

namespace {
// Other covers blank lines, comments, broken headers, lines without a name or '=', and value lines
// above the first header. They are kept as text but never matched.
enum class LineKind { Other, Section, Value };
} // namespace

// key is the section a value line stands in.
struct RegistrySnapshot::Item {
    LineKind kind = LineKind::Other;
    std::string key;
    std::string name;
    // The value is the text after the first '=', exactly as written, blanks included, so "a = b"
    // reads as " b".
    std::string value;
};

namespace {

// An empty or all-blank value name stands for this name, in reads and writes alike.
constexpr std::string_view default_value_name = "@";

// An unset variable reads as empty, the same as one set to nothing.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Only spaces and tabs count as blanks; an all-blank string gives an empty view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Folds ASCII letters only; every other byte, including those of multibyte characters, compares as
// it is.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold(x) == fold(y); });
}

bool istarts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}

// Bytes compare as unsigned, so that the order is the same wherever char is signed.
bool iless(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
    });
}

// The key path with the blanks around each of its components dropped, so that every way of
// spelling one key with blanks names it, and a subkey found below a key can be named again.
std::string key_path(std::string_view key) {
    std::string path;
    for (;;) {
        const auto sep = key.find('\\');
        path += trim(key.substr(0, sep));
        if (sep == std::string_view::npos) return path;
        path += '\\';
        key.remove_prefix(sep + 1);
    }
}

std::string_view value_name(std::string_view name) {
    name = trim(name);
    return name.empty() ? default_value_name : name;
}

using Item = RegistrySnapshot::Item;

// items[i] describes lines[i], so an index found among the items can edit the matching line.
struct HiveText {
    std::vector<std::string> lines;
    std::vector<Item> items; // one per line
};

std::vector<Item> parse(const std::vector<std::string>& lines) {
    // Every line gets an item, Other by default, which keeps the indexes aligned with the lines.
    std::vector<Item> items(lines.size());
    std::string section;
    // Stays false until the first valid header, so value lines above every header are Other.
    bool in_section = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            // A broken header must not hand its values to the section before it.
            in_section = text.size() > 2 && text.back() == ']' &&
                         !trim(text.substr(1, text.size() - 2)).empty();
            if (!in_section) continue;
            section = key_path(text.substr(1, text.size() - 2));
            items[i] = {LineKind::Section, section, {}, {}};
            continue;
        }
        // The '=' is searched in the untrimmed line and the first one splits, so a value may
        // itself hold '='.
        const auto eq = line.find('=');
        if (!in_section || eq == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, eq));
        if (name.empty()) continue;
        items[i] = {LineKind::Value, section, std::string(name), std::string(line.substr(eq + 1))};
    }
    return items;
}

// nullopt when the file exists but cannot be read; a missing file is an empty hive.
std::optional<HiveText> load(const std::filesystem::path& file) {
    HiveText hive;
    // An empty path (no HOME) or an absent file reads as a hive with no lines.
    if (file.empty() || !path_exists(file)) return hive;
    const auto text = read_text_file(file);
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    // A final line end adds no empty line: both "a\nb\n" and "a\nb" give two lines.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Every CR before the line end goes: a rewrite ends the line in LF alone, and a value
        // must read the same before and after it.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        hive.lines.emplace_back(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    hive.items = parse(hive.lines);
    return hive;
}

HiveText load_or_empty(Hive hive) {
    // For reading, an unreadable file is treated the same as a missing one.
    return load(registry_file(hive)).value_or(HiveText{});
}

// Rejects what a line cannot carry: a break in any part would split the line, an '=' in the name
// would move the split, and a leading '[', ';' or '#' would read back as a header or comment. name
// is never empty here, since value_name turns an empty name into "@".
bool storable(std::string_view key, std::string_view name, std::string_view value) {
    const auto has_break = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (key.empty() || has_break(key) || has_break(name) || has_break(value)) return false;
    if (name.find('=') != std::string_view::npos) return false;
    return name.front() != '[' && name.front() != ';' && name.front() != '#';
}

// Every line is written with one LF after it, so the file always ends in a line break and any CRs
// it held are gone.
Status save(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return Status::failure("Cannot create " + file.parent_path().string() + ": " +
                               ec.message());
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
    return write_text_file(file, text);
}

} // namespace

// When QMW_REGISTRY_DIR is set, both hives are in that one folder. Otherwise the user hive goes
// under XDG_CONFIG_HOME if that is absolute, else under HOME/.config, and is empty when neither
// gives a folder.
std::filesystem::path registry_file(Hive hive) {
    if (const auto dir = env("QMW_REGISTRY_DIR"); !dir.empty())
        return std::filesystem::path(dir) /
               (hive == Hive::LocalMachine ? "machine.ini" : "user.ini");
    if (hive == Hive::LocalMachine) return "/etc/qm-wavelore/registry.ini";
    std::filesystem::path base = env("XDG_CONFIG_HOME");
    if (base.empty() || base.is_relative()) {
        const auto home = env("HOME");
        if (home.empty()) return {};
        base = std::filesystem::path(home) / ".config";
    }
    return base / "qm-wavelore" / "registry.ini";
}

// Each call loads the file again; one RegistrySnapshot reads it only once for several reads.
std::optional<std::string> registry_read(Hive hive, std::string_view key, std::string_view name) {
    return RegistrySnapshot(hive).read(key, name);
}

Status registry_write(std::string_view key, std::string_view name, std::string_view value) {
    // key now views the normalised copy, which must outlive every use of key below.
    const std::string path = key_path(key);
    key = path;
    name = value_name(name);
    if (!storable(key, name, value))
        return Status::failure("Cannot store the registry value " + std::string(name) + " of " +
                               std::string(key));
    const auto file = registry_file(Hive::CurrentUser);
    if (file.empty()) return Status::failure("No folder for the user registry (HOME is not set)");
    auto text = load(file);
    if (!text) return Status::failure("Cannot read " + file.string());

    const std::string line = std::string(name) + "=" + std::string(value);
    auto& lines = text->lines;
    const auto& items = text->items;
    // Both end on the last match. For a repeated name the last line is replaced, and that is the
    // one read returns, since read scans from the end.
    std::optional<size_t> same_value;
    // Covers the key's header lines as well as its values, so a new value goes at the end of the
    // key's last block when the key appears in several sections.
    std::optional<size_t> last_in_key;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == LineKind::Other || !iequal(items[i].key, key)) continue;
        last_in_key = i;
        if (items[i].kind == LineKind::Value && iequal(items[i].name, name)) same_value = i;
    }
    if (same_value) {
        lines[*same_value] = line;
    } else if (last_in_key) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*last_in_key + 1), line);
    } else {
        // Separates the new section from the previous text with a blank line unless the file is
        // empty or already ends in one.
        if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
        // Appended rather than "[" + std::string(key): g++ 12 at -O3 takes that insert for an
        // overlapping copy (-Wrestrict).
        lines.push_back(std::string("[").append(key).append("]"));
        lines.push_back(line);
    }
    return save(file, lines);
}

bool registry_key_exists(Hive hive, std::string_view key) {
    return RegistrySnapshot(hive).key_exists(key);
}

std::vector<std::string> registry_subkeys(Hive hive, std::string_view key) {
    return RegistrySnapshot(hive).subkeys(key);
}

// Only the items are kept, not the lines; a missing or unreadable file gives a snapshot with no
// items.
RegistrySnapshot::RegistrySnapshot(Hive hive) : items_(load_or_empty(hive).items) {}

RegistrySnapshot::~RegistrySnapshot() = default;

std::optional<std::string> RegistrySnapshot::read(std::string_view key,
                                                  std::string_view name) const {
    const std::string path = key_path(key);
    key = path;
    name = value_name(name);
    // Scanning from the end makes the last of duplicate value lines win, even across repeated
    // sections of one key.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->kind == LineKind::Value && iequal(it->key, key) && iequal(it->name, name))
            return it->value;
    return std::nullopt;
}

bool RegistrySnapshot::key_exists(std::string_view key) const {
    const std::string path = key_path(key);
    key = path;
    // An all-blank key normalises to empty and names no key.
    if (key.empty()) return false;
    const std::string below = std::string(key) + "\\";
    return std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
        // A key exists through its own header or any header below it, even with no values. For key
        // "A", "[A\B]" counts but "[AB]" does not, since the prefix includes the separator.
        return item.kind == LineKind::Section &&
               (iequal(item.key, key) || istarts_with(item.key, below));
    });
}

std::vector<std::string> RegistrySnapshot::subkeys(std::string_view key) const {
    const std::string path = key_path(key);
    key = path;
    std::vector<std::string> names;
    if (key.empty()) return names;
    const std::string below = std::string(key) + "\\";
    for (const auto& item : items_) {
        if (item.kind != LineKind::Section || !istarts_with(item.key, below)) continue;
        const std::string_view rest = std::string_view(item.key).substr(below.size());
        // Only the first component below the key is taken: for key "A", "[A\B\C]" gives "B", and
        // the empty component of "[A\\C]" is skipped.
        const std::string_view sub = rest.substr(0, rest.find('\\'));
        if (sub.empty()) continue;
        // Names that differ only in ASCII case are one subkey, kept in the spelling met first.
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& n) { return iequal(n, sub); });
        if (!known) names.emplace_back(sub);
    }
    std::sort(names.begin(), names.end(), iless);
    return names;
}

} // namespace sys
