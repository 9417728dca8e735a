#pragma once
// The widgets of one control and their link to the panel model. A view shows the control's
// state as the model holds it and follows each change the model reports; what the user does
// becomes the model's events, through the same operations the headless front-end uses.
//
// Parts: a caption (the label beside the field; null for kinds that carry their own label or
// show it above), the field that sits in the grid, the unit after it (null without one) and
// the input widget itself, inside the field (focus, colour, mode).
#include "platform/ui/geometry.h"
#include "platform/ui/model.h"
#include "platform/ui/observer.h"

#include <QObject>
#include <QPoint>

class QLabel;
class QWidget;

namespace qtfe {

class ControlView : public QObject {
  public:
    enum class Placement {
        Form,      // caption in the label column, field beside it
        WholeCell, // the field fills the control's cell
    };

    ControlView(int panel, int control);

    int panel() const { return panel_; }
    int control() const { return control_; }
    Placement placement() const { return placement_; }
    QLabel* caption() const { return caption_; }
    QWidget* field() const { return field_; }
    QLabel* unit() const { return unit_; }
    // The widget in the panel's tab chain; null when the control takes no keyboard focus.
    virtual QWidget* focus_widget() const;
    // How a field that fills its cell sits there: none fills it.
    virtual Qt::Alignment cell_alignment() const { return {}; }
    // Whether the field may run on past its cell to the end of its row without looking
    // different (texts, boxes).
    virtual bool runs_on() const { return false; }

    // Shows one change of this control.
    void update(const ui::ModelChange& change);
    void take_focus();

  protected:
    const ui::ControlState& state() const;

    // Subclasses build their widgets, hand them over here, then call show_all. A form
    // control gets its caption and its unit from the model here.
    void set_parts(Placement placement, QWidget* field, QWidget* input);
    void show_all();

    virtual void show_value(const ui::ControlState&) {}
    virtual void show_label(const ui::ControlState& c);
    virtual void show_mode(const ui::ControlState&) {}
    virtual void show_color(const ui::ControlState& c);
    // The kind's own changes: items, rows, cells, lines, scrolling, plots.
    virtual void show_change(const ui::ModelChange&, const ui::ControlState&) {}

    // Mouse presses and double clicks on source become EVENT_LEFT_CLICK and
    // EVENT_LEFT_DOUBLE_CLICK at virtual_point.
    void forward_mouse(QWidget* source);
    virtual ui::Point virtual_point(QWidget* source, QPoint pos) const;
    // An indicator box or ring: the user's presses and keys reach the callback, not the widget.
    virtual bool input_blocked() const { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    void post(int event, int data1 = 0, int data2 = 0) const;

  private:
    int panel_;
    int control_;
    Placement placement_ = Placement::WholeCell;
    QLabel* caption_ = nullptr;
    QWidget* field_ = nullptr;
    QLabel* unit_ = nullptr;
    QWidget* input_ = nullptr;
};

// The view of a control, its widgets made as children of parent; null for a kind without
// widgets (timers, decorations). The caller owns the view.
ControlView* make_control_view(int panel, int control, QWidget* parent);

} // namespace qtfe
