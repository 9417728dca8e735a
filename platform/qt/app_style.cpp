/*
 * Sets the process's numeric locale to C, and gives Qt the Fusion style with that style's standard
 * light palette.
 */
#include "platform/qt/app_style.h"

#include <QApplication>
#include <QStyle>

#include <clocale>

namespace qtfe {

void use_c_number_format() {
    std::setlocale(LC_NUMERIC, "C");
}

void use_panel_style() {
    QApplication::setStyle("Fusion");
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace qtfe
