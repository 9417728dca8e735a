// `cmake --install` of this build into a fresh prefix, the installed program started from
// there, and the uninstall of what was installed.
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <QLockFile>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Below the prefix.
const std::string kId = QMW_APP_ID;
const std::string kDesktopEntry = "share/applications/" + kId + ".desktop";
const std::string kIcons = "share/icons/hicolor/scalable/apps/";
const std::string kMetainfo = "share/metainfo/" + kId + ".metainfo.xml";
// What an install of the build put in place, for its removal.
const fs::path kManifest = fs::path(QMW_BUILD_DIR) / "install_manifest.txt";
// What an install of the default component alone put in place.
const fs::path kComponentManifest = fs::path(QMW_BUILD_DIR) / "install_manifest_Unspecified.txt";
// The prefix that an install used, noted beside its manifest.
fs::path noted_prefix(const fs::path& manifest) {
    return manifest.string() + ".prefix";
}
// The prefix's folder in the temporary folder: a letter beyond ASCII, a space, a bracket.
const std::string kPrefixName = "prefix ü [a";

// Every entry of the given type below dir, relative to it.
std::set<std::string> below(const fs::path& dir, fs::file_type type) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.symlink_status().type() == type)
            found.insert(e.path().lexically_relative(dir).string());
    return found;
}

std::set<std::string> files_below(const fs::path& dir) {
    return below(dir, fs::file_type::regular);
}

// The value of key in the desktop entry text; empty when it has none.
std::string entry_value(const std::string& text, const std::string& key) {
    const std::string start = "\n" + key + "=";
    const auto at = ("\n" + text).find(start);
    if (at == std::string::npos) return {};
    const auto from = at + start.size() - 1;
    return text.substr(from, text.find('\n', from) - from);
}

class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        manifest_before_ = sys::read_text_file(kManifest);
        noted_before_ = sys::read_text_file(noted_prefix(kManifest));
        destdir_.unset();
        ASSERT_TRUE(fs::create_directories(work_));
        ASSERT_NO_FATAL_FAILURE(install(manifest_));
        // The program on its own: no display, no registry values, a home of its own.
        qpa_.set("offscreen");
        registry_.set((dir_ / "registry").string());
        home_.set((dir_ / "home").string());
        config_.unset();
        state_.unset();
    }

    // Installs the build into prefix_ (below $DESTDIR when set); a copy of its manifest and
    // of the prefix noted beside it goes to manifest.
    void install(const fs::path& manifest) {
        // Every install rule is in the default component; installed as that component, the
        // list of what was installed goes to install_manifest_Unspecified.txt, and the build's
        // install_manifest.txt stays as a real install left it. That manifest is the same
        // file for every install of the component: one install at a time, each keeping a copy
        // of its own.
        QLockFile lock(QString::fromStdString(kComponentManifest.string() + ".lock"));
        ASSERT_TRUE(lock.lock());
        const sys::RunResult r =
            sys::run_and_wait({QMW_CMAKE_COMMAND,
                               {"--install", QMW_BUILD_DIR, "--prefix", prefix_.string(),
                                "--component", "Unspecified"},
                               log_});
        ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
        for (const auto& [from, to] :
             {std::pair{kComponentManifest, manifest},
              std::pair{noted_prefix(kComponentManifest), noted_prefix(manifest)}}) {
            const sys::Status copied = sys::copy_file(from, to);
            ASSERT_TRUE(copied) << copied.error;
        }
    }

    std::string log_text() const { return sys::read_text_file(log_).value_or(""); }

    // A file that holds its own path, in folders made for it.
    static void put(const fs::path& file) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(sys::write_text_file(file, file.string()));
    }

    // The build's uninstall script, of what the given manifest lists, run in work_ by runner
    // (a program and its options before the command; none: by this process's user).
    sys::RunResult uninstall(const fs::path& manifest, const std::vector<std::string>& runner = {},
                             const fs::path& script = QMW_UNINSTALL_SCRIPT) {
        std::vector<std::string> args = {"-E", "chdir", work_.string()};
        args.insert(args.end(), runner.begin(), runner.end());
        args.insert(args.end(), {QMW_CMAKE_COMMAND, "-DQMW_MANIFEST=" + manifest.string(), "-P",
                                 script.string()});
        return sys::run_and_wait({QMW_CMAKE_COMMAND, args, log_});
    }

    // The paths that the uninstall's log names as removed, folders without their closing /.
    std::set<std::string> named_removed() const {
        std::set<std::string> named;
        std::istringstream lines(log_text());
        const std::string removed = "-- Removed: ";
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(removed)) {
                line.erase(0, removed.size());
                if (line.ends_with('/')) line.pop_back();
                named.insert(line);
            }
        return named;
    }

    // Whether the uninstall's log lists path as left or not removed, with why.
    bool lists(const std::string& path, const std::string& why) const {
        return log_text().find(" " + path + ": " + why) != std::string::npos;
    }

    fs::path program() const { return prefix_ / "bin" / "qm-wavelore"; }
    fs::path data() const { return prefix_ / "share" / "qm-wavelore"; }

    // Starts the installed program and returns once it has ended.
    void run_program(sys::ChildProcess& app) {
        ASSERT_TRUE(app.start({program(), {}, log_}));
        testsupport::wait_until([&] { return app.poll() == sys::ChildProcess::State::exited; });
    }

    std::optional<std::string> manifest_before_;
    std::optional<std::string> noted_before_;
    testsupport::TempDir dir_{"qmw_install_"};
    fs::path prefix_ = dir_ / kPrefixName;
    fs::path manifest_ = dir_ / "install_manifest.txt"; // of this install
    fs::path log_ = dir_ / "log";
    fs::path work_ = dir_ / "work"; // the uninstall's working folder
    testsupport::ScopedEnv destdir_{"DESTDIR"};
    testsupport::ScopedEnv qpa_{"QT_QPA_PLATFORM"};
    testsupport::ScopedEnv registry_{"QMW_REGISTRY_DIR"};
    testsupport::ScopedEnv home_{"HOME"};
    testsupport::ScopedEnv config_{"XDG_CONFIG_HOME"};
    testsupport::ScopedEnv state_{"XDG_STATE_HOME"};
};

TEST_F(Install, GivesTheDesktopLayout) {
    std::set<std::string> expected = {
        "bin/qm-wavelore",
        "lib/qm-wavelore/libqmw_charts.so",
        "libexec/qm-wavelore/VoVezuRarova/bin/vovezurarova",
        "libexec/qm-wavelore/QMPROG/bin/qmprog",
        kDesktopEntry,
        kIcons + kId + ".svg",
        kMetainfo,
    };
    for (const std::string& f : files_below(fs::path(QMW_SOURCE_DIR) / "resources"))
        if (f != "CMakeLists.txt") expected.insert("share/qm-wavelore/" + f);
    EXPECT_EQ(files_below(prefix_), expected);

    for (const char* exe : {"bin/qm-wavelore", "libexec/qm-wavelore/VoVezuRarova/bin/vovezurarova",
                            "libexec/qm-wavelore/QMPROG/bin/qmprog"})
        EXPECT_NE(fs::status(prefix_ / exe).permissions() & fs::perms::owner_exec, fs::perms::none)
            << exe;
}

TEST_F(Install, DesktopEntryStartsTheInstalledProgramWithTheInstalledIcon) {
    const std::string entry = sys::read_text_file(prefix_ / kDesktopEntry).value_or("");
    EXPECT_TRUE(sys::file_exists(prefix_ / "bin" / entry_value(entry, "Exec")));
    EXPECT_TRUE(sys::file_exists(prefix_ / kIcons / (entry_value(entry, "Icon") + ".svg")));
    const std::string info = sys::read_text_file(prefix_ / kMetainfo).value_or("");
    EXPECT_NE(info.find("<id>" + kId + "</id>"), std::string::npos);
    EXPECT_NE(info.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
              std::string::npos);
}

// The build's own manifest and the prefix noted beside it keep telling what a real install of
// it put in place, for its removal.
TEST_F(Install, LeavesTheBuildsManifestAlone) {
    EXPECT_EQ(sys::read_text_file(kManifest), manifest_before_);
    EXPECT_EQ(sys::read_text_file(noted_prefix(kManifest)), noted_before_);
}

struct UninstallCase {
    const char* label;
    std::vector<std::string> others; // files of other programs and the user's, below the prefix
    std::vector<std::string> gone;   // installed files removed by hand before the uninstall
    std::vector<std::string> links;  // installed files replaced by links to files outside
    std::set<std::string> dirs_left; // besides the shared ones, the folders holding others

    friend void PrintTo(const UninstallCase& c, std::ostream* os) { *os << c.label; }
};

// Folders below the prefix that hold other programs' files too.
const std::set<std::string> kSharedDirs = {
    "bin",
    "lib",
    "libexec",
    "share",
    "share/applications",
    "share/icons",
    "share/icons/hicolor",
    "share/icons/hicolor/scalable",
    "share/icons/hicolor/scalable/apps",
    "share/metainfo",
};

class Uninstall : public Install, public ::testing::WithParamInterface<UninstallCase> {};

const UninstallCase kUninstalls[] = {
    {"Alone", {}, {}, {}, {}},
    {"AmongOthersFiles",
     {"bin/other", "share/applications/other.desktop",
      "share/qm-wavelore/template_firmware_7310/MASTER/.notes"},
     {"bin/qm-wavelore", "share/qm-wavelore/qm7310_regs.tab"},
     {},
     {"share/qm-wavelore", "share/qm-wavelore/template_firmware_7310",
      "share/qm-wavelore/template_firmware_7310/MASTER"}},
    {"WithInstalledFilesThatAreLinks",
     {},
     {},
     {"bin/qm-wavelore", "share/qm-wavelore/qm7310_regs.tab"},
     {}},
};

// The uninstall removes every file that the install put in place, an installed link as the
// link, then the program's own folders that this leaves empty, then the manifest; the shared
// folders and every file it did not install stay, and so does every file outside the prefix:
// among them those where the pieces of a line cut at its `ü` would point, beside the prefix
// and below the uninstall's working folder.
TEST_P(Uninstall, RemovesWhatTheInstallPutInPlace) {
    const UninstallCase& c = GetParam();
    for (const std::string& f : c.others)
        ASSERT_TRUE(sys::write_text_file(prefix_ / f, f));
    for (const std::string& f : c.gone)
        ASSERT_TRUE(fs::remove(prefix_ / f)) << f;
    std::vector<fs::path> outside;
    for (const std::string& f : c.links) {
        outside.push_back(dir_ / "outside" / f);
        put(outside.back());
        ASSERT_TRUE(fs::remove(prefix_ / f)) << f;
        fs::create_symlink(outside.back(), prefix_ / f);
    }
    const auto cut = kPrefixName.find("ü");
    outside.push_back(dir_ / kPrefixName.substr(0, cut));
    for (const std::string& f : files_below(prefix_))
        outside.push_back(work_ / (kPrefixName.substr(cut + std::string("ü").size()) + "/" + f));
    for (const fs::path& f : outside)
        put(f);

    const sys::RunResult r = uninstall(manifest_);
    ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
    EXPECT_EQ(files_below(prefix_), std::set<std::string>(c.others.begin(), c.others.end()));
    EXPECT_EQ(below(prefix_, fs::file_type::symlink), std::set<std::string>());
    std::set<std::string> dirs = kSharedDirs;
    dirs.insert(c.dirs_left.begin(), c.dirs_left.end());
    EXPECT_EQ(below(prefix_, fs::file_type::directory), dirs);
    for (const fs::path& f : outside)
        EXPECT_EQ(sys::read_text_file(f), f.string());
    EXPECT_FALSE(sys::file_exists(manifest_));
    EXPECT_FALSE(sys::file_exists(noted_prefix(manifest_)));
}

INSTANTIATE_TEST_SUITE_P(Prefix, Uninstall, ::testing::ValuesIn(kUninstalls),
                         [](const auto& info) { return std::string(info.param.label); });

// Installed with DESTDIR, whose manifest lists the files without it, the uninstall removes the
// files where they went, and not those of the same name in the prefix itself.
TEST_F(Install, UninstallOfAStagedInstallRemovesTheStagedFiles) {
    const std::set<std::string> installed = files_below(prefix_);
    const fs::path staged_manifest = dir_ / "staged_manifest.txt";
    const fs::path stage = dir_ / "stage";
    {
        testsupport::ScopedEnv destdir("DESTDIR");
        destdir.set(stage.string());
        ASSERT_NO_FATAL_FAILURE(install(staged_manifest));
    }
    const fs::path staged = stage / prefix_.relative_path();
    ASSERT_EQ(files_below(staged), installed);

    const sys::RunResult r = uninstall(staged_manifest);
    ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
    EXPECT_EQ(files_below(staged), std::set<std::string>());
    EXPECT_EQ(files_below(prefix_), installed);
}

// A manifest with lines that the install did not write, and a folder of the install made a
// link to a folder outside that holds a file of the same name: the uninstall leaves alone
// what those lines and the link name, each with why, removes the rest and fails.
TEST_F(Install, UninstallLeavesAloneWhatATamperedManifestNamesOutsideThePrefix) {
    const fs::path outside = dir_ / "outside";
    const fs::path module_dir = prefix_ / "lib" / "qm-wavelore";
    fs::remove_all(module_dir);
    fs::create_directory_symlink(outside / "lib", module_dir);
    const struct {
        bool added;             // to the manifest; otherwise a line of the install's own
        std::string line, file; // the line, and the file that it names outside the prefix
        std::string why;
    } left[] = {
        {true, (outside / "notes").string(), (outside / "notes").string(),
         "outside the prefix that the install used, " + prefix_.string()},
        {true, (prefix_ / "bin" / ".." / ".." / "outside" / "escape").string(),
         (outside / "escape").string(), "outside the prefix"},
        {true, "relative", (work_ / "relative").string(), "a relative path"},
        {false, (module_dir / "libqmw_charts.so").string(),
         (outside / "lib" / "libqmw_charts.so").string(),
         "reached through the symbolic link " + module_dir.string()},
    };
    std::string manifest = sys::read_text_file(manifest_).value_or("");
    for (const auto& l : left) {
        put(l.file);
        if (l.added) manifest += "\n" + l.line;
    }
    ASSERT_TRUE(sys::write_text_file(manifest_, manifest));

    const sys::RunResult r = uninstall(manifest_);
    EXPECT_TRUE(r.started && !r.ok()) << log_text();
    for (const auto& l : left) {
        EXPECT_EQ(sys::read_text_file(l.file), l.file);
        EXPECT_TRUE(lists(l.line, l.why)) << l.line << ": " << l.why << "\n" << log_text();
    }
    EXPECT_TRUE(fs::is_symlink(module_dir));
    EXPECT_EQ(files_below(prefix_), std::set<std::string>());
    EXPECT_TRUE(sys::file_exists(manifest_));
}

// Run by a user who can change no folder of the prefix but the data folder and those in it:
// the uninstall names as removed exactly what went, lists each file and folder that stays
// with the reason, and fails. Root passes by a folder's permissions, so run as root it runs
// the uninstall as the user nobody.
TEST_F(Install, UninstallByAUserWhoCannotWriteThePrefixNamesOnlyWhatWent) {
    std::vector<std::string> runner;
    fs::path script = QMW_UNINSTALL_SCRIPT;
    if (::geteuid() == 0) {
        runner = {QMW_AS_USER, "65534", "65534"};
        // Readable by that user wherever the build lies.
        script = dir_ / "uninstall.cmake";
        ASSERT_TRUE(sys::copy_file(QMW_UNINSTALL_SCRIPT, script));
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }
    std::set<fs::path> before;
    std::vector<fs::path> dirs = {prefix_};
    for (const auto& e : fs::recursive_directory_iterator(prefix_)) {
        before.insert(e.path());
        if (e.is_directory()) dirs.push_back(e.path());
    }
    const auto writable = [&](const fs::path& dir) {
        return dir == data() || dir.string().starts_with(data().string() + "/");
    };
    for (const fs::path& d : dirs)
        fs::permissions(d, writable(d) ? fs::perms::all
                                       : fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
    const sys::RunResult r = uninstall(manifest_, runner, script);
    for (const fs::path& d : dirs)
        if (fs::exists(d)) fs::permissions(d, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_TRUE(r.started && !r.ok()) << log_text();
    std::set<std::string> gone;
    for (const fs::path& p : before)
        if (!fs::exists(fs::symlink_status(p))) gone.insert(p.string());
    EXPECT_FALSE(gone.empty()) << log_text();
    EXPECT_EQ(named_removed(), gone) << log_text();
    std::istringstream listed(sys::read_text_file(manifest_).value_or(""));
    for (std::string file; std::getline(listed, file);)
        if (fs::exists(file)) {
            EXPECT_TRUE(lists(file, "")) << file << "\n" << log_text();
        }
    EXPECT_TRUE(lists(data().string() + "/", "")) << log_text();
    EXPECT_TRUE(sys::file_exists(manifest_));
}

TEST_F(Install, UninstallWithoutAManifestSaysSoAndRemovesNothing) {
    const std::set<std::string> installed = files_below(prefix_);
    const fs::path none = dir_ / "none" / "install_manifest.txt";
    const sys::RunResult r = uninstall(none);
    EXPECT_TRUE(r.started && !r.ok()) << log_text();
    for (const std::string& said :
         {std::string("Nothing to uninstall: there is no install manifest"), none.string()})
        EXPECT_NE(log_text().find(said), std::string::npos) << said << "\n" << log_text();
    EXPECT_EQ(files_below(prefix_), installed);
}

struct ValidatorCase {
    const char* label;
    const char* validator;
    const char* package; // that scripts/setup installs for it
    std::vector<std::string> options;
    std::string file; // below the prefix
};

class InstallValidates : public Install, public ::testing::WithParamInterface<ValidatorCase> {};

const ValidatorCase kValidators[] = {
    {"DesktopEntry", "desktop-file-validate", "desktop-file-utils", {}, kDesktopEntry},
    {"Metainfo", "appstreamcli", "appstream", {"validate", "--no-net"}, kMetainfo},
};

TEST_P(InstallValidates, WithItsValidator) {
    const ValidatorCase& c = GetParam();
    const fs::path validator = sys::find_executable(c.validator);
    ASSERT_FALSE(validator.empty())
        << c.validator << " is not installed (scripts/setup installs " << c.package << ")";
    std::vector<std::string> args = c.options;
    args.push_back((prefix_ / c.file).string());
    const sys::RunResult r = sys::run_and_wait({validator, args, log_});
    EXPECT_TRUE(r.ok()) << r.error << "\n" << log_text();
}

INSTANTIATE_TEST_SUITE_P(Files, InstallValidates, ::testing::ValuesIn(kValidators),
                         [](const auto& info) { return std::string(info.param.label); });

// Without its data the program ends at once with -1 and says what is missing; with it, it
// paints its main window (ended there by QMW_FIRST_PAINT_PROBE).
TEST_F(Install, InstalledProgramStartsOffscreenAndFindsItsData) {
    {
        testsupport::ScopedEnv probe("QMW_FIRST_PAINT_PROBE");
        probe.set("1");
        sys::ChildProcess app;
        run_program(app);
        ASSERT_EQ(app.poll(), sys::ChildProcess::State::exited) << log_text();
        EXPECT_EQ(app.result().exit_code, 0) << log_text();
        EXPECT_NE(log_text().find("painted\n"), std::string::npos) << log_text();
    }
    EXPECT_EQ(log_text().find("Program data not found"), std::string::npos) << log_text();

    ASSERT_TRUE(fs::remove(data() / "qm7310_regs.tab"));
    sys::ChildProcess app;
    run_program(app);
    ASSERT_EQ(app.poll(), sys::ChildProcess::State::exited) << log_text();
    EXPECT_EQ(app.result().exit_code, 255);
    EXPECT_NE(log_text().find("Program data not found: " + (data() / "qm7310_regs.tab").string()),
              std::string::npos)
        << log_text();
}

} // namespace
