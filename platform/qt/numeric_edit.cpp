/*
 * A line edit that keeps the exact value it last showed and the text made from it, so that commit
 * can tell an untouched field from an edit. Parsing and formatting follow the current
 * NumberFormat.
 */
#include "platform/qt/numeric_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

namespace qtfe {

NumericEdit::NumericEdit(const NumberFormat& format, QWidget* parent)
    : QLineEdit(parent), format_(format) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    show_value(0);
}

void NumericEdit::set_format(const NumberFormat& format) {
    format_ = format;
    show_value(value_);
}

void NumericEdit::show_value(double value) {
    value_ = value;
    // shown_ is what commit compares the typed text against.
    shown_ = format_number(value, format_);
    setText(shown_);
}

void NumericEdit::fit_width(double min, double max) {
    const auto chars = std::max(
        {format_number(min, format_).size(), format_number(max, format_).size(), shown_.size()});
    // The width is 3 to 14 characters plus one spare digit and the frame. For example, a widest
    // text of 5 characters gives 6 zero-widths plus the frame.
    const int digits = static_cast<int>(std::clamp<qsizetype>(chars, 3, 14));
    const int frame = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
    width_ = fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 1) + frame;
    updateGeometry();
}

QSize NumericEdit::sizeHint() const {
    return {width_, QLineEdit::sizeHint().height()};
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    // Enter commits even an unchanged text, reported to the callback as nullopt.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) commit(true);
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus moving to a popup does not count as leaving the field.
    if (event->reason() != Qt::PopupFocusReason) commit(false);
}

void NumericEdit::commit(bool unchanged_too) {
    // A read-only field never commits.
    if (isReadOnly()) return;
    if (text() == shown_) {
        if (unchanged_too && on_commit_) on_commit_(std::nullopt);
        return;
    }
    const std::optional<double> v = parse_number(text(), format_);
    if (!v) {
        // Text that does not parse goes back to the last text shown, and no callback is made.
        setText(shown_);
        return;
    }
    // The model answers with the value it kept, which show_value puts in place of the text;
    // until then the text counts as shown, so that a focus change meanwhile commits nothing.
    shown_ = text();
    if (on_commit_) on_commit_(v);
}

} // namespace qtfe
