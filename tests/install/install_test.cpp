// `cmake --install` of this build into a fresh prefix, and the installed program started
// from there.
#include "platform/sys/files.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// Every regular file below dir, relative to it.
std::set<std::string> files_below(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.insert(e.path().lexically_relative(dir).string());
    return files;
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
        const sys::RunResult r =
            sys::run_and_wait({QMW_CMAKE_COMMAND,
                               {"--install", QMW_BUILD_DIR, "--prefix", prefix_.string(),
                                "--component", "Unspecified"},
                               log_});
        ASSERT_TRUE(r.ok()) << r.error << "\n" << log_text();
        // The program on its own: no display, no registry values, a home of its own.
        qpa_.set("offscreen");
        registry_.set((dir_ / "registry").string());
        home_.set((dir_ / "home").string());
        config_.unset();
        state_.unset();
    }

    std::string log_text() const { return sys::read_text_file(log_).value_or(""); }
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
