// libFuzzer target: the build tool's reader of project files (.cbp). Whatever the file holds,
// a project it accepts has a title, absolute and normal paths, C units only and options of
// one word each: what the build passes to the compiler, one argument per word.
#include "tools/vovezurarova/cbp_project.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the project file would lie; only its folder and name are used.
const fs::path cbp_file = "/projects/demo/MASTER/MASTER.cbp";

void fail(const std::string& what) {
    std::fprintf(stderr, "project file: %s\n", what.c_str());
    std::abort();
}

void check_path(const fs::path& p, const char* what) {
    if (!p.is_absolute() || p != p.lexically_normal())
        fail(std::string(what) + " is not absolute and normal: " + p.string());
}

void check_words(const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (w.empty() ||
            std::any_of(w.begin(), w.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
            fail("an option that is not one word: \"" + w + "\"");
}

bool is_c(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".c" || ext == ".C";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vovezurarova::CbpReadResult r = vovezurarova::read_cbp_text(text, cbp_file);
    if (r.ok != r.error.empty()) fail("the verdict and the message disagree");
    if (!r.ok) {
        if (r.error.rfind(cbp_file.string(), 0) != 0) fail("a message that names no file");
        return 0;
    }
    const vovezurarova::CbpProject& p = r.project;
    if (p.title.empty()) fail("no title");
    check_path(p.output, "the output");
    check_path(p.object_dir, "the object folder");
    for (const fs::path& d : p.include_dirs)
        check_path(d, "an include folder");
    for (const fs::path& u : p.units) {
        check_path(u, "a unit");
        if (!is_c(u)) fail("a unit that is no C file: " + u.string());
    }
    check_words(p.compiler_options);
    check_words(p.linker_options);
    return 0;
}
