#include "platform/qt/app_identity.h"

#include <QApplication>
#include <QIcon>

namespace qtfe {

void use_desktop_identity() {
    QGuiApplication::setDesktopFileName(QMW_APP_ID);
    // A picture of the entry's scalable icon, compiled in: Qt draws SVG only with a plugin that
    // the program does not need otherwise.
    QApplication::setWindowIcon(QIcon(":/icons/" QMW_APP_ID ".png"));
}

} // namespace qtfe
