// libFuzzer target: the registry stand-in's INI hives. The input is the text of both hive
// files. Every key and value name the text mentions is looked up; what is found must agree
// with the key and subkey queries, and a write of one value must change that value only and
// keep every other line of the file.
#include "platform/sys/registry.h"

#include "platform/sys/files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sys::Hive;

// Enough lookups to meet every kind of line, few enough to keep each run short.
constexpr std::size_t max_names = 12;

// Created once in LLVMFuzzerInitialize and named to the registry through QMW_REGISTRY_DIR; each
// input rewrites machine.ini and user.ini inside it.
fs::path hive_dir;

void fail(const std::string& what) {
    std::fprintf(stderr, "registry hive: %s\n", what.c_str());
    std::abort();
}

// Strips spaces and tabs only, so "  a b\t" gives "a b"; an empty or all-blank text gives an empty
// view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ASCII only and independent of the locale; bytes outside A to Z are kept as they are.
std::string lower(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

// A key path as the hive compares it: lower case, no blanks around its components.
std::string comparable_key(std::string_view key) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t end = 0; end <= key.size(); ++end) {
        if (end < key.size() && key[end] != '\\') continue;
        out += lower(trim(key.substr(start, end - start)));
        if (end < key.size()) out += '\\';
        start = end + 1;
    }
    return out;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Drops every trailing CR, so "a\r\r\n" gives "a"; a last line without LF still counts,
        // and a final LF adds no empty line.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

struct Name {
    std::string key;
    std::string name;
};

// Every bracketed key and every name before a '=' under it, as the text spells them.
std::vector<Name> names_in(const std::vector<std::string>& lines) {
    // Seeded with a fixed key and value, so the list is never empty and check_write has a target
    // even for an empty text; the seed counts towards max_names.
    std::vector<Name> names{{"Software\\QMWavelore", "LastBasedir"}};
    std::string key;
    for (const std::string& line : lines) {
        if (names.size() == max_names) break;
        const std::string_view t = trim(line);
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            // With no ']' the key is the rest of the line; "[Ab]x" gives "Ab". Names met before
            // any bracket get the empty key.
            key = t.substr(1, close == std::string_view::npos ? close : close - 1);
            names.push_back({key, ""});
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            // The untrimmed text before the first '=' is taken, so blanks and case reach the
            // lookups as spelled.
            names.push_back({key, line.substr(0, eq)});
        }
    }
    return names;
}

void put(const fs::path& file, std::string_view text) {
    // Binary and truncating, so the file holds exactly this input's bytes and nothing of the
    // previous run.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) fail("cannot write " + file.string());
}

void check_reads(const std::vector<Name>& names) {
    for (const Name& n : names) {
        const auto value = sys::registry_read(Hive::LocalMachine, n.key, n.name);
        if (value && value->find('\n') != std::string::npos) fail("a value holds a line break");
        // A value that reads back implies its key exists.
        if (value && !sys::registry_key_exists(Hive::LocalMachine, n.key))
            fail("a value of a key that does not exist: " + n.key);

        const std::vector<std::string> subs = sys::registry_subkeys(Hive::LocalMachine, n.key);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (subs[i].empty() || subs[i].find('\\') != std::string::npos)
                fail("a subkey name that is empty or holds a '\\': " + subs[i]);
            // Strictly increasing by lower-case comparison, so two subkeys differing only in case
            // also fail.
            if (i > 0 && !(lower(subs[i - 1]) < lower(subs[i])))
                fail("subkeys out of order or twice: " + subs[i - 1] + ", " + subs[i]);
            // The subkey path is the trimmed parent key, a backslash and the listed name; each
            // must exist on its own.
            const std::string sub = std::string(trim(n.key)) + "\\" + subs[i];
            if (!sys::registry_key_exists(Hive::LocalMachine, sub))
                fail("a subkey that does not exist: " + sub);
        }
    }
}

// True when after holds every line of before in order, or differs from it in one line.
bool keeps_lines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    // Equal length with at most one changed line covers a value rewritten in place; otherwise
    // before must be a subsequence of after, so before {a,b}, after {a,x,b} passes.
    if (before.size() == after.size()) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            differ += before[i] != after[i];
        if (differ <= 1) return true;
    }
    std::size_t j = 0;
    for (const std::string& line : before) {
        while (j < after.size() && after[j] != line)
            ++j;
        if (j == after.size()) return false;
        ++j;
    }
    return true;
}

void check_write(const std::vector<Name>& names, std::string_view text) {
    // The first name the text gives, or the seed when it gives none.
    const Name& target = names.size() > 1 ? names[1] : names[0];
    const std::string value = "written by the check";
    // Current-user values before the write, index for index with names.
    std::vector<std::optional<std::string>> before;
    for (const Name& n : names)
        before.push_back(sys::registry_read(Hive::CurrentUser, n.key, n.name));

    const sys::Status written = sys::registry_write(target.key, target.name, value);
    // The file compared afterwards is user.ini.
    const std::optional<std::string> now = sys::read_text_file(hive_dir / "user.ini");
    if (!now) fail("the user hive is gone");
    if (!written) {
        // A refused write must leave the file byte for byte as the input.
        if (*now != text) fail("a failed write changed the file: " + written.error);
        return;
    }
    if (sys::registry_read(Hive::CurrentUser, target.key, target.name) != value)
        fail("the written value does not read back");
    // A blank name compares as "@" and case is ignored, so "" and " @ " name the same value.
    const auto same_name = [](std::string_view a, std::string_view b) {
        const auto name_of = [](std::string_view n) { return trim(n).empty() ? "@" : trim(n); };
        return lower(name_of(a)) == lower(name_of(b));
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Name& n = names[i];
        // Entries naming the target itself are skipped; only those may change.
        if (comparable_key(n.key) == comparable_key(target.key) && same_name(n.name, target.name))
            continue;
        if (sys::registry_read(Hive::CurrentUser, n.key, n.name) != before[i])
            fail("writing " + target.key + "/" + target.name + " changed " + n.key + "/" + n.name);
    }
    if (!keeps_lines(lines_of(text), lines_of(*now))) fail("the write lost lines of the file");
}

fs::path make_dir() {
    // tmpfs when there is one: every run writes the hive.
    std::error_code ec;
    // The error_code overload keeps a missing /dev/shm from throwing; then the system temp
    // directory is used.
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string name = (base / "qmw_registry_fuzz_XXXXXX").string();
    // mkdtemp fills in the XXXXXX of name in place.
    if (!::mkdtemp(name.data())) std::abort();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hive_dir = make_dir();
    // Runs only at a normal exit; remove_all with an error_code does not throw.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(hive_dir, ec);
    });
    ::setenv("QMW_REGISTRY_DIR", hive_dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both hives get the same text, so names found in it are read from the machine hive and
    // written in the user hive.
    put(hive_dir / "machine.ini", text);
    put(hive_dir / "user.ini", text);
    const std::vector<Name> names = names_in(lines_of(text));
    check_reads(names);
    check_write(names, text);
    return 0;
}
