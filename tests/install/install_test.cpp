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
#include <string>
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
        // Every install rule is in the default component; installed as that component, the
        // list of what was installed goes to install_manifest_Unspecified.txt, and the build's
        // install_manifest.txt stays as a real install left it.
        manifest_before_ = sys::read_text_file(kManifest);
        {
            // That manifest is the same file for every install of the component: one install
            // at a time, each keeping a copy of its own.
            QLockFile lock(QString::fromStdString(kComponentManifest.string() + ".lock"));
            ASSERT_TRUE(lock.lock());
            const sys::RunResult r =
                sys::run_and_wait({QMW_CMAKE_COMMAND,
                                   {"--install", QMW_BUILD_DIR, "--prefix", prefix_.string(),
                                    "--component", "Unspecified"},
                                   log_});
            ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
            const sys::Status copied = sys::copy_file(kComponentManifest, manifest_);
            ASSERT_TRUE(copied) << copied.error;
        }
        // The program on its own: no display, no registry values, a home of its own.
        qpa_.set("offscreen");
        registry_.set((dir_ / "registry").string());
        home_.set((dir_ / "home").string());
        config_.unset();
        state_.unset();
    }

    std::string log_text() const { return sys::read_text_file(log_).value_or(""); }

    // The build's uninstall, of what the given manifest lists.
    sys::RunResult uninstall(const fs::path& manifest) {
        return sys::run_and_wait(
            {QMW_CMAKE_COMMAND,
             {"-DQMW_MANIFEST=" + manifest.string(), "-P", QMW_UNINSTALL_SCRIPT},
             log_});
    }

    fs::path program() const { return prefix_ / "bin" / "qm-wavelore"; }
    fs::path data() const { return prefix_ / "share" / "qm-wavelore"; }

    // Starts the installed program and returns once it has ended.
    void run_program(sys::ChildProcess& app) {
        ASSERT_TRUE(app.start({program(), {}, log_}));
        testsupport::wait_until([&] { return app.poll() == sys::ChildProcess::State::exited; });
    }

    std::optional<std::string> manifest_before_;
    testsupport::TempDir dir_{"qmw_install_"};
    fs::path prefix_ = dir_ / "prefix";
    fs::path manifest_ = dir_ / "install_manifest.txt"; // of this install
    fs::path log_ = dir_ / "log";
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

// The build's own manifest keeps listing what a real install of it put in place, for its
// removal.
TEST_F(Install, LeavesTheBuildsManifestAlone) {
    EXPECT_EQ(sys::read_text_file(kManifest), manifest_before_);
}

struct UninstallCase {
    const char* label;
    std::vector<std::string> others; // files of other programs and the user's, below the prefix
    std::vector<std::string> gone;   // installed files removed by hand before the uninstall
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
    {"Alone", {}, {}, {}},
    {"AmongOthersFiles",
     {"bin/other", "share/applications/other.desktop",
      "share/qm-wavelore/template_firmware_7310/MASTER/.notes"},
     {"bin/qm-wavelore", "share/qm-wavelore/qm7310_regs.tab"},
     {"share/qm-wavelore", "share/qm-wavelore/template_firmware_7310",
      "share/qm-wavelore/template_firmware_7310/MASTER"}},
};

// The uninstall removes every file that the install put in place, then the program's own
// folders that this leaves empty, then the manifest; the shared folders and every file it did
// not install stay.
TEST_P(Uninstall, RemovesWhatTheInstallPutInPlace) {
    const UninstallCase& c = GetParam();
    for (const std::string& f : c.others)
        ASSERT_TRUE(sys::write_text_file(prefix_ / f, f));
    for (const std::string& f : c.gone)
        ASSERT_TRUE(fs::remove(prefix_ / f)) << f;

    const sys::RunResult r = uninstall(manifest_);
    ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
    EXPECT_EQ(files_below(prefix_), std::set<std::string>(c.others.begin(), c.others.end()));
    std::set<std::string> dirs = kSharedDirs;
    dirs.insert(c.dirs_left.begin(), c.dirs_left.end());
    EXPECT_EQ(below(prefix_, fs::file_type::directory), dirs);
    EXPECT_FALSE(sys::file_exists(manifest_));
}

INSTANTIATE_TEST_SUITE_P(Prefix, Uninstall, ::testing::ValuesIn(kUninstalls),
                         [](const auto& info) { return std::string(info.param.label); });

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
