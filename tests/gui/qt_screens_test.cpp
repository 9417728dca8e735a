// Every panel of the real resource as a window: it fits a 1280x800 screen with its controls
// inside it and apart, also with every hidden control shown; a PNG of each is saved in the
// build folder (gui-screens/<PANEL>.png).
#include "gui_fixture.h"
#include "ui/resource/QM_Wavelore_uir.h"

#include <QDir>
#include <QLayout>

namespace guitest {
namespace {

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::reset_user_interface();
        front_end = std::make_unique<qtfe::QtFrontEnd>();
        InstallUserInterfaceResource(qm_wavelore_resource());
    }
    void TearDown() override {
        ui::reset_user_interface();
        front_end.reset();
    }

    std::unique_ptr<qtfe::QtFrontEnd> front_end;
};

// Until the layouts, nested in group boxes, have done their work.
void settle(QWidget* w) {
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    w->layout()->activate();
}

// The controls' widgets that overlap, or reach out of the window.
std::vector<std::string> layout_faults(QMainWindow* w) {
    std::vector<std::pair<std::string, QRect>> placed;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->objectName().isEmpty() || !c->isVisible() || c->objectName().startsWith("qt_"))
            continue;
        placed.emplace_back(c->objectName().toStdString(),
                            QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
    }
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!w->rect().contains(placed[i].second)) faults.push_back(placed[i].first + " cut off");
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            if (placed[i].second.intersects(placed[j].second))
                faults.push_back(placed[i].first + " overlaps " + placed[j].first);
    }
    return faults;
}

TEST_F(ScreensTest, EveryPanelFitsTheScreenAndIsSaved) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../gui-screens";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const uir::Panel& def : qm_wavelore_resource()) {
        SCOPED_TRACE(def.constant);
        const int panel = LoadPanel(0, "QM_Wavelore.uir", def.number);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        QMainWindow* w = front_end->window(panel);
        settle(w);
        EXPECT_LE(w->width(), 1280);
        EXPECT_LE(w->height(), 800);
        EXPECT_EQ(layout_faults(w), std::vector<std::string>{});
        EXPECT_TRUE(w->grab().save(folder + "/" + QString::fromStdString(def.constant) + ".png"));

        for (const uir::Control& c : def.controls)
            SetCtrlAttribute(panel, c.id, ATTR_VISIBLE, 1);
        settle(w);
        w->adjustSize();
        settle(w);
        EXPECT_LE(w->width(), 1280) << "with every control shown";
        EXPECT_LE(w->height(), 800) << "with every control shown";
        EXPECT_EQ(layout_faults(w), std::vector<std::string>{}) << "with every control shown";
        HidePanel(panel);
    }
}

} // namespace
} // namespace guitest
