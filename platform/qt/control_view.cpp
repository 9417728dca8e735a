/*
 * Binds one control's Qt widgets to its state in the panel model, looking that state up by panel
 * and control number on each use. A subclass constructor builds its widgets and hands them to
 * set_parts, which adds a caption and a unit label for a form placement. It then calls show_all to
 * show the whole state once; after that, update redraws only the aspect a model change names and
 * passes kind-specific changes to show_change. Presses and double clicks on widgets registered
 * with forward_mouse go back to the model as control events through post, and input_blocked lets a
 * subclass withhold the user's input from its widgets.
 */
#include "platform/qt/control_view.h"

#include "platform/qt/qt_text.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/ui_constants.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace qtfe {

ControlView::ControlView(int panel, int control) : panel_(panel), control_(control) {}

// The result is dereferenced without a check, so find_control must find this control for as long
// as the view exists.
const ui::ControlState& ControlView::state() const {
    // Views live only while their panel does: the window goes with the model's reset.
    return *ui::find_control(panel_, control_);
}

void ControlView::set_parts(Placement placement, QWidget* field, QWidget* input) {
    placement_ = placement;
    field_ = field;
    input_ = input;
    const ui::ControlState& c = state();
    if (placement_ == Placement::Form) {
        // Without a label the field starts at the cell's left edge. The grid has no spacing of
        // its own: the caption and the unit keep their distance from the field.
        if (!c.label.empty()) {
            // Both labels are made in the field's parent, beside the field. The caption's text is
            // set later by show_label, while the unit's text is fixed here because nothing in
            // update changes it.
            caption_ = new QLabel(field->parentWidget());
            caption_->setContentsMargins(0, 0, 6, 0);
        }
        if (!c.def.unit.empty()) {
            unit_ = new QLabel(qstr(c.def.unit), field->parentWidget());
            unit_->setContentsMargins(4, 0, 0, 0);
        }
    }
    // The input widget is named after the control's constant, which makes it reachable by name
    // through QObject lookups such as findChild.
    input_->setObjectName(qstr(c.def.constant));
}

void ControlView::show_all() {
    const ui::ControlState& c = state();
    show_label(c);
    show_value(c);
    show_mode(c);
    show_color(c);
    // Dimming and visibility go through update so that caption, field and unit all get them, the
    // same path a model change takes.
    update({ui::Change::Dimmed, panel_, control_});
    update({ui::Change::Visible, panel_, control_});
}

QWidget* ControlView::focus_widget() const {
    // Only a widget that accepts Tab focus joins the tab chain; NoFocus or ClickFocus gives null,
    // as does a view with no input yet.
    return input_ && (input_->focusPolicy() & Qt::TabFocus) ? input_ : nullptr;
}

void ControlView::take_focus() {
    if (input_) input_->setFocus(Qt::OtherFocusReason);
}

void ControlView::update(const ui::ModelChange& change) {
    const ui::ControlState& c = state();
    switch (change.what) {
    case ui::Change::Value:
        show_value(c);
        break;
    case ui::Change::Label:
        show_label(c);
        break;
    case ui::Change::Dimmed:
        // Caption and unit are null when set_parts made none, so the null check skips them.
        for (QWidget* w : {static_cast<QWidget*>(caption_), field_, static_cast<QWidget*>(unit_)})
            if (w) w->setEnabled(!c.dimmed);
        break;
    case ui::Change::Visible:
        for (QWidget* w : {static_cast<QWidget*>(caption_), field_, static_cast<QWidget*>(unit_)})
            if (w) w->setVisible(c.visible);
        break;
    case ui::Change::TextColor:
        show_color(c);
        break;
    case ui::Change::CtrlMode:
        show_mode(c);
        break;
    default:
        // Every change not handled above, such as items, rows or plots, goes to the kind's own
        // handler.
        show_change(change, c);
        break;
    }
}

void ControlView::show_label(const ui::ControlState& c) {
    // Only a form control has a caption, so for the others this does nothing unless a subclass
    // overrides it.
    if (caption_) caption_->setText(qstr(c.label));
}

void ControlView::show_color(const ui::ControlState& c) {
    if (!input_) return;
    // Only the Active and Inactive groups take the colour, so a disabled input keeps the style's
    // greyed text. The three roles cover the text of edits, labels and buttons alike.
    QPalette p = input_->palette();
    const QColor color = rgb(c.text_color);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    }
    input_->setPalette(p);
}

void ControlView::forward_mouse(QWidget* source) {
    // Every event sent to source now reaches eventFilter first; one view can filter several
    // widgets.
    source->installEventFilter(this);
}

ui::Point ControlView::virtual_point(QWidget* source, QPoint pos) const {
    // Scales a widget pixel to the control's model geometry. For example, with a widget 200 wide
    // and a geometry 100 wide at left 30, x 150 maps to 30 + 150 * 100 / 200 = 105. A position
    // outside the widget is clamped to its edge, so the result stays within the geometry. The
    // sizes are at least 1, so a widget not laid out yet never divides by zero.
    const ui::Rect& g = state().geometry;
    const int w = std::max(source->width(), 1);
    const int h = std::max(source->height(), 1);
    const int x = std::clamp(pos.x(), 0, w - 1) * g.width / w;
    const int y = std::clamp(pos.y(), 0, h - 1) * g.height / h;
    return {g.left + x, g.top + y};
}

namespace {

// Input events that reach a window behind a popup or the busy dialog (the window system
// holds them back; synthetic ones may not be).
bool behind_modal(QWidget* w) {
    // A modal widget is in front of w unless it is w's own window or contains w.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != w->window() && !modal->isAncestorOf(w);
}

} // namespace

bool ControlView::eventFilter(QObject* watched, QEvent* event) {
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Input behind a modal is consumed here, so the window behind does not react to it.
        if (behind_modal(source)) return true;
        // A dimmed control ignores the mouse; its filter would still see it.
        if (!source->isEnabled()) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons post nothing; they reach the widget unless the subclass blocks input.
        if (mouse->button() != Qt::LeftButton) return input_blocked();
        const bool blocked = input_blocked();
        const ui::Point p = virtual_point(source, mouse->position().toPoint());
        // The press is posted even when blocked: an indicator still reports clicks, and only the
        // widget's own reaction is stopped. The order is y, then x.
        post(event->type() == QEvent::MouseButtonPress ? EVENT_LEFT_CLICK : EVENT_LEFT_DOUBLE_CLICK,
             p.y, p.x);
        return blocked;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        // Releases, keys and the wheel post nothing; they are only withheld.
        return behind_modal(source) || input_blocked();
    default:
        return false;
    }
}

void ControlView::post(int event, int data1, int data2) const {
    ui::post_ctrl_event(panel_, control_, event, data1, data2);
}

} // namespace qtfe
