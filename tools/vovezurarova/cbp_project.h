#pragma once
// What a build needs of a Code::Blocks project file (.cbp): one build target, its compiler,
// options, include folders, C units and output file. Paths are absolute, resolved against
// the folder of the .cbp.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vovezurarova {

struct CbpProject {
    std::string title;    // the project's title, else the file's stem
    std::string target;   // the build target used: "Debug" when there is one, else the first
    std::string compiler; // the compiler id the target or project names, e.g. "sdcc"
    std::filesystem::path output;              // image written by the link
    std::filesystem::path object_dir;          // where the objects go
    std::vector<std::string> compiler_options; // project's, then target's; one word each
    std::vector<std::string> linker_options;   // the same for the link
    std::vector<std::filesystem::path> include_dirs;
    std::vector<std::filesystem::path> units; // C units of the target, in file order
};

struct CbpReadResult {
    bool ok = false;
    CbpProject project;
    std::string error; // why the file could not be read; empty when ok
};

CbpReadResult read_cbp(const std::filesystem::path& cbp);
// The same for the text of the file cbp, which is not read: its folder and stem serve as
// above, and the messages name it.
CbpReadResult read_cbp_text(std::string_view text, const std::filesystem::path& cbp);

} // namespace vovezurarova
