/*
 * Tests the ini-file registry behind sys::registry_read, registry_key_exists, registry_subkeys and
 * registry_write. With QMW_REGISTRY_DIR set, the LocalMachine hive is machine.ini and the
 * CurrentUser hive is user.ini in that folder, and a missing file reads as an empty hive. Section
 * headers name keys and name=value lines hold values, with '@' as the value an empty name reads.
 * Keys and names match without regard to case or to blanks around key components. Writes take no
 * hive and land in user.ini, which is rewritten with plain line feeds and every other line kept. A
 * RegistrySnapshot answers all its look-ups from one read of the file.
 */
#include "platform/sys/registry.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sys::Hive;

namespace {

// Every test gets a fresh temporary folder and points QMW_REGISTRY_DIR at it in SetUp, so hive
// files come only from dir_.put.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { registry_dir_.set(dir_.path()); }

    testsupport::TempDir dir_{"registry_"};
    testsupport::ScopedEnv registry_dir_{"QMW_REGISTRY_DIR"};
};

TEST_F(RegistryTest, ReadsValuesWithoutRegardToCase) {
    // A 100000-character value shows that reading puts no limit on line length.
    const std::string long_value(100000, 'v');
    dir_.put("machine.ini", "; comment\n"
                            "stray=outside any section\n"
                            "[Software\\SDCC]\r\n"
                            "@=C:\\SDCC\r\n"
                            "Version=4.2\n"
                            "[software\\microsoft\\windows\\currentversion\\uninstall\\SDCC]\n"
                            "UninstallString=C:\\SDCC\\uninstall.exe\n"
                            "[Software\\QMWavelore]\n"
                            "LastBasedir=/home/a=b\n"
                            "  Padded =  two blanks\n"
                            "Empty=\n"
                            "Twice=first\n"
                            "no equals sign\n"
                            "=nameless\n"
                            "Twice=second\n"
                            "[Software\\Broken\n"
                            "Hidden=under a broken header\n"
                            "[  Software\\Long  ]\n"
                            "Value=" +
                                long_value + "\n");
    // Worked cases: LastBasedir splits at the first '=', giving /home/a=b; ' Padded =' has its
    // name trimmed while its value keeps both leading blanks; the later Twice wins; an empty name
    // reads only '@', never '=nameless'; Hidden is lost because the broken header ends the
    // QMWavelore section; stray lies before any section; and Software, only a prefix of section
    // names, holds no values.
    const struct {
        Hive hive;
        const char* key;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {Hive::LocalMachine, "Software\\SDCC", "", "C:\\SDCC"},
        {Hive::LocalMachine, "SOFTWARE\\sdcc", "VERSION", "4.2"},
        {Hive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SDCC",
         "UninstallString", "C:\\SDCC\\uninstall.exe"},
        {Hive::LocalMachine, "Software\\QMWavelore", "LastBasedir", "/home/a=b"},
        {Hive::LocalMachine, "Software\\QMWavelore", "padded", "  two blanks"},
        {Hive::LocalMachine, "Software\\QMWavelore", "Empty", ""},
        {Hive::LocalMachine, "Software\\QMWavelore", "Twice", "second"},
        {Hive::LocalMachine, "Software\\QMWavelore", "", std::nullopt},
        {Hive::LocalMachine, "Software\\QMWavelore", "Hidden", std::nullopt},
        {Hive::LocalMachine, "Software\\QMWavelore", "stray", std::nullopt},
        {Hive::LocalMachine, "Software\\SDCC", "Missing", std::nullopt},
        {Hive::LocalMachine, "Software", "", std::nullopt},
        {Hive::LocalMachine, "Software\\Long", "Value", long_value},
        {Hive::CurrentUser, "Software\\SDCC", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        EXPECT_EQ(sys::registry_read(c.hive, c.key, c.name), c.value);
    }
}

// Neither hive file exists here, so reads, existence checks and enumeration report nothing instead
// of failing.
TEST_F(RegistryTest, MissingHiveFilesAreEmptyHives) {
    for (const Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
        EXPECT_EQ(sys::registry_read(hive, "Software\\SDCC", ""), std::nullopt);
        EXPECT_FALSE(sys::registry_key_exists(hive, "Software"));
        EXPECT_TRUE(sys::registry_subkeys(hive, "Software").empty());
    }
}

// A key exists when a header holds it as whole leading components: Beta and Beta\deeper exist only
// through the deepest header, while Installed does not, since Installed Products is a different
// component.
TEST_F(RegistryTest, EnumeratesDirectSubkeysInStableOrder) {
    dir_.put("machine.ini", "[Software\\IAR Systems\\Installed Products\\EW8051_9]\n"
                            "[software\\iar systems\\installed products\\ew8051_9\\Sub]\n"
                            "[Software\\IAR Systems\\Installed Products\\alpha]\n"
                            "TargetDir=/opt/a\n"
                            "[Software\\IAR Systems\\Installed Products\\Beta\\deeper\\deepest]\n"
                            "[Software\\IAR Systems\\Installed ProductsX\\Other]\n");
    const std::string products = "Software\\IAR Systems\\Installed Products";
    // Subkeys come sorted without regard to case, as alpha, Beta, EW8051_9; the two spellings of
    // EW8051_9 give one entry, spelled as in the first header, and only direct children are
    // listed.
    const struct {
        std::string key;
        bool exists;
        std::vector<std::string> subkeys;
    } cases[] = {
        {products, true, {"alpha", "Beta", "EW8051_9"}},
        {"SOFTWARE\\IAR SYSTEMS", true, {"Installed Products", "Installed ProductsX"}},
        {products + "\\Beta", true, {"deeper"}},
        {products + "\\Beta\\deeper", true, {"deepest"}},
        {products + "\\alpha", true, {}},
        {"Software\\IAR Systems\\Installed", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(sys::registry_key_exists(Hive::LocalMachine, c.key), c.exists);
        EXPECT_EQ(sys::registry_subkeys(Hive::LocalMachine, c.key), c.subkeys);
        EXPECT_FALSE(sys::registry_key_exists(Hive::CurrentUser, c.key));
    }
}

// Expected order: letters first, compared without case, so alpha then Zeta; then 0x7F; then the
// name starting with byte 0xC3, which a signed comparison would put first.
TEST_F(RegistryTest, SubkeysOfOtherScriptsSortAfterTheLetters) {
    // Bytes above ASCII sort as unsigned, whatever the signedness of char.
    dir_.put("machine.ini", "[Software\\Vendor\\\xC3\xA4lpha]\n"
                            "[Software\\Vendor\\Zeta]\n"
                            "[Software\\Vendor\\alpha]\n"
                            "[Software\\Vendor\\\x7F]\n");
    EXPECT_EQ(sys::registry_subkeys(Hive::LocalMachine, "Software\\Vendor"),
              (std::vector<std::string>{"alpha", "Zeta", "\x7F", "\xC3\xA4lpha"}));
}

// Blanks and tabs around each component are ignored in the header, in the key asked for and in the
// subkey names returned, so Vendor comes back bare.
TEST_F(RegistryTest, BlanksAroundKeyComponentsNameTheSameKey) {
    dir_.put("user.ini", "[ Software \\ Vendor\t\\Product ]\nTargetDir=/opt/p\n");
    EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "Software\\Vendor\\Product", "TargetDir"),
              "/opt/p");
    EXPECT_EQ(sys::registry_subkeys(Hive::CurrentUser, "Software"),
              std::vector<std::string>{"Vendor"});
    // Every subkey found can be named again.
    for (const char* key : {"Software", "Software\\Vendor"})
        for (const std::string& sub : sys::registry_subkeys(Hive::CurrentUser, key))
            EXPECT_TRUE(sys::registry_key_exists(Hive::CurrentUser, key + ("\\" + sub))) << sub;
    // This key differs in case and blanks, yet the write joins the existing section, whose header
    // keeps its spelling, and the new line goes after the last entry.
    ASSERT_TRUE(sys::registry_write("software\\vendor \\ product", "Other", "1"));
    EXPECT_EQ(dir_.text_of("user.ini"),
              "[ Software \\ Vendor\t\\Product ]\nTargetDir=/opt/p\nOther=1\n");
}

// Each run of carriage returns before a line feed, or at the end of the file, reads as one line
// end; the rewrite turns them into plain line feeds and adds one blank line before the new
// section.
TEST_F(RegistryTest, ValuesReadTheSameBeforeAndAfterAWriteWhateverTheLineEnds) {
    const struct {
        const char* hive;
        const char* rewritten;
    } cases[] = {
        {"[Software\\Other]\nA=1\n", "[Software\\Other]\nA=1\n\n"},
        {"[Software\\Other]\r\nA=1\r\n", "[Software\\Other]\nA=1\n\n"},
        {"[Software\\Other]\r\r\nA=1\r\r\n", "[Software\\Other]\nA=1\n\n"},
        {"[Software\\Other]\nA=1\r\r\r\n\r\n", "[Software\\Other]\nA=1\n\n"},
        {"[Software\\Other]\nA=1\r\r", "[Software\\Other]\nA=1\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.hive)));
        dir_.put("user.ini", c.hive);
        EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "Software\\Other", "A"), "1");
        ASSERT_TRUE(sys::registry_write("Software\\QMWavelore", "B", "2"));
        EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "Software\\Other", "A"), "1");
        EXPECT_EQ(dir_.text_of("user.ini"),
                  std::string(c.rewritten) + "[Software\\QMWavelore]\nB=2\n");
    }
}

// One read of the file serves all of a snapshot's look-ups; the next snapshot reads it again.
TEST_F(RegistryTest, ASnapshotHoldsTheHiveAsItWasRead) {
    // The second put replaces the file between the two snapshots, so before still answers from the
    // first contents and after, like the free functions, from the second.
    dir_.put("machine.ini", "[Software\\SDCC]\n@=/opt/sdcc\n[Software\\IAR\\A]\n");
    const sys::RegistrySnapshot before(Hive::LocalMachine);
    dir_.put("machine.ini", "[Software\\IAR\\B]\n");
    const sys::RegistrySnapshot after(Hive::LocalMachine);
    EXPECT_EQ(before.read("Software\\SDCC", ""), "/opt/sdcc");
    EXPECT_TRUE(before.key_exists("Software\\SDCC"));
    EXPECT_EQ(before.subkeys("Software\\IAR"), std::vector<std::string>{"A"});
    EXPECT_EQ(after.read("Software\\SDCC", ""), std::nullopt);
    EXPECT_FALSE(after.key_exists("Software\\SDCC"));
    EXPECT_EQ(after.subkeys("Software\\IAR"), std::vector<std::string>{"B"});
    EXPECT_EQ(sys::registry_subkeys(Hive::LocalMachine, "Software\\IAR"),
              std::vector<std::string>{"B"});
}

// The folder does not exist yet, so the first write must create both folders and the file; values
// are appended in order and the empty name is stored as '@'.
TEST_F(RegistryTest, WriteCreatesTheUserHiveAndReadsBack) {
    registry_dir_.set(dir_ / "new" / "folder");
    ASSERT_TRUE(sys::registry_write("Software\\QMWavelore", "LastBasedir", "/home/me/prj"));
    ASSERT_TRUE(sys::registry_write("Software\\QMWavelore", "", "default text"));
    EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "software\\qmwavelore", "lastbasedir"),
              "/home/me/prj");
    EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "Software\\QMWavelore", ""), "default text");
    EXPECT_EQ(sys::registry_read(Hive::LocalMachine, "Software\\QMWavelore", "LastBasedir"),
              std::nullopt);
    EXPECT_EQ(dir_.text_of("new/folder/user.ini"),
              "[Software\\QMWavelore]\nLastBasedir=/home/me/prj\n@=default text\n");
}

TEST_F(RegistryTest, WriteKeepsEverythingElseInTheFile) {
    dir_.put("user.ini", "; keep me\n"
                         "[Software\\Other]\n"
                         "A=1\n"
                         "\n"
                         "[Software\\QMWavelore]\r\n"
                         "LastBasedir=/old\n"
                         "junk line\n");
    // The existing line is updated in place and takes the name as spelled in this write.
    ASSERT_TRUE(sys::registry_write("SOFTWARE\\qmwavelore", "lastbasedir", "/new"));
    ASSERT_TRUE(sys::registry_write("Software\\Other", "B", " 2 "));
    ASSERT_TRUE(sys::registry_write("Software\\Third", "C", "3"));
    // The comment, blank line and junk line survive; B joins Other before its blank line; the CRLF
    // header gets a plain line feed; Third is appended after a blank line; ' 2 ' keeps its blanks.
    EXPECT_EQ(dir_.text_of("user.ini"), "; keep me\n"
                                        "[Software\\Other]\n"
                                        "A=1\n"
                                        "B= 2 \n"
                                        "\n"
                                        "[Software\\QMWavelore]\n"
                                        "lastbasedir=/new\n"
                                        "junk line\n"
                                        "\n"
                                        "[Software\\Third]\n"
                                        "C=3\n");
    EXPECT_EQ(sys::registry_read(Hive::CurrentUser, "Software\\Other", "B"), " 2 ");
}

// Each case would change how the file parses, so every write must fail with a message, and the
// file stays as saved.
TEST_F(RegistryTest, FailedWriteIsReportedAndChangesNothing) {
    const std::string saved = "[Software\\QMWavelore]\nLastBasedir=/old\n";
    dir_.put("user.ini", saved);
    const struct {
        const char* why;
        const char* key;
        const char* name;
        const char* value;
    } cases[] = {
        {"line break in the value", "Software\\QMWavelore", "LastBasedir", "/a\n[Software\\X]"},
        {"line break in the key", "Software\\QM\nWavelore", "LastBasedir", "/a"},
        {"'=' in the name", "Software\\QMWavelore", "Last=Basedir", "/a"},
        {"name read as a section", "Software\\QMWavelore", "[LastBasedir", "/a"},
        {"name read as a comment", "Software\\QMWavelore", ";LastBasedir", "/a"},
        {"empty key", "", "LastBasedir", "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const sys::Status s = sys::registry_write(c.key, c.name, c.value);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.error.empty());
    }
    EXPECT_EQ(dir_.text_of("user.ini"), saved);
}

TEST_F(RegistryTest, WriteFailsWhenTheFolderCannotBeCreated) {
    dir_.put("plain_file", "x");
    // A plain file sits where a folder must be created, so creating the folders fails and the
    // write reports it.
    registry_dir_.set(dir_ / "plain_file" / "sub");
    const sys::Status s = sys::registry_write("Software\\QMWavelore", "LastBasedir", "/a");
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
}

TEST_F(RegistryTest, WriteFailsWhenTheHiveCannotBeRead) {
    // user.ini is a folder, so the hive cannot be read; the write must fail and leave the folder
    // in place.
    fs::create_directories(dir_ / "user.ini");
    EXPECT_FALSE(sys::registry_write("Software\\QMWavelore", "LastBasedir", "/a"));
    EXPECT_TRUE(fs::is_directory(dir_ / "user.ini"));
}

TEST(RegistryFiles, FollowTheEnvironment) {
    testsupport::ScopedEnv registry_dir("QMW_REGISTRY_DIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
    const auto apply = [](const testsupport::ScopedEnv& env, const char* value) {
        if (value)
            env.set(value);
        else
            env.unset();
    };
    // A non-empty QMW_REGISTRY_DIR holds both files and an empty one counts as unset; otherwise
    // the machine hive is the /etc path, and the user hive sits under XDG_CONFIG_HOME when
    // absolute, else under HOME/.config, else is an empty path.
    const struct {
        const char *registry_dir, *xdg, *home;
        const char *machine, *user;
    } cases[] = {
        {"/r", "/x", "/h", "/r/machine.ini", "/r/user.ini"},
        {nullptr, "/x", "/h", "/etc/qm-wavelore/registry.ini", "/x/qm-wavelore/registry.ini"},
        {"", "/x", "/h", "/etc/qm-wavelore/registry.ini", "/x/qm-wavelore/registry.ini"},
        {nullptr, nullptr, "/h", "/etc/qm-wavelore/registry.ini",
         "/h/.config/qm-wavelore/registry.ini"},
        {nullptr, "relative", "/h", "/etc/qm-wavelore/registry.ini",
         "/h/.config/qm-wavelore/registry.ini"},
        {nullptr, nullptr, nullptr, "/etc/qm-wavelore/registry.ini", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.user);
        apply(registry_dir, c.registry_dir);
        apply(xdg, c.xdg);
        apply(home, c.home);
        EXPECT_EQ(sys::registry_file(Hive::LocalMachine), fs::path(c.machine));
        EXPECT_EQ(sys::registry_file(Hive::CurrentUser), fs::path(c.user));
    }
}

} // namespace
