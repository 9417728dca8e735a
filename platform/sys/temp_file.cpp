#include "platform/sys/temp_file.h"

#include "platform/sys/files.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sys {

namespace {

struct Owner {
    long long pid = 0;
    unsigned long long start = 0; // clock ticks after boot
};

// From /proc/PID/stat: the state after the name in parentheses, then the start time as
// field 22. None for a process that has ended, a zombie included.
std::optional<unsigned long long> start_time(long long pid) {
    const std::optional<std::string> stat =
        read_text_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat ? stat->rfind(')') : std::string::npos;
    if (paren == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(paren + 1));
    std::string field;
    fields >> field;
    if (field == "Z" || field == "X") return std::nullopt;
    for (int n = 4; n < 22; ++n)
        fields >> field;
    unsigned long long start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

// Digits up to the next '-', which is taken too.
template <class T> bool take_number(std::string_view& s, T& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data() || end == s.data() + s.size() || *end != '-')
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()) + 1);
    return true;
}

// The owner that a name prefix-PID-START-XXXXXX gives; none for any other name.
std::optional<Owner> owner_of(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix || name.substr(prefix.size(), 1) != "-")
        return std::nullopt;
    name.remove_prefix(prefix.size() + 1);
    Owner owner;
    if (!take_number(name, owner.pid) || owner.pid <= 0 || !take_number(name, owner.start) ||
        name.size() != 6)
        return std::nullopt;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    return owner;
}

// A regular file of user: what create_owned_temp_file made, and nothing that a link,
// another user or root put under such a name in a shared folder.
bool regular_file_of(const std::filesystem::path& p, uid_t user) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user;
}

} // namespace

std::optional<std::filesystem::path> create_temp_file(std::string_view prefix) {
    if (prefix.find('/') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string name = (dir / prefix).string() + "XXXXXX";
    // mkostemp creates the file, so no other process can take the name first.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return std::filesystem::path(name);
}

std::optional<std::filesystem::path> create_owned_temp_file(std::string_view prefix) {
    static const std::optional<unsigned long long> own_start = start_time(::getpid());
    if (!own_start) return std::nullopt;
    return create_temp_file(std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                            std::to_string(*own_start) + "-");
}

void delete_orphaned_temp_files(std::string_view prefix, uid_t user) {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::optional<Owner> owner = owner_of(entry.path().filename().string(), prefix);
        if (owner && regular_file_of(entry.path(), user) && start_time(owner->pid) != owner->start)
            delete_temp_file(entry.path());
    }
}

void delete_temp_file(const std::filesystem::path& p) {
    if (const Status deleted = delete_file(p); !deleted)
        std::fprintf(stderr, "%s\n", deleted.error.c_str());
}

} // namespace sys
