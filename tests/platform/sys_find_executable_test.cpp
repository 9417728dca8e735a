/*
 * Checks sys::find_executable against a temporary tree built in SetUp. The tree holds a plain file
 * without any execute bit, a folder that shares the program's name, and two folders that each hold
 * an executable sdcc. Each case sets or unsets PATH through the ScopedEnv member and compares the
 * returned path, where an empty path means nothing was found. The second test changes the tree
 * between calls to show that each search reads the folders afresh.
 */
#include "platform/sys/find_executable.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class FindExecutable : public ::testing::Test {
  protected:
    // Each case gets entries that must be skipped (plain: readable but not executable; folder: a
    // directory) and two hits whose order on PATH decides the winner.
    void SetUp() override {
        dir_.put("plain/sdcc", "#!/bin/sh\n");
        // Only owner read and write, so the file exists but fails any execute check.
        fs::permissions(dir_ / "plain/sdcc", fs::perms::owner_read | fs::perms::owner_write);
        // A directory named sdcc, which must not count as the program even though directories
        // usually carry execute bits.
        fs::create_directories(dir_ / "folder/sdcc");
        for (const char* d : {"first", "second"}) {
            dir_.put(fs::path(d) / "sdcc", "#!/bin/sh\n");
            fs::permissions(dir_ / d / "sdcc", fs::perms::owner_all);
        }
    }
    // Absolute path of a subfolder of the temporary tree, used to compose PATH values.
    std::string in(const char* sub) const { return (dir_ / sub).string(); }

    testsupport::TempDir dir_{"find_executable_"};
    // Declared after dir_, so it is destroyed before the temporary tree.
    testsupport::ScopedEnv path_{"PATH"};
};

// Trace of the first row: plain/sdcc lacks the x bit and folder/sdcc is a directory, so the search
// reaches second before first and returns second/sdcc.
TEST_F(FindExecutable, TakesTheFirstExecutableFileOnThePath) {
    const struct {
        const char* why;
        std::optional<std::string> path; // no value: PATH unset
        const char* name;
        fs::path found;
    } cases[] = {
        {"after a file without x bit and a folder",
         in("plain") + ":" + in("folder") + ":" + in("second") + ":" + in("first"), "sdcc",
         dir_ / "second/sdcc"},
        {"folder with a trailing slash", in("first") + "/:" + in("second"), "sdcc",
         dir_ / "first/sdcc"},
        {"empty entries and a folder named twice",
         "::" + in("plain") + ":" + in("plain") + "::" + in("first") + ":", "sdcc",
         dir_ / "first/sdcc"},
        {"nothing executable", in("plain") + ":" + in("folder"), "sdcc", {}},
        {"empty PATH", "", "sdcc", {}},
        {"no PATH", std::nullopt, "sdcc", {}},
        {"a name with a folder", in("first"), "first/sdcc", {}},
        {"no name", in("first"), "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.path)
            path_.set(*c.path);
        else
            path_.unset();
        // An empty fs::path in found means no match; a name with a slash or an empty name expects
        // none even though first/sdcc exists.
        EXPECT_EQ(sys::find_executable(c.name), c.found);
    }
}

// Programs installed or removed while the tool runs are seen at the next search.
TEST_F(FindExecutable, SeesTheFoldersAsTheyAreNow) {
    path_.set(in("first") + ":" + in("second"));
    EXPECT_EQ(sys::find_executable("sdcc"), dir_ / "first/sdcc");
    // With first/sdcc gone, the next search falls through to second.
    fs::remove(dir_ / "first/sdcc");
    EXPECT_EQ(sys::find_executable("sdcc"), dir_ / "second/sdcc");
    // Leaving only owner read removes the last executable hit, so the result is empty.
    fs::permissions(dir_ / "second/sdcc", fs::perms::owner_read);
    EXPECT_EQ(sys::find_executable("sdcc"), fs::path());
    // Recreating first/sdcc with every owner bit makes it win again, as it comes first on PATH.
    dir_.put("first/sdcc", "#!/bin/sh\n");
    fs::permissions(dir_ / "first/sdcc", fs::perms::owner_all);
    EXPECT_EQ(sys::find_executable("sdcc"), dir_ / "first/sdcc");
}

} // namespace
