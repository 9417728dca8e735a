// The calibration panel of the real resource in its window, through a whole run against a
// stand-in debugger tool: the log ends scrolled to its last line. A PNG of the panel is
// saved in the build folder (gui-screens/VCOCAL_after_run.png).
#include "gui_fixture.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/QM_Wavelore.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <filesystem>
#include <string>

namespace guitest {
namespace {

namespace fs = std::filesystem;

// Flashes anything; on the script it writes 40 lines and "END" to the output path of the
// script's first line, then ends.
const char* const qmprog_script = R"(#!/bin/sh
case "$1" in --flashprog=*) exit 0;; esac
line=$(head -n 1 "$1")
out=${line#set outpath \"}
out=${out%\"}
i=1
while [ $i -le 40 ]; do echo "kit line $i" >> "$out"; i=$((i + 1)); done
echo END >> "$out"
)";

class VcoCalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::reset_user_interface();
        clear_panel_handles();
        front_end_ = std::make_unique<qtfe::QtFrontEnd>();
        install_user_interface();
        ASSERT_TRUE(load_panels());
        saved_qmprog_path_ = qmprog_path;
        fs::create_directories(dir_ / "tmp");
        tmpdir_.set((dir_ / "tmp").string());
        dir_.put("qp/bin/qmprog", qmprog_script);
        fs::permissions(dir_ / "qp/bin/qmprog", fs::perms::owner_all);
        qmprog_path = dir_ / "qp/bin";
    }
    void TearDown() override {
        InitVcoCalPnl();
        qmprog_path = saved_qmprog_path_;
        ui::reset_user_interface();
        clear_panel_handles();
        front_end_.reset();
    }

    std::unique_ptr<qtfe::QtFrontEnd> front_end_;
    testsupport::TempDir dir_{"qmw_gui_vcocal_"};
    testsupport::ScopedEnv tmpdir_{"TMPDIR"};
    fs::path saved_qmprog_path_;
};

TEST_F(VcoCalWindowTest, LogShowsItsLastLineAfterARun) {
    DisplayPanel(VcoCalPnlNum);
    QMainWindow* window = front_end_->window(VcoCalPnlNum);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* log = window->findChild<QPlainTextEdit*>("VCOCAL_LOG");
    ASSERT_NE(log, nullptr);

    ASSERT_EQ(vcocal_launch(), 0);
    // The panel's own timer polls the run until the END line finishes it.
    ASSERT_TRUE(QTest::qWaitFor([] { return vcocal_state != 1; }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(vcocal_state, 2);

    const QTextBlock last = log->document()->lastBlock();
    ASSERT_EQ(last.text(), "END");
    ASSERT_EQ(log->document()->blockCount(), 41);
    const QRect line = log->cursorRect(QTextCursor(last));
    const QRect view = log->viewport()->rect();
    EXPECT_TRUE(view.contains(line)) << "last line at y " << line.top() << " to " << line.bottom()
                                     << ", view 0 to " << view.bottom();

    const QString folder = QCoreApplication::applicationDirPath() + "/../gui-screens";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(folder + "/VCOCAL_after_run.png"));
}

} // namespace
} // namespace guitest
