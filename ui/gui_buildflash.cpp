#include "ui/gui_buildflash.h"

#include "engine/misc.h"
#include "engine/state.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/temp_file.h"
#include "platform/ui/userint.h"
#include "ui/gui_newprojectpnl.h"

#include <array>
#include <cctype>
#include <chrono>
#include <optional>

namespace {

namespace fs = std::filesystem;

// How long the IDE may take to fail before it counts as started, e.g. when it finds nothing
// to open the project with.
constexpr std::chrono::milliseconds ide_start_wait{2000};

// Output endings in the order in which a later one is flashed in preference to an earlier.
constexpr std::array<const char*, 5> flash_order{".omf", ".hex", "", ".ubr", "_iar.ubr"};

std::string compiler_suffix() {
    return state_get_compiler() == 1 ? "_iar" : "";
}

fs::path project_file(const std::string& name) {
    return projectdir / name / (name + compiler_suffix() + ".cbp");
}

fs::path output_file(const std::string& name, const char* ending) {
    return projectdir / name / "bin" / "Debug" / (name + ending);
}

// The most preferred output of this build that is no older than the reference; none when
// the build left no such file. Only fresh files are candidates, so that an old output that
// could not be deleted is never flashed.
std::optional<fs::path> fresh_output(const std::string& name, const fs::path& reference) {
    const std::optional<std::time_t> ref = sys::file_mtime(reference);
    if (!ref) return std::nullopt;
    for (auto it = flash_order.rbegin(); it != flash_order.rend(); ++it) {
        const fs::path out = output_file(name, *it);
        const std::optional<std::time_t> t = sys::file_mtime(out);
        if (sys::file_exists(out) && t && *t >= *ref) return out;
    }
    return std::nullopt;
}

int editmaster_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) open_project_with_zavarizidu("MASTER");
    return 0;
}

int editslave_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) open_project_with_zavarizidu("SLAVE");
    return 0;
}

} // namespace

void build_and_flash(const std::string& name, const fs::path& reference) {
    for (const char* ending : flash_order) {
        const fs::path out = output_file(name, ending);
        // An output left from an earlier build would pass for this one's. Anything else of
        // that name is never taken for an output.
        if (const sys::Status deleted = sys::delete_file(out); !deleted && sys::file_exists(out)) {
            MessagePopup("Warning", deleted.error);
            return;
        }
    }

    // The build tool's status says nothing reliable; a fresh output file is what counts.
    const fs::path log = projectdir / name / "build.log";
    const sys::RunResult built =
        myrun({vovezurarova_path / "vovezurarova", {"--build", project_file(name).string()}, log},
              "Compiling " + name);
    if (!built.started) {
        MessagePopup("Warning", built.error);
        return;
    }

    const std::optional<fs::path> image = fresh_output(name, reference);
    if (!image) {
        MessagePopup("Warning", "Compilation has failed.\nPlease open " + name +
                                    ".cbp using DoDedu::Vavara and compile manually to see what "
                                    "is causing this problem.");
        return;
    }
    const sys::RunResult flashed = myrun(
        {qmprog_path / "qmprog", {"--flashprog=" + image->string()}, log, sys::LogMode::append},
        "Downloading " + name);
    // A tool that ran and failed has told why in the log.
    if (!flashed.ok())
        MessagePopup("Warning", flashed.error.empty() ? "Download failed"
                                                      : "Download failed\n" + flashed.error);
}

void compile_and_download(const std::string& name) {
    build_and_flash(name, projectdir / "QM_Wave_Lore_output" / "config.c");
}

void open_project_with_zavarizidu(const std::string& name) {
    // The IDE runs on; a tool that has ended with an error within the wait could open
    // nothing, and says why in its output.
    const std::optional<fs::path> log = sys::create_temp_file("vvz");
    // The IDE may still write to it; an unlinked log costs nothing. It goes however this
    // ends, the tool's end from outside included.
    const struct DeleteLog {
        const std::optional<fs::path>& log;
        ~DeleteLog() {
            if (log) sys::delete_temp_file(*log);
        }
    } delete_log{log};
    const fs::path cbp = project_file(name);
    const sys::DetachedLaunch launch =
        sys::launch_detached({vovezurarova_path / "vovezurarova", {cbp.string()}, log.value_or("")},
                             ide_start_wait, busy_notice("Opening " + name));
    if (!launch.result.started) {
        MessagePopup("Warning", launch.result.error);
    } else if (!launch.running && !launch.result.ok()) {
        std::string why = log ? sys::read_text_file(*log).value_or("") : "";
        while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back())))
            why.pop_back();
        if (why.empty()) why = "DoDedu::Vavara could not open " + cbp.string();
        MessagePopup("Warning", why);
    }
}

void register_gui_buildflash_callbacks() {
    RegisterCallback("editmaster_CB", editmaster_CB);
    RegisterCallback("editslave_CB", editslave_CB);
}
