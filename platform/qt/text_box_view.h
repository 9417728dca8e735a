#pragma once
// A text box: its lines in a plain-text editor, read-only for an indicator; an editable box
// commits when the focus leaves it changed. A click is reported on the model's line under the
// mouse (a click below the last line on the line after it); the model's first visible line
// follows the user's scrolling, and is moved where needed so that the clicked line lies in
// the model's visible lines. The model's visible lines are those the widget shows: its
// height follows the widget's (ATTR_HEIGHT, lines of ui::kLineHeight).
#include "platform/qt/control_view.h"

class QPlainTextEdit;

namespace qtfe {

class TextBoxView : public ControlView {
  public:
    TextBoxView(int panel, int control, QWidget* parent);

  private:
    void show_value(const ui::ControlState& c) override;
    void show_label(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;
    void show_change(const ui::ModelChange& change, const ui::ControlState& c) override;
    ui::Point virtual_point(QWidget* source, QPoint pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void show_lines(const ui::ControlState& c);
    void show_scroll(const ui::ControlState& c);
    void set_model_first_line(int line) const;
    void user_scrolled(int first_line);
    void report_visible_lines() const;

    QLabel* title_;
    QPlainTextEdit* edit_;
    std::size_t lines_shown_ = 0;
    // Set while the view itself moves the text or the model's first line, so that neither
    // reports back to the other.
    mutable bool syncing_ = false;
};

} // namespace qtfe
