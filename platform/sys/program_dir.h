#pragma once
// The program folder, and where the program's own files are found from it.
#include <filesystem>
#include <vector>

namespace sys {

// The folder of the executable as it was started.
std::filesystem::path program_dir();

// data holds qm7310_regs.tab and template_firmware_7310/; tools the bundled stand-ins, each
// in its folder (VoVezuRarova/, QMPROG/). In the build tree the data is in the program
// folder and the tools in its tools/; installed, the program is in <prefix>/bin and they are
// in the folders the install gives them (<prefix>/share/qm-wavelore and
// <prefix>/libexec/qm-wavelore by default). The installed layout is told by its data folder:
// data_searched holds the installed data folder, then, when that does not exist, the program
// folder; data is the last of them.
struct ProgramFiles {
    std::filesystem::path data;
    std::filesystem::path tools;
    std::vector<std::filesystem::path> data_searched;
};
ProgramFiles program_files();

// Tests point the program folder elsewhere; an empty path restores the real one.
void set_program_dir_for_tests(const std::filesystem::path& dir);

} // namespace sys
