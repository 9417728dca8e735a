// The calibration panel of the real resource in its window, through whole runs against
// stand-in debugger tools: the log ends scrolled to its last line, and the window keeps
// fitting the screen once the record graph has a title. PNGs of the panel are saved in the
// build folder (gui-screens/VCOCAL_after_run.png, VCOCAL_after_measuring.png).
#include "vcocal_window_fixture.h"

#include "platform/sys/program_dir.h"
#include "ui/resource/QM_Wavelore.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <chrono>
#include <filesystem>
#include <string>

namespace guitest {
namespace {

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

void save_screen(QWidget* window, const char* name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../gui-screens";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(folder + "/" + name + ".png"));
}

TEST_F(VcoCalWindowTest, LogShowsItsLastLineAfterARun) {
    put_qmprog(qmprog_script);
    DisplayPanel(VcoCalPnlNum);
    QMainWindow* window = front_end_->window(VcoCalPnlNum);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_exposed(window));
    auto* log = window->findChild<QPlainTextEdit*>("VCOCAL_LOG");
    ASSERT_NE(log, nullptr);

    ASSERT_EQ(vcocal_launch(), 0);
    // The panel's own timer polls the run until the END line finishes it.
    ASSERT_TRUE(wait_for_event([] { return vcocal_state != 1; }));
    QApplication::processEvents();
    EXPECT_EQ(vcocal_state, 2);

    const QTextBlock last = log->document()->lastBlock();
    ASSERT_EQ(last.text(), "END");
    ASSERT_EQ(log->document()->blockCount(), 41);
    const QRect line = log->cursorRect(QTextCursor(last));
    const QRect view = log->viewport()->rect();
    EXPECT_TRUE(view.contains(line)) << "last line at y " << line.top() << " to " << line.bottom()
                                     << ", view 0 to " << view.bottom();

    save_screen(window, "VCOCAL_after_run");
}

// A run of the bundled stand-in measures a whole band: the record graph gets the newest
// record's title. Neither that title nor a longer one may widen the window: it stays as it
// opened, inside a 1280x800 screen, with the range graph (its right axis) and Close on it.
TEST_F(VcoCalWindowTest, TitledRecordGraphKeepsTheWindowOnTheScreen) {
    testsupport::ScopedEnv quick("QMPROG_SIM_BLOCK_MS");
    quick.set("0");
    qmprog_path = sys::program_files().tools / "QMPROG" / "bin";
    DisplayPanel(VcoCalPnlNum);
    QMainWindow* window = front_end_->window(VcoCalPnlNum);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_exposed(window));
    const int opened_width = window->width();
    auto* title = window->findChild<QLabel*>("VCOCAL_VTUNEGRAPHTITLE");
    ASSERT_NE(title, nullptr);

    ASSERT_EQ(vcocal_launch(), 0);
    ASSERT_TRUE(wait_for_event([] { return vcocal_state != 1; }));
    ASSERT_EQ(vcocal_state, 2);
    ASSERT_TRUE(title->text().startsWith("Frequency ")) << title->text().toStdString();

    // Null: the title the run left.
    for (const char* text :
         {static_cast<const char*>(nullptr),
          "Frequency 6656.000 MHz, Range 255 VCOI -12345.6, longer than a record's title"}) {
        if (text) SetCtrlVal(VcoCalPnlNum, VCOCAL_VTUNEGRAPHTITLE, text);
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        SCOPED_TRACE(title->text().toStdString());
        EXPECT_EQ(window->width(), opened_width);
        const QRect screen(0, 0, 1280, 800);
        EXPECT_TRUE(screen.contains(window->rect())) << window->width() << "x" << window->height();
        for (const char* name : {"VCOCAL_RNGGRAPH", "VCOCAL_CLOSE"}) {
            const QWidget* w = window->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
                << name << " reaches out of the window";
        }
    }
    save_screen(window, "VCOCAL_after_measuring");
}

} // namespace
} // namespace guitest
