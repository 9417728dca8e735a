#pragma once
// Small conversions between the model's texts and colours and Qt's.
#include <QColor>
#include <QString>

#include <string>

namespace qtfe {

inline QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

// 0xRRGGBB of the model.
inline QColor rgb(int color) {
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Buttons, boxes, group titles and menu items read '&' as a shortcut mark; the model's texts
// mean a plain ampersand ("Save & Write Output").
inline QString plain_ampersands(const std::string& s) {
    return qstr(s).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace qtfe
