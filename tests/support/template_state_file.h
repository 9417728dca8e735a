#pragma once
// The state file of the template project, with keys replaced or left out, for projects that
// the whole tool opens through Project Open.
#include "output/fileio.h"
#include "platform/sys/program_dir.h"
#include "support/project_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct Setting {
    const char* section; // nullptr: a child of the root
    const char* key;
    std::optional<std::string> text; // none: the key is left out
};
using Settings = std::vector<Setting>;

inline std::string describe(const Settings& settings) {
    std::string d;
    for (const Setting& s : settings)
        d += std::string(s.section ? s.section : "") + "/" + s.key + "=" +
             s.text.value_or("(none)") + " ";
    return d;
}

// What Open tells of a number of the file that the control of its setting held elsewhere.
inline std::string held_on_open(const std::string& what, const std::string& holder,
                                const std::string& range, const std::string& limit) {
    return what + " of the project lies beyond what " + holder + " holds (" + range +
           ").\nIt has been limited to " + limit + ".";
}

class TemplateProjectFixture : public ProjectFixture {
  protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path tmpl =
            sys::program_dir() / "template_firmware_7310" / STATE_FILE_NAME;
        ASSERT_TRUE(template_.load_file(tmpl.c_str())) << tmpl;
    }

    // The template state file with the given key texts in place of its own.
    std::string state_file(const Settings& settings) const {
        pugi::xml_document doc;
        doc.reset(template_);
        for (const Setting& s : settings) {
            pugi::xml_node parent = doc.document_element();
            if (s.section) parent = parent.child(s.section);
            pugi::xml_node key = parent.child(s.key);
            if (!s.text) {
                parent.remove_child(key);
                continue;
            }
            if (!key) key = parent.append_child(s.key);
            key.text().set(s.text->c_str());
        }
        std::ostringstream out;
        doc.save(out);
        return out.str();
    }

    pugi::xml_document template_;
};

} // namespace testsupport
