/*
 * Builds a project with SDCC: each C unit is compiled into its own .rel object in the object
 * folder, then all objects are linked in one sdcc call. Compiler wraps one sdcc run: it echoes the
 * command to out, sends the child's output to a temporary log truncated on every run, and copies
 * that log to out afterwards. sdcc_build deletes the old image first. It compiles every unit even
 * after one fails, so that all messages appear, links only when all compiled, and deletes the log
 * at the end.
 */
#include "tools/vovezurarova/sdcc_build.h"

#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/temp_file.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vovezurarova {
namespace {

namespace fs = std::filesystem;

// Runs one compiler command; its messages pass through a temporary log, since a child's
// output goes to a file and ours may be a pipe or the caller's log.
class Compiler {
  public:
    Compiler(fs::path sdcc, fs::path log, std::ostream& out)
        : sdcc_(std::move(sdcc)), log_(std::move(log)), out_(out) {}

    bool run(const std::vector<std::string>& args) {
        out_ << sdcc_.string();
        for (const std::string& a : args)
            out_ << ' ' << a;
        out_ << '\n';
        // Truncating the log keeps each run's messages separate, so out never repeats an earlier
        // command's output.
        const sys::RunResult r = sys::run_and_wait({sdcc_, args, log_, sys::LogMode::truncate});
        if (const std::optional<std::string> text = sys::read_text_file(log_)) out_ << *text;
        // Only a run that failed to start or was killed by a signal adds the launcher's error. A
        // nonzero exit shows just the compiler's own messages.
        if (!r.started || r.signalled) out_ << r.error << '\n';
        out_.flush();
        return r.ok();
    }

  private:
    fs::path sdcc_;
    fs::path log_;
    std::ostream& out_;
};

// Object names follow the units' stems; units of equal stems in different folders get a
// number so that neither object overwrites the other.
std::vector<fs::path> object_names(const CbpProject& p) {
    std::map<std::string, int> seen;
    std::vector<fs::path> objects;
    for (const fs::path& unit : p.units) {
        const std::string stem = unit.stem().string();
        // Example: units a/util.c, b/util.c and c/util.c give util.rel, util_1.rel and util_2.rel,
        // in unit order.
        const int n = seen[stem]++;
        objects.push_back(p.object_dir /
                          (n == 0 ? stem + ".rel" : stem + "_" + std::to_string(n) + ".rel"));
    }
    return objects;
}

bool make_folders(const CbpProject& p, std::ostream& out) {
    // The output's folder is created as well, since sdcc needs it when writing the image.
    for (const fs::path& dir : {p.object_dir, p.output.parent_path()}) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            out << "Cannot make the folder " << dir.string() << ": " << ec.message() << '\n';
            return false;
        }
    }
    return true;
}

} // namespace

bool sdcc_build(const CbpProject& p, const fs::path& sdcc, std::ostream& out) {
    // A failed delete stops the build, so an old image is never mistaken for a new one.
    if (const sys::Status removed = sys::delete_file(p.output); !removed) {
        out << removed.error << '\n';
        return false;
    }
    if (p.units.empty()) {
        out << "The project has no C units to compile.\n";
        return false;
    }
    if (!make_folders(p, out)) return false;
    const std::optional<fs::path> log = sys::create_temp_file("vovezurarova");
    if (!log) {
        out << "Cannot create a temporary file for the compiler's messages.\n";
        return false;
    }

    Compiler cc(sdcc, *log, out);
    // Include folders come after the compiler options and are used only for compiling, not for the
    // link.
    std::vector<std::string> common = p.compiler_options;
    for (const fs::path& dir : p.include_dirs)
        common.push_back("-I" + dir.string());

    const std::vector<fs::path> objects = object_names(p);
    bool compiled = true;
    for (std::size_t i = 0; i < p.units.size(); ++i) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"-c", p.units[i].string(), "-o", objects[i].string()});
        // run comes first, so it still executes after an earlier failure.
        compiled = cc.run(args) && compiled;
    }

    bool linked = false;
    if (compiled) {
        // The link repeats the compiler options because SDCC needs the same memory model and
        // target options when linking.
        std::vector<std::string> args = p.compiler_options;
        args.insert(args.end(), p.linker_options.begin(), p.linker_options.end());
        for (const fs::path& obj : objects)
            args.push_back(obj.string());
        args.insert(args.end(), {"-o", p.output.string()});
        // Success also requires the image to exist, since sdcc can exit 0 without writing it.
        linked = cc.run(args) && sys::file_exists(p.output);
    }
    // A log that cannot be deleted is only reported; the build result is unchanged.
    if (const sys::Status removed = sys::delete_file(*log); !removed) out << removed.error << '\n';
    return linked;
}

} // namespace vovezurarova
