// Debugger and flash tool stand-in: flashes Intel HEX images into a simulated kit and runs
// the VCO calibration script against a simulated external-inductor VCO.
#include "platform/sys/files.h"
#include "tools/qmprog/cal_script.h"
#include "tools/qmprog/intel_hex.h"
#include "tools/qmprog/kit.h"
#include "tools/qmprog/vco_sim.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Printed on stdout for --help and on stderr for any usage error.
constexpr std::string_view usage =
    "Usage: qmprog --flashprog=IMAGE.hex\n"
    "       qmprog SCRIPT\n"
    "\n"
    "--flashprog checks the Intel HEX image and flashes it into the simulated kit,\n"
    "$XDG_STATE_HOME/qm-wavelore/kit/firmware.hex (default ~/.local/state). Other image\n"
    "formats cannot be checked and are refused.\n"
    "SCRIPT is the VCO calibration script: the result file that its first command names gets\n"
    "the measurements of a simulated external-inductor VCO (48 MHz crystal), written and\n"
    "flushed a block of 50 records at a time, then \"END\".\n"
    "\n"
    "Environment:\n"
    "  QMPROG_SIM=nodevice    no kit is connected: flashing fails with \"No Device connected\"\n"
    "                         and the script writes only that line\n"
    "  QMPROG_SIM=timeout     the firmware falls silent after its first block: the script\n"
    "                         writes \"TIMEOUT\" instead of \"END\"\n"
    "  QMPROG_SIM_BLOCK_MS=N  pause between two blocks in ms, 0 to 60000 (default 100)\n"
    "\n"
    "Exit status: 0 done (a script's outcome is in its result file); 1 missing or broken\n"
    "image or script, or a file that cannot be written; 2 wrong usage, an image format that\n"
    "cannot be checked or a script that is not the calibration script; 3 no device.\n";

constexpr std::size_t block_records = 50; // what the firmware's data block holds

// Settings from the environment; with neither variable set, a kit is present and blocks are 100 ms
// apart.
struct Sim {
    enum class Kit { present, absent, silent } kit = Kit::present;
    std::chrono::milliseconds block_pause{100};
};

// On a bad value it prints the reason to stderr and returns no value, and main exits with 2. An
// empty QMPROG_SIM counts as unset.
std::optional<Sim> sim_from_env() {
    Sim sim;
    if (const char* mode = std::getenv("QMPROG_SIM"); mode && *mode) {
        const std::string_view m = mode;
        if (m == "nodevice")
            sim.kit = Sim::Kit::absent;
        else if (m == "timeout")
            sim.kit = Sim::Kit::silent;
        else {
            std::cerr << "qmprog: QMPROG_SIM must be nodevice or timeout, not " << m << '\n';
            return std::nullopt;
        }
    }
    if (const char* ms = std::getenv("QMPROG_SIM_BLOCK_MS")) {
        const std::string_view v = ms;
        // The five-digit cap keeps strtol far from overflow. A sign, a space or an empty value
        // fails the digit test and becomes -1. For example, "60001" passes the digit test but
        // fails the range check, and "100000" fails on length.
        const bool digits =
            !v.empty() && v.size() <= 5 &&
            std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        const long n = digits ? std::strtol(ms, nullptr, 10) : -1;
        if (n < 0 || n > 60000) {
            std::cerr << "qmprog: QMPROG_SIM_BLOCK_MS must be 0 to 60000, not " << v << '\n';
            return std::nullopt;
        }
        sim.block_pause = std::chrono::milliseconds(n);
    }
    return sim;
}

// The comparison ignores case, so "IMAGE.HEX" is accepted; a name without an extension gives an
// empty string and is refused.
bool is_hex_name(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".hex";
}

// The order of checks sets the exit status. A missing file gives 1 before the extension check can
// give 2. The image is validated before the device check, so a broken image gives 1 even with no
// kit. The kit is written only after every check passes.
int flash(const fs::path& image, const Sim& sim) {
    if (!sys::file_exists(image)) {
        std::cerr << "qmprog: " << image.string() << ": no such image\n";
        return 1;
    }
    if (!is_hex_name(image)) {
        std::cerr << "qmprog: " << image.string()
                  << ": only Intel HEX images (.hex) can be checked and flashed\n";
        return 2;
    }
    const std::optional<std::string> text = sys::read_text_file(image);
    if (!text) {
        std::cerr << "qmprog: " << image.string() << " cannot be read\n";
        return 1;
    }
    const qmprog::HexCheck check = qmprog::check_intel_hex(*text);
    if (!check.ok) {
        std::cerr << "qmprog: " << image.string()
                  << " is not a valid Intel HEX image: " << check.error << '\n';
        return 1;
    }
    if (sim.kit == Sim::Kit::absent) {
        std::cerr << "No Device connected\n";
        return 3;
    }
    fs::path stored;
    if (const sys::Status s = qmprog::store_in_kit(*text, stored); !s) {
        std::cerr << "qmprog: cannot flash the kit: " << s.error << '\n';
        return 1;
    }
    std::cout << "Flashed " << check.data_bytes << " bytes of " << image.string() << " into "
              << stored.string() << '\n';
    return 0;
}

// Writes what the script would: the records a block at a time, each block flushed as the
// script does after reading it from the firmware.
bool write_results(std::ofstream& out, const Sim& sim) {
    // With no kit only this line is written, and run_script still exits with 0.
    if (sim.kit == Sim::Kit::absent) {
        out << "No Device connected\n";
        return static_cast<bool>(out.flush());
    }
    const std::vector<qmprog::VcoRecord> records = qmprog::simulate_vco_sweep();
    // With 120 records the blocks are 0–49, 50–99 and 100–119. Each block except the first waits
    // one pause first.
    for (std::size_t at = 0; at < records.size(); at += block_records) {
        if (at > 0) std::this_thread::sleep_for(sim.block_pause);
        const std::size_t end = std::min(records.size(), at + block_records);
        for (std::size_t i = at; i < end; ++i)
            out << qmprog::record_line(records[i]) << '\n';
        // The first failed write or flush stops the output, and run_script reports it with status
        // 1.
        if (!out.flush()) return false;
        // A silent kit writes only its first block, waits one more pause, then ends with TIMEOUT.
        if (sim.kit == Sim::Kit::silent) {
            std::this_thread::sleep_for(sim.block_pause);
            out << "TIMEOUT\n";
            return static_cast<bool>(out.flush());
        }
    }
    out << "END\n";
    return static_cast<bool>(out.flush());
}

int run_script(const fs::path& script, const Sim& sim) {
    const std::optional<std::string> text = sys::read_text_file(script);
    if (!text) {
        std::cerr << "qmprog: " << script.string() << " cannot be read\n";
        return 1;
    }
    if (!qmprog::is_calibration_script(*text)) {
        std::cerr << "qmprog: " << script.string() << " is not the VCO calibration script\n";
        return 2;
    }
    // The script is checked for the debugger commands before its first command is parsed, so a
    // non-calibration script always gives status 2.
    const std::optional<std::string> result = qmprog::script_output_path(*text);
    if (!result) {
        std::cerr << "qmprog: the first command of " << script.string()
                  << " names no result file that can be read without Tcl\n";
        return 2;
    }
    // Binary mode prevents newline translation, and trunc replaces any earlier result. A relative
    // path is resolved against the working directory.
    std::ofstream out(*result, std::ios::binary | std::ios::trunc);
    if (!out || !write_results(out, sim)) {
        std::cerr << "qmprog: cannot write the result file " << *result << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // argv[0], the program name, is left out.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    constexpr std::string_view flash_option = "--flashprog=";
    // The prefix must be followed by a path; "--flashprog=" alone falls through to the dash test
    // below and gets the usage text.
    const bool flashing = args.size() == 1 && args[0].rfind(flash_option, 0) == 0 &&
                          args[0].size() > flash_option.size();
    // Any other argument beginning with '-' is refused, so a script whose name starts with '-'
    // must be given with a path prefix.
    if (args.size() != 1 || (!flashing && args[0].rfind("-", 0) == 0)) {
        std::cerr << usage;
        return 2;
    }
    // The environment is read only after the arguments are accepted.
    const std::optional<Sim> sim = sim_from_env();
    if (!sim) return 2;
    if (flashing) return flash(fs::path(args[0].substr(flash_option.size())), *sim);
    return run_script(fs::path(args[0]), *sim);
}
