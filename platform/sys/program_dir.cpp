#include "platform/sys/program_dir.h"

#include "platform/sys/files.h"

#include <system_error>

namespace sys {

namespace {

std::filesystem::path& override_dir() {
    static std::filesystem::path dir;
    return dir;
}

// The working folder when the system cannot tell.
std::filesystem::path executable_dir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

ProgramFiles files_beside(const std::filesystem::path& dir) {
    const std::filesystem::path installed_data = (dir / QMW_DATADIR_FROM_BIN).lexically_normal();
    if (dir_exists(installed_data))
        return {installed_data, (dir / QMW_TOOLSDIR_FROM_BIN).lexically_normal(), {installed_data}};
    return {dir, dir / "tools", {installed_data, dir}};
}

// The program is started once and is not moved while it runs: its folders are found once.
const std::filesystem::path& started_dir() {
    static const std::filesystem::path dir = executable_dir();
    return dir;
}

const ProgramFiles& started_files() {
    static const ProgramFiles files = files_beside(started_dir());
    return files;
}

} // namespace

std::filesystem::path program_dir() {
    return override_dir().empty() ? started_dir() : override_dir();
}

ProgramFiles program_files() {
    return override_dir().empty() ? started_files() : files_beside(override_dir());
}

void set_program_dir_for_tests(const std::filesystem::path& dir) {
    override_dir() = dir;
}

} // namespace sys
