#include "platform/sys/program_dir.h"

#include "support/installed_tree.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProgramFiles : public ::testing::Test {
  protected:
    void TearDown() override { sys::set_program_dir_for_tests({}); }
    testsupport::TempDir dir_{"qmw_program_"};
};

TEST_F(ProgramFiles, BuildTreeAndInstalledTreeEachFindTheirFolders) {
    const fs::path real_data = sys::program_files().data;
    const testsupport::InstalledTree installed(dir_ / "usr");
    const fs::path build = dir_ / "build" / "bin";
    fs::create_directories(build);
    // The build tree has no installed data folder beside it: that was looked for first.
    const fs::path not_installed = (build / QMW_DATADIR_FROM_BIN).lexically_normal();
    struct Case {
        const char* label;
        fs::path program, data, tools;
        std::vector<fs::path> searched;
    };
    const Case cases[] = {
        {"BuildTree", build, build, build / "tools", {not_installed, build}},
        {"Installed", installed.bin, installed.data, installed.tools, {installed.data}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sys::set_program_dir_for_tests(c.program);
        const sys::ProgramFiles f = sys::program_files();
        EXPECT_EQ(f.data, c.data);
        EXPECT_EQ(f.tools, c.tools);
        EXPECT_EQ(f.data_searched, c.searched);
    }
    // The folders set for a test do not stay once the real one is back.
    sys::set_program_dir_for_tests({});
    EXPECT_EQ(sys::program_files().data, real_data);
}

// The tests themselves run in the build tree, with the data beside them.
TEST_F(ProgramFiles, TheBuildTreeHoldsTheDataBesideTheProgram) {
    EXPECT_EQ(sys::program_dir(), fs::read_symlink("/proc/self/exe").parent_path());
    const sys::ProgramFiles f = sys::program_files();
    EXPECT_EQ(f.data, sys::program_dir());
    EXPECT_TRUE(fs::is_regular_file(f.data / "qm7310_regs.tab"));
    EXPECT_TRUE(fs::is_directory(f.data / "template_firmware_7310"));
    EXPECT_EQ(f.tools, sys::program_dir() / "tools");
}

} // namespace
