// Build IDE stand-in: builds a Code::Blocks project of the 8051 firmware with SDCC, or
// opens it in Code::Blocks.
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "tools/vovezurarova/cbp_project.h"
#include "tools/vovezurarova/sdcc_build.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vovezurarova::CbpProject;

// The --build line must appear exactly as main tests for it: "--build" first, then the file.
constexpr std::string_view usage = "Usage: vovezurarova --build PROJECT.cbp\n"
                                   "       vovezurarova PROJECT.cbp\n"
                                   "\n"
                                   "--build compiles the C units of the project's Debug target "
                                   "with sdcc for the 8051\n"
                                   "and links them into the output file the project names; exit "
                                   "status 0 when the\n"
                                   "image was written, 1 otherwise. Only SDCC projects can be "
                                   "built.\n"
                                   "Without --build the project is opened in Code::Blocks when "
                                   "codeblocks is installed,\n"
                                   "else its folder with xdg-open; exit status 1 when neither "
                                   "can open it.\n";

int build(const fs::path& cbp) {
    const vovezurarova::CbpReadResult read = vovezurarova::read_cbp(cbp);
    if (!read.ok) {
        std::cerr << "vovezurarova: " << read.error << '\n';
        return 1;
    }
    const CbpProject& p = read.project;
    // The compiler id must match exactly; any other id, or none, stops the build before sdcc is
    // searched for.
    if (p.compiler != "sdcc") {
        std::cerr << "vovezurarova: " << cbp.string();
        if (p.compiler.empty())
            std::cerr << " names no compiler";
        else
            std::cerr << " uses the compiler \"" << p.compiler << '"';
        std::cerr << "; only SDCC projects can be built here";
        // rfind at position 0 tests for a prefix, so any id starting with "iar" gets the extra
        // remark.
        if (p.compiler.rfind("iar", 0) == 0) std::cerr << ", not IAR ones";
        std::cerr << ".\n";
        return 1;
    }
    // An empty path means sdcc was not found on PATH.
    const fs::path sdcc = sys::find_executable("sdcc");
    if (sdcc.empty()) {
        std::cerr << "vovezurarova: sdcc was not found on PATH.\n";
        return 1;
    }
    std::cout << "Building " << p.title << " (target " << p.target << ")\n";
    if (!vovezurarova::sdcc_build(p, sdcc, std::cout)) {
        std::cout << "Build of " << p.title << " failed.\n";
        return 1;
    }
    std::cout << "Output file is " << p.output.string() << '\n';
    return 0;
}

// How long an opener may take to fail before it counts as open.
constexpr std::chrono::milliseconds opener_wait{1000};

// Code::Blocks opens the project itself, the desktop's opener at least its folder. Exit 1
// with the reason when neither is there or each fails at once.
int open_project(const fs::path& cbp) {
    // If the path cannot be made absolute, project is empty and both openers get an empty or
    // parent-less target.
    std::error_code ec;
    const fs::path project = fs::absolute(cbp, ec);
    const struct {
        const char* program;
        fs::path target;
    } openers[] = {{"codeblocks", project}, {"xdg-open", project.parent_path()}};
    std::string failures;
    for (const auto& o : openers) {
        const fs::path exe = sys::find_executable(o.program);
        if (exe.empty()) continue;
        const sys::DetachedLaunch launch =
            sys::launch_detached({exe, {o.target.string()}, {}}, opener_wait);
        // An opener still running after opener_wait counts as success, as does one that exited
        // with success inside that time.
        if (launch.running || launch.result.ok()) return 0;
        // A started opener that was not killed by a signal is reported by its exit status;
        // otherwise the launcher's error text is shown.
        failures += std::string(o.program) + " could not open " + o.target.string() + " (" +
                    (launch.result.started && !launch.result.signalled
                         ? "exit status " + std::to_string(launch.result.exit_code)
                         : launch.result.error) +
                    ").\n";
    }
    // failures stays empty only when neither program was found, because a found program either
    // returns 0 or adds a line.
    if (failures.empty())
        std::cout << "Neither Code::Blocks nor xdg-open is installed, so nothing can open the "
                     "project.\n";
    else
        std::cout << failures;
    std::cout << "The project is " << project.string() << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // args leaves out argv[0].
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    const bool build_mode = args.size() == 2 && args[0] == "--build";
    // Anything other than --build with a file, or one argument not starting with "--", prints the
    // usage to stderr and exits with status 2.
    if (!build_mode && (args.size() != 1 || args[0].rfind("--", 0) == 0)) {
        std::cerr << usage;
        return 2;
    }
    const fs::path cbp(build_mode ? args[1] : args[0]);
    if (!sys::file_exists(cbp)) {
        std::cerr << "vovezurarova: " << cbp.string() << " was not found.\n";
        return 1;
    }
    // The file's existence is checked here for both modes, so build and open_project assume it is
    // present.
    return build_mode ? build(cbp) : open_project(cbp);
}
