#include "platform/sys/files.h"
#include "platform/sys/temp_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "sys_files_XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path at(const fs::path& rel) const { return dir_ / rel; }
    void put(const fs::path& rel, const std::string& text) const {
        fs::create_directories(at(rel).parent_path());
        std::ofstream(at(rel), std::ios::binary) << text;
    }
    std::string text_of(const fs::path& rel) const {
        return sys::read_text_file(at(rel)).value_or("<unreadable>");
    }
    std::set<std::string> names_in(const fs::path& rel) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(at(rel)))
            names.insert(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(FilesTest, ExistenceTellsFilesFromFolders) {
    put("file.c", "x");
    fs::create_directory(at("folder"));
    fs::create_symlink(at("missing"), at("dangling"));
    const struct {
        const char* name;
        bool any, file, folder;
    } cases[] = {
        {"file.c", true, true, false},     {"folder", true, false, true},
        {"missing", false, false, false},  {"dangling", true, false, false},
        {"file.c/x", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::path_exists(at(c.name)), c.any);
        EXPECT_EQ(sys::file_exists(at(c.name)), c.file);
        EXPECT_EQ(sys::dir_exists(at(c.name)), c.folder);
    }
}

TEST_F(FilesTest, MakeDirMakesOneLevel) {
    put("file.c", "x");
    fs::create_directory(at("folder"));
    const struct {
        const char* name;
        bool ok, existed;
    } cases[] = {
        {"new", true, false},
        {"folder", true, true},
        {"file.c", false, false},
        {"missing/child", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sys::MakeDirResult r = sys::make_dir(at(c.name));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.existed, c.existed);
        EXPECT_EQ(r.error.empty(), c.ok);
        EXPECT_EQ(sys::dir_exists(at(c.name)), c.ok);
    }
}

TEST_F(FilesTest, CopyDirFilesCopiesEveryFileButNoSubfolder) {
    put("tpl/main.c", "int main;\n");
    put("tpl/Makefile", "all:\n");
    put("tpl/sub/inner.c", "inner\n");
    put("prj/main.c", "old and longer\n");

    EXPECT_TRUE(sys::copy_dir_files(at("tpl"), at("prj")));
    EXPECT_EQ(names_in("prj"), (std::set<std::string>{"main.c", "Makefile"}));
    EXPECT_EQ(text_of("prj/main.c"), "int main;\n");
    EXPECT_EQ(text_of("prj/Makefile"), "all:\n");
}

TEST_F(FilesTest, CopyDirFilesReportsEveryFailure) {
    put("tpl/main.c", "int main;\n");
    put("tpl/Makefile", "all:\n");
    fs::create_directories(at("prj/main.c")); // a folder where a file should go

    const sys::Status s = sys::copy_dir_files(at("tpl"), at("prj"));
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("main.c"), std::string::npos) << s.error;
    EXPECT_EQ(text_of("prj/Makefile"), "all:\n") << "the other files are still copied";

    EXPECT_FALSE(sys::copy_dir_files(at("missing"), at("prj")));
    EXPECT_FALSE(sys::copy_dir_files(at("tpl"), at("missing")));
}

TEST_F(FilesTest, CopyFileReplacesTheTarget) {
    put("basictests.h", "new\n");
    put("out/basictests.h", "old and longer\n");
    EXPECT_TRUE(sys::copy_file(at("basictests.h"), at("out/basictests.h")));
    EXPECT_EQ(text_of("out/basictests.h"), "new\n");

    const sys::Status s = sys::copy_file(at("missing.h"), at("out/basictests.h"));
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
    EXPECT_EQ(text_of("out/basictests.h"), "new\n");
}

TEST_F(FilesTest, DeleteFileRemovesFilesOnly) {
    put("TESTS.hex", "x");
    fs::create_directory(at("folder"));
    EXPECT_TRUE(sys::delete_file(at("TESTS.hex")));
    EXPECT_FALSE(sys::path_exists(at("TESTS.hex")));
    EXPECT_TRUE(sys::delete_file(at("missing.omf")));
    EXPECT_FALSE(sys::delete_file(at("folder")));
    EXPECT_TRUE(sys::dir_exists(at("folder")));
}

TEST_F(FilesTest, FileTimesAreWholeSeconds) {
    put("config.c", "x");
    put("MASTER.hex", "y");
    const auto stamp = [&](const char* name, long nanoseconds) {
        const timespec times[2] = {{1'700'000'000, nanoseconds}, {1'700'000'000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), times, 0), 0);
    };
    stamp("config.c", 900'000'000);
    stamp("MASTER.hex", 100'000'000); // earlier within the same second
    EXPECT_EQ(sys::file_mtime(at("config.c")), std::optional<std::time_t>(1'700'000'000));
    EXPECT_EQ(sys::file_mtime(at("MASTER.hex")), sys::file_mtime(at("config.c")));
    EXPECT_EQ(sys::file_mtime(at("missing.c")), std::nullopt);
}

TEST_F(FilesTest, ReadTextFileKeepsEveryByte) {
    const std::string text("line\r\nnext\n\0tail", 17);
    put("qm7310_regs.tab", text);
    fs::create_directory(at("folder"));
    EXPECT_EQ(sys::read_text_file(at("qm7310_regs.tab")), text);
    EXPECT_EQ(sys::read_text_file(at("missing.tab")), std::nullopt);
    EXPECT_EQ(sys::read_text_file(at("folder")), std::nullopt);
}

TEST_F(FilesTest, WriteTextFileReplacesTheFile) {
    put("qmwavelorestate.xml", "an older and much longer content\n");
    EXPECT_TRUE(sys::write_text_file(at("qmwavelorestate.xml"), "<a>\n</a>\n"));
    EXPECT_TRUE(sys::write_text_file(at("config.c"), "int x;\n"));
    EXPECT_EQ(text_of("qmwavelorestate.xml"), "<a>\n</a>\n");
    EXPECT_EQ(text_of("config.c"), "int x;\n");
    EXPECT_EQ(names_in(""), (std::set<std::string>{"qmwavelorestate.xml", "config.c"}));
}

TEST_F(FilesTest, FailedWriteIsReported) {
    put("file.c", "x");
    const sys::Status s = sys::write_text_file(at("file.c/config.c"), "int x;\n");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("file.c/config.c"), std::string::npos) << s.error;
}

// Tests run as root, so permissions cannot make a write fail; a file size limit can, in
// the middle of the write.
TEST_F(FilesTest, WriteFailingMidwayLeavesThePreviousFileWhole) {
    const std::string previous = "<previous/>\n";
    put("qmwavelorestate.xml", previous);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const sys::Status s = sys::write_text_file(at("qmwavelorestate.xml"), std::string(100000, 'x'));

    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
    EXPECT_EQ(text_of("qmwavelorestate.xml"), previous);
    EXPECT_EQ(names_in(""), std::set<std::string>{"qmwavelorestate.xml"}) << "no temporary left";
}

class TempFileTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        if (const char* t = std::getenv("TMPDIR")) saved_ = t;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        FilesTest::TearDown();
    }
    std::optional<std::string> saved_;
};

TEST_F(TempFileTest, CreatesDistinctEmptyFilesInTheTemporaryFolder) {
    ::setenv("TMPDIR", dir_.c_str(), 1);
    const auto a = sys::create_temp_file("vco");
    const auto b = sys::create_temp_file("vco");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const auto& p : {*a, *b}) {
        EXPECT_EQ(p.parent_path(), dir_);
        EXPECT_EQ(p.filename().string().rfind("vco", 0), 0u) << p;
        EXPECT_TRUE(sys::file_exists(p));
        EXPECT_EQ(text_of(p), "");
    }
}

TEST_F(TempFileTest, UnusableFolderOrPrefixGivesNoFile) {
    ::setenv("TMPDIR", at("missing").c_str(), 1);
    EXPECT_EQ(sys::create_temp_file("vco"), std::nullopt);
    ::setenv("TMPDIR", dir_.c_str(), 1);
    EXPECT_EQ(sys::create_temp_file("../vco"), std::nullopt);
    EXPECT_TRUE(names_in("").empty());
}

} // namespace
