/*
 * Paints a checkable button as a round lamp as tall as the font's line, green while checked and
 * dark when not, with its text to the right. The size hint leaves a pixel of margin around the
 * lamp for the focus ring.
 */
#include "platform/qt/led_button.h"

#include <QPainter>

namespace qtfe {

namespace {

constexpr int kGap = 6; // between the lamp and the label, pixels

} // namespace

LedButton::LedButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

int LedButton::lamp_diameter() const {
    return fontMetrics().height();
}

QSize LedButton::sizeHint() const {
    const int d = lamp_diameter();
    const int label = text().isEmpty() ? 0 : kGap + fontMetrics().horizontalAdvance(text());
    // This is two pixels wider and four taller than the lamp, leaving room for the ring drawn one
    // pixel outside it. For example, with a 16-pixel line an unlabelled LED asks for 18 by 20.
    return {d + 2 + label, d + 4};
}

void LedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = lamp_diameter();
    // The lamp is centred vertically and sits one pixel in from the left edge.
    const QRectF lamp(1, (height() - d) / 2.0, d, d);
    // Dimmed, the lamp keeps its state but pales: a pale green or a grey.
    const QColor on = isEnabled() ? QColor(0x22, 0xC0, 0x22) : QColor(0x9C, 0xD8, 0x9C);
    const QColor off = isEnabled() ? QColor(0x30, 0x40, 0x30) : QColor(0xA8, 0xAC, 0xA8);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(isChecked() ? on : off);
    p.drawEllipse(lamp);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawEllipse(lamp.adjusted(-1, -1, 1, 1));
    }
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The text starts where sizeHint reserved it: after the lamp, its margin and the gap.
    p.drawText(QRect(d + 2 + kGap, 0, width() - d - 2 - kGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace qtfe
