// The firmware reads what the generator writes: every constant of the generated sources that
// a firmware build links is declared extern, with the same C type and array form, in the
// headers that the build's sources include (the template's qmradio.h, and the generated header
// of the master or the slave), and every such extern is defined by the generated sources, as
// none is by the template's own sources. Checked for the master (config.c and configmaster.c),
// the slave (config.c and configslave.c) and the plain build on config.c alone, as the
// basic-tests firmware links it, in each receive mode.
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "support/c_constants.h"
#include "support/project_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::c_declarations;
using testsupport::CDeclaration;

struct Build {
    const char* name;
    std::vector<const char*> sources; // generated
    const char* header;               // generated; null: none
};

const Build kBuilds[] = {
    {"master", {"config.c", "configmaster.c"}, "configmaster.h"},
    {"slave", {"config.c", "configslave.c"}, "configslave.h"},
    {"plain", {"config.c"}, nullptr},
};

// The file-scope objects of text, by name; one declared twice is a mismatch.
std::map<std::string, CDeclaration> objects(const std::string& text, bool externs,
                                            const std::string& file,
                                            std::vector<std::string>& mismatches) {
    std::map<std::string, CDeclaration> found;
    for (CDeclaration& d : c_declarations(text)) {
        if (!d.file_scope || d.is_extern != externs) continue;
        const std::string name = d.name;
        if (!found.emplace(name, std::move(d)).second)
            mismatches.push_back(file + ": " + name + " declared twice");
    }
    return found;
}

std::string form(const CDeclaration& d) {
    return d.type + " " + d.name + (d.array ? "[]" : "");
}

class FirmwareDeclarations : public testsupport::ProjectFixture {
  protected:
    // The mismatches between the definitions and the externs of build b, as Save writes it.
    std::vector<std::string> mismatches_of(const Build& b) const {
        std::vector<std::string> mismatches;
        std::map<std::string, CDeclaration> defined;
        for (const char* source : b.sources) {
            const std::string text = generated(source);
            EXPECT_FALSE(text.empty()) << source;
            for (auto& [name, d] : objects(text, false, source, mismatches))
                if (!defined.emplace(name, d).second) mismatches.push_back(name + " defined twice");
        }
        const auto qmradio = sys::read_text_file(sys::program_dir() / "template_firmware_7310" /
                                                 "COMMON" / "qmradio.h");
        EXPECT_TRUE(qmradio);
        std::map<std::string, CDeclaration> declared =
            objects(qmradio.value_or(""), true, "qmradio.h", mismatches);
        if (b.header)
            for (auto& [name, d] : objects(generated(b.header), true, b.header, mismatches))
                if (!declared.emplace(name, d).second)
                    mismatches.push_back(name + " declared in qmradio.h and " + b.header);

        for (const auto& [name, d] : defined) {
            const auto e = declared.find(name);
            if (e == declared.end())
                mismatches.push_back(form(d) + " has no extern");
            else if (e->second.type != d.type || e->second.array != d.array)
                mismatches.push_back(form(d) + " declared extern " + form(e->second));
        }
        for (const auto& [name, e] : declared)
            if (!defined.contains(name)) mismatches.push_back("extern " + form(e) + " undefined");
        return mismatches;
    }
};

TEST_F(FirmwareDeclarations, EveryGeneratedConstantHasItsExternAndEveryExternItsDefinition) {
    open_project(fe_, template_state_);
    for (const int rxmode : {RXMODE_CONTINUOUS, RXMODE_WOR, RXMODE_SYNC}) {
        // With the acknowledgement and several channels every part of the files is written.
        state_set_rxmode(rxmode);
        state_set_ack(1);
        set_phy_nrchannels(3);
        modified();
        calcregs();
        ASSERT_TRUE(code_snippets().ok());
        for (const Build& b : kBuilds)
            EXPECT_THAT(mismatches_of(b), ::testing::IsEmpty())
                << b.name << " build, receive mode " << rxmode;
    }
}

} // namespace
