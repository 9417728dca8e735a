#pragma once
// Views of the controls that are one widget each: numerics, rings, check boxes and LEDs,
// command buttons, strings, text messages and pictures.
#include "platform/qt/control_view.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qtfe {

class NumericEdit;

class NumericView : public ControlView {
  public:
    NumericView(int panel, int control, QWidget* parent);

  private:
    void show_value(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;

    NumericEdit* edit_;
};

class RingView : public ControlView {
  public:
    RingView(int panel, int control, QWidget* parent);

  private:
    void show_value(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;
    void show_change(const ui::ModelChange& change, const ui::ControlState& c) override;
    bool input_blocked() const override { return !state().hot; }

    QComboBox* combo_;
};

// Check boxes and LEDs: a click toggles the model's 0 or 1.
class ToggleView : public ControlView {
  public:
    ToggleView(int panel, int control, QWidget* parent);
    bool runs_on() const override { return true; }

  private:
    void show_value(const ui::ControlState& c) override;
    void show_label(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;
    bool input_blocked() const override { return !state().hot; }

    QAbstractButton* button_;
};

// A button as wide as the others of its column; one that spans columns keeps its own width.
class ButtonView : public ControlView {
  public:
    ButtonView(int panel, int control, QWidget* parent);
    Qt::Alignment cell_alignment() const override;

  private:
    void show_label(const ui::ControlState& c) override;

    QPushButton* button_;
};

// Each keystroke is a value change; Enter or leaving the changed field commits.
class StringView : public ControlView {
  public:
    StringView(int panel, int control, QWidget* parent);

  private:
    void show_value(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void commit_if_typed();

    QLineEdit* edit_;
    bool typed_ = false;
};

class TextMessageView : public ControlView {
  public:
    TextMessageView(int panel, int control, QWidget* parent);
    bool runs_on() const override { return true; }

  private:
    void show_value(const ui::ControlState& c) override;
    void show_label(const ui::ControlState&) override {}

    QLabel* text_;
};

// A framed place for the picture, titled with its label.
class PictureView : public ControlView {
  public:
    PictureView(int panel, int control, QWidget* parent);

  private:
    void show_label(const ui::ControlState& c) override;

    QLabel* frame_;
};

// Read-only fields look like the window behind them.
void show_read_only(QWidget* field, bool read_only);

} // namespace qtfe
