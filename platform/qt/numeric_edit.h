#pragma once
// The editor of a numeric control: a line edit that keeps the model's exact value and shows it
// in the control's format. Leaving it untouched never rounds the value. Enter commits, and so
// does leaving a changed field (not for a popup list); a text that is no number of the
// control's type goes back to the value shown.
#include "platform/qt/number_text.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace qtfe {

class NumericEdit : public QLineEdit {
  public:
    explicit NumericEdit(const NumberFormat& format, QWidget* parent = nullptr);

    void set_format(const NumberFormat& format);
    // Shows the model's value; what the user had typed is dropped.
    void show_value(double value);
    double value() const { return value_; }

    // Called on a commit: with the value typed, or with nothing when the text was not changed
    // (the value stays exactly as it is).
    void on_commit(std::function<void(std::optional<double>)> f) { on_commit_ = std::move(f); }

    // Wide enough for the widest of min, max and the value shown.
    void fit_width(double min, double max);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void commit(bool unchanged_too);

    NumberFormat format_;
    int width_ = 0; // pixels, from fit_width
    double value_ = 0;
    QString shown_;
    std::function<void(std::optional<double>)> on_commit_;
};

} // namespace qtfe
