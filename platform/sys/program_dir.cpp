#include "platform/sys/program_dir.h"

#include "platform/sys/files.h"

#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace sys {

namespace {

std::filesystem::path& override_dir() {
    static std::filesystem::path dir;
    return dir;
}

ProgramFiles files_beside(const std::filesystem::path& dir) {
    const std::filesystem::path installed_data = (dir / QMW_DATADIR_FROM_BIN).lexically_normal();
    if (dir_exists(installed_data))
        return {installed_data, (dir / QMW_TOOLSDIR_FROM_BIN).lexically_normal()};
    return {dir, dir / "tools"};
}

// The folders derived from the executable's path, derived again only when the system reports
// another path (the program moved while it runs).
struct FromExecutable {
    std::string exe;
    std::filesystem::path dir;
    ProgramFiles files;
};

// Null when the system does not report the path in one short read.
const FromExecutable* from_executable() {
    static FromExecutable found;
    static bool made = false;
    char link[4096];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof link) return nullptr;
    const std::string_view exe(link, static_cast<std::size_t>(n));
    if (!made || exe != found.exe) {
        found.exe = exe;
        found.dir = std::filesystem::path(found.exe).parent_path();
        found.files = files_beside(found.dir);
        made = true;
    }
    return &found;
}

} // namespace

std::filesystem::path program_dir() {
    if (!override_dir().empty()) return override_dir();
    if (const FromExecutable* found = from_executable()) return found->dir;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

ProgramFiles program_files() {
    if (override_dir().empty())
        if (const FromExecutable* found = from_executable()) return found->files;
    return files_beside(program_dir());
}

void set_program_dir_for_tests(const std::filesystem::path& dir) {
    override_dir() = dir;
}

} // namespace sys
