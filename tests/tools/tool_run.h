#pragma once
// Runs the bundled stand-in tools as the program does: from the bundled tool folder of the
// test binaries, with their output in a log file.
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/program_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline std::filesystem::path vovezurarova_exe() {
    return sys::program_files().tools / "VoVezuRarova/bin/vovezurarova";
}
inline std::filesystem::path qmprog_exe() {
    return sys::program_files().tools / "QMPROG/bin/qmprog";
}

struct ToolRun {
    int exit_code = -1;
    std::string output; // standard output and error together
};

inline ToolRun run_tool(const std::filesystem::path& exe, const std::vector<std::string>& args,
                        const std::filesystem::path& log) {
    const sys::RunResult r = sys::run_and_wait({exe, args, log, sys::LogMode::truncate});
    return {r.started ? r.exit_code : -1, sys::read_text_file(log).value_or("")};
}

} // namespace testsupport
