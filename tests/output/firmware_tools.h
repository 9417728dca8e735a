#pragma once
// The template firmware beside the test binaries, and the compilers that the firmware tests
// run on it: the host C compiler, SDCC and the 8051 simulator.
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "platform/sys/program_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace firmwaretest {

inline std::filesystem::path template_dir() {
    return sys::program_dir() / "template_firmware_7310";
}

struct ToolRun {
    bool ok = false;
    std::string messages; // what the tool printed, or why it did not run
};

// Runs exe with args; its output goes to log.
inline ToolRun run_program(const std::filesystem::path& exe, const std::vector<std::string>& args,
                           const std::filesystem::path& log) {
    const sys::RunResult r = sys::run_and_wait({exe, args, log});
    std::string messages = sys::read_text_file(log).value_or("");
    if (!r.ok())
        messages.append("\n")
            .append(exe.string())
            .append(" failed: exit ")
            .append(std::to_string(r.exit_code))
            .append(r.error.empty() ? "" : ", " + r.error);
    return {r.ok(), messages};
}

// Runs the program found on PATH with args; its output goes to log.
inline ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                        const std::filesystem::path& log) {
    const std::filesystem::path exe = sys::find_executable(program);
    if (exe.empty()) return {false, program + " is not on PATH (scripts/setup installs it)"};
    return run_program(exe, args, log);
}

// C text that defines put(c), which prints a character, and stop(), which ends the run:
// through the simulator's interface at xdata 0xFFFF when SDCC compiles it, else stdio.
inline constexpr const char* sim_io_c = "#if defined SDCC\n"
                                        "#define SIMIF (*(volatile __xdata uint8_t*)0xffff)\n"
                                        "static void put(char c) { SIMIF = 'p'; SIMIF = c; }\n"
                                        "static void stop(void) { SIMIF = 's'; }\n"
                                        "#else\n#include <stdio.h>\n"
                                        "static void put(char c) { putchar(c); }\n"
                                        "static void stop(void) {}\n#endif\n";

// Runs an 8051 image in the simulator until its program calls stop(); a guard ends one that
// never does. What the program prints goes to log.
inline ToolRun simulate(const std::filesystem::path& ihx, const std::filesystem::path& log) {
    const std::filesystem::path s51 = sys::find_executable("s51");
    if (s51.empty()) return {false, "s51 is not on PATH (scripts/setup installs sdcc-ucsim)"};
    return run_tool(
        "timeout", {"120", s51.string(), "-t", "8052", "-I", "if=xram[0xffff]", "-G", ihx.string()},
        log);
}

} // namespace firmwaretest
