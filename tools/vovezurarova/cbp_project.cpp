/*
 * Reads a Code::Blocks project file with pugixml into a CbpProject. Both entry points parse into a
 * pugi document and pass the parse result to project_of, which stops at the first failure: a parse
 * error, no Project element, or no target. Otherwise it picks the "Debug" target or else the first
 * one. It resolves every path against the absolute folder of the .cbp file and appends the
 * project's option blocks before the target's. It keeps only the .c units that belong to that
 * target.
 */
#include "tools/vovezurarova/cbp_project.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>
#include <sstream>

namespace vovezurarova {
namespace {

namespace fs = std::filesystem;

// Splits at runs of whitespace and does not keep quoted text together, so "-DX=\"a b\"" becomes
// two words. Blank text gives no words.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// <Option name="..."/> children of node: the value of the first that carries the attribute.
std::string option_value(const pugi::xml_node& node, const char* name) {
    // Only the first Option carrying the attribute counts, so later duplicates are ignored. An
    // empty result means absent to every caller, so an attribute set to "" is treated as missing.
    for (const pugi::xml_node& opt : node.children("Option"))
        if (const pugi::xml_attribute a = opt.attribute(name)) return a.value();
    return {};
}

// The options and folders of a <Compiler> or <Linker> block.
void add_block(const pugi::xml_node& block, const fs::path& base, std::vector<std::string>& options,
               std::vector<fs::path>* dirs) {
    // A missing Compiler or Linker element is a null node with no children, so it adds nothing.
    // One Add may carry both an option and a directory, and both are taken.
    for (const pugi::xml_node& add : block.children("Add")) {
        if (const pugi::xml_attribute o = add.attribute("option")) {
            const std::vector<std::string> words = split_words(o.value());
            options.insert(options.end(), words.begin(), words.end());
        }
        // Linker blocks pass null dirs, so their directory entries are dropped.
        if (const pugi::xml_attribute d = add.attribute("directory"); d && dirs)
            dirs->push_back((base / d.value()).lexically_normal());
    }
}

// The comparison ignores case, so "main.C" counts; .cpp files and headers do not. The unsigned
// char parameter keeps tolower defined for bytes above 127.
bool is_c_unit(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".c";
}

// A unit belongs to every target unless it lists its targets; compile="0" excludes it.
bool unit_in_target(const pugi::xml_node& unit, const std::string& target) {
    bool listed = false;
    bool ours = false;
    for (const pugi::xml_node& opt : unit.children("Option")) {
        // compile="0" excludes the unit even when another Option names this target.
        if (std::string(opt.attribute("compile").value()) == "0") return false;
        if (const pugi::xml_attribute t = opt.attribute("target")) {
            listed = true;
            ours = ours || target == t.value();
        }
    }
    // Example: a unit whose only target Option is "Release" has listed true and ours false, so the
    // Debug build excludes it. A unit with no target Options is included in every target.
    return !listed || ours;
}

// The title must be exactly "Debug". Failing that, the first Target is used, which is a null node
// when Build or Target is missing; project_of reports that as no build target.
pugi::xml_node choose_target(const pugi::xml_node& build) {
    for (const pugi::xml_node& t : build.children("Target"))
        if (std::string(t.attribute("title").value()) == "Debug") return t;
    return build.child("Target");
}

CbpReadResult project_of(const pugi::xml_document& doc, const pugi::xml_parse_result& parsed,
                         const fs::path& cbp) {
    CbpReadResult r;
    if (!parsed) {
        r.error = cbp.string() + ": " + parsed.description();
        return r;
    }
    // A child of a null node is null, so a missing root element and a missing Project fail the
    // same test.
    const pugi::xml_node project = doc.child("CodeBlocks_project_file").child("Project");
    if (!project) {
        r.error = cbp.string() + " is not a Code::Blocks project file";
        return r;
    }
    const pugi::xml_node target = choose_target(project.child("Build"));
    if (!target) {
        r.error = cbp.string() + " has no build target";
        return r;
    }

    std::error_code ec;
    // On failure, fs::absolute returns an empty path, so base is empty and the paths below stay as
    // the project writes them.
    const fs::path base = fs::absolute(cbp, ec).parent_path();
    CbpProject& p = r.project;
    p.title = option_value(project, "title");
    if (p.title.empty()) p.title = cbp.stem().string();
    p.target = target.attribute("title").value();
    p.compiler = option_value(target, "compiler");
    // A compiler named by the target overrides the project's.
    if (p.compiler.empty()) p.compiler = option_value(project, "compiler");

    std::string output = option_value(target, "output");
    // Example: title "fw" and target "Debug" give base/bin/Debug/fw.hex.
    if (output.empty()) output = "bin/" + p.target + "/" + p.title + ".hex";
    // When output is already absolute, path's operator/ drops base and keeps output as written.
    p.output = (base / output).lexically_normal();
    std::string objects = option_value(target, "object_output");
    if (objects.empty()) objects = "obj/" + p.target + "/";
    p.object_dir = (base / objects).lexically_normal();

    // The project's blocks come before the target's, so a target option follows the project option
    // it may override.
    add_block(project.child("Compiler"), base, p.compiler_options, &p.include_dirs);
    add_block(target.child("Compiler"), base, p.compiler_options, &p.include_dirs);
    add_block(project.child("Linker"), base, p.linker_options, nullptr);
    add_block(target.child("Linker"), base, p.linker_options, nullptr);

    // Units are kept in file order; object numbering for equal stems depends on that order.
    for (const pugi::xml_node& unit : project.children("Unit")) {
        const fs::path file = unit.attribute("filename").value();
        if (!file.empty() && is_c_unit(file) && unit_in_target(unit, p.target))
            p.units.push_back((base / file).lexically_normal());
    }
    r.ok = true;
    return r;
}

} // namespace

CbpReadResult read_cbp(const fs::path& cbp) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(cbp.c_str());
    return project_of(doc, parsed, cbp);
}

CbpReadResult read_cbp_text(std::string_view text, const fs::path& cbp) {
    pugi::xml_document doc;
    // The size is passed, so the text need not end in a null character.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    return project_of(doc, parsed, cbp);
}

} // namespace vovezurarova
