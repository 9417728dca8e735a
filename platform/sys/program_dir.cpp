#include "platform/sys/program_dir.h"

#include "platform/sys/files.h"

#include <system_error>

namespace sys {

namespace {
std::filesystem::path& override_dir() {
    static std::filesystem::path dir;
    return dir;
}
} // namespace

std::filesystem::path program_dir() {
    if (!override_dir().empty()) return override_dir();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

ProgramFiles program_files() {
    const std::filesystem::path dir = program_dir();
    const std::filesystem::path installed_data = (dir / QMW_DATADIR_FROM_BIN).lexically_normal();
    if (dir_exists(installed_data))
        return {installed_data, (dir / QMW_TOOLSDIR_FROM_BIN).lexically_normal()};
    return {dir, dir / "tools"};
}

void set_program_dir_for_tests(const std::filesystem::path& dir) { override_dir() = dir; }

} // namespace sys
