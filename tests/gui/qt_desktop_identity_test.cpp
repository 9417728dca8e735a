// The windows carry the desktop entry's id and the entry's icon.
#include "gui_fixture.h"
#include "platform/qt/app_identity.h"

#include <QIcon>
#include <QImage>

namespace guitest {
namespace {

TEST_F(GuiTest, WindowsCarryTheDesktopEntrysIdAndIcon) {
    qtfe::use_desktop_identity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QMW_APP_ID);
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The entry's icon: a dark blue rounded square, with room for the corners around it.
    const QImage image = icon.pixmap(QSize(128, 128)).toImage();
    ASSERT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image.pixelColor(12, 64), QColor(0x1d, 0x3b, 0x57));
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

} // namespace
} // namespace guitest
