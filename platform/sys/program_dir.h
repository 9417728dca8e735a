#pragma once
// The program folder: the folder of the running executable, which holds
// qm7310_regs.tab and template_firmware_7310/.
#include <filesystem>

namespace sys {

std::filesystem::path program_dir();

// Tests point the program folder elsewhere; an empty path restores the real one.
void set_program_dir_for_tests(const std::filesystem::path& dir);

} // namespace sys
