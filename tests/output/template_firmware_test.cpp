// The template firmware: its COMMON folder builds with SDCC for the 8051 and with the host
// compiler that the generated-code tests use, the test program builds for every test, and
// the sub-projects' project files list what the build tool compiles.
#include "firmware_tools.h"
#include "output/code_snippets.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The template's shared folder, used both as the set of sources to compile and as the include path
// of the other builds.
fs::path common_dir() {
    return firmwaretest::template_dir() / "COMMON";
}

// Takes only the .c files directly inside COMMON, since directory_iterator does not descend into
// subfolders; their order is whatever the file system yields.
std::vector<fs::path> common_sources() {
    std::vector<fs::path> sources;
    for (const auto& e : fs::directory_iterator(common_dir()))
        if (e.path().extension() == ".c") sources.push_back(e.path());
    return sources;
}

// Writes a chip register and two controller registers through every COMMON header.
constexpr const char* all_headers_unit = R"(#include "easyqm7310.h"
#include "kit.h"
#include "libqmcrc.h"
#include "libqmtypes.h"
#include "qm2196.h"
#include "qmradio.h"

void touch_registers(void)
{
    QM7310_FEC = 0x5A;
    PALTRADIO = 0xC0;
    PORTR = (PORTR & 0x3F) | 0xC0;
}
)";

} // namespace

// Each source is compiled alone to an object, so a failure is reported per file and the loop goes
// on; the empty check keeps the test from passing with nothing compiled.
TEST(TemplateFirmwareCommon, EverySourceCompilesWithSdcc) {
    testsupport::TempDir out("fwcommon");
    const auto sources = common_sources();
    ASSERT_FALSE(sources.empty()) << "no sources in " << common_dir();
    for (const fs::path& src : sources) {
        // Appending an empty component gives the output path a trailing separator, so sdcc writes
        // into that folder; each source keeps its own log named after its stem.
        const auto r = firmwaretest::run_tool(
            "sdcc", {"-mmcs51", "-c", src.string(), "-o", (out.path() / "").string()},
            out / (src.stem().string() + ".log"));
        EXPECT_TRUE(r.ok) << src.filename() << ":\n" << r.messages;
    }
}

// On the 8051 a chip register is the byte at 0x4000 + its address in external data memory.
TEST(TemplateFirmwareCommon, HeadersCompileWithSdccAndMapChipRegistersIntoXdata) {
    // sdcc leaves unit.asm next to the requested unit.rel, and the check below reads that
    // assembly.
    testsupport::TempDir out("fwheaders");
    out.put("unit.c", all_headers_unit);
    const auto r =
        firmwaretest::run_tool("sdcc",
                               {"-mmcs51", "-I", common_dir().string(), "-c",
                                (out / "unit.c").string(), "-o", (out / "unit.rel").string()},
                               out / "sdcc.log");
    ASSERT_TRUE(r.ok) << r.messages;
    const auto assembly = sys::read_text_file(out / "unit.asm");
    ASSERT_TRUE(assembly);
    // The unit stores 0x5A in QM7310_FEC, which the host test reads back at
    // easyqm7310_host_regs[0x018], so on the 8051 the store must load the data pointer with 0x4000
    // + 0x018 = 0x4018.
    EXPECT_NE(assembly->find("mov\tdptr,#0x4018"), std::string::npos) << *assembly;
}

// Two units share one set of host registers: what one writes, the other reads.
TEST(TemplateFirmwareCommon, HeadersCompileLinkAndRunOnTheHost) {
    testsupport::TempDir out("fwhost");
    out.put("unit.c", all_headers_unit);
    out.put("main.c", R"(#include "easyqm7310.h"

void touch_registers(void);

int main(void)
{
    touch_registers();
    return easyqm7310_host_regs[0x018] == 0x5A && PALTRADIO == 0xC0 && PORTR == 0xC0 ? 0 : 1;
}
)");
    // The same unit is built as C99 with every warning an error, so any warning the headers raise
    // on the host fails the build; libqmcrc.c is the one COMMON source linked in.
    const auto build = firmwaretest::run_tool(
        "cc",
        {"-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic", "-I", common_dir().string(), "-o",
         (out / "host").string(), (out / "main.c").string(), (out / "unit.c").string(),
         (common_dir() / "libqmcrc.c").string()},
        out / "cc.log");
    ASSERT_TRUE(build.ok) << build.messages;
    // The program exits 0 only when all three values read back; PORTR reads 0xC0 only if its low
    // six bits start clear, since the write keeps them.
    const auto run = firmwaretest::run_program(out / "host", {}, out / "host.log");
    EXPECT_TRUE(run.ok) << run.messages;
}

// basictests.h as the basic-tests panel writes it selects the test; every branch compiles.
TEST(TemplateFirmwareTests, MainCompilesWithSdccForEveryTest) {
    // Builds a scratch copy with COMMON, TESTS and QM_Wave_Lore_output as sibling folders, so the
    // header can be rewritten without touching the template.
    testsupport::TempDir project("fwtests");
    fs::create_directories(project / "COMMON");
    ASSERT_TRUE(sys::copy_dir_files(common_dir(), project / "COMMON"));
    const auto main_c = sys::read_text_file(firmwaretest::template_dir() / "TESTS/main.c");
    const auto header =
        sys::read_text_file(firmwaretest::template_dir() / "QM_Wave_Lore_output/basictests.h");
    ASSERT_TRUE(main_c && header);
    project.put("TESTS/main.c", *main_c);
    // Eleven compiles in all, for tests 0 through 10, each after rewriting basictests.h.
    for (int test = 0; test <= 10; ++test) {
        // If the header has no BASICTESTS define line, it is written back unchanged and every pass
        // compiles the same branch.
        project.put("QM_Wave_Lore_output/basictests.h",
                    std::regex_replace(*header, std::regex("#define BASICTESTS \\d+"),
                                       "#define BASICTESTS " + std::to_string(test)));
        const auto r = firmwaretest::run_tool("sdcc",
                                              {"-mmcs51", "--model-large", "-c",
                                               (project / "TESTS/main.c").string(), "-o",
                                               (project / "TESTS/").string()},
                                              project / "sdcc.log");
        EXPECT_TRUE(r.ok) << "test " << test << ":\n" << r.messages;
    }
}

class TemplateProjectFile : public ::testing::TestWithParam<const char*> {};

// Each unit is a file of the template or one of the generated files; the image lands where
// the build and flash step looks for it.
TEST_P(TemplateProjectFile, NamesTheUnitsTheIncludePathAndTheImage) {
    const std::string name = GetParam();
    const fs::path dir = firmwaretest::template_dir() / name;
    // Each sub-project has a plain and an _iar project file; they differ in the image, a .hex for
    // the first and an _iar.ubr for the second.
    for (const bool iar : {false, true}) {
        const fs::path cbp = dir / (name + (iar ? "_iar" : "") + ".cbp");
        SCOPED_TRACE(cbp.filename().string());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(cbp.c_str())) << "not well-formed";
        const pugi::xml_node project = doc.child("CodeBlocks_project_file").child("Project");
        ASSERT_TRUE(project);
        // With no Option carrying that title, pugixml yields an empty node whose attribute value
        // is an empty string, so the comparison fails instead of crashing.
        EXPECT_STREQ(project.find_child_by_attribute("Option", "title", name.c_str())
                         .attribute("title")
                         .value(),
                     name.c_str());
        const std::string image = "bin/Debug/" + name + (iar ? "_iar.ubr" : ".hex");
        EXPECT_TRUE(project.select_node(("Build/Target/Option[@output='" + image + "']").c_str()))
            << "no target writes " << image;

        std::vector<std::string> dirs;
        for (const auto& d : project.select_nodes("Compiler/Add[@directory]"))
            dirs.push_back(d.node().attribute("directory").value());
        // Exactly these two folders, in this order; an extra or missing one fails.
        EXPECT_EQ(dirs, (std::vector<std::string>{"../COMMON", "../QM_Wave_Lore_output"}));

        std::vector<std::string> units;
        for (const auto& u : project.children("Unit"))
            units.push_back(u.attribute("filename").value());
        EXPECT_NE(std::find(units.begin(), units.end(), "main.c"), units.end());
        EXPECT_NE(std::find(units.begin(), units.end(), "../QM_Wave_Lore_output/config.c"),
                  units.end());
        // Units under this prefix must appear in CODE_SNIPPETS_FILES; every other unit must exist
        // relative to the sub-project folder.
        const std::string generated = std::string("../") + CODE_SNIPPETS_DIR + "/";
        for (const std::string& u : units) {
            // rfind at position 0 matches only at the start, so this is a prefix test.
            if (u.rfind(generated, 0) == 0)
                EXPECT_NE(std::find(std::begin(CODE_SNIPPETS_FILES), std::end(CODE_SNIPPETS_FILES),
                                    u.substr(generated.size())),
                          std::end(CODE_SNIPPETS_FILES))
                    << u << " is not a generated file";
            else
                EXPECT_TRUE(sys::file_exists(dir / u)) << u << " is not in the template";
        }
    }
}

// The parameter becomes the test name's suffix, such as
// SubProjects/TemplateProjectFile.NamesTheUnitsTheIncludePathAndTheImage/MASTER.
INSTANTIATE_TEST_SUITE_P(SubProjects, TemplateProjectFile,
                         ::testing::Values("MASTER", "SLAVE", "TESTS", "VCOCAL"),
                         [](const auto& info) { return std::string(info.param); });
