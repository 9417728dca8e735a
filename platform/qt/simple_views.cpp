/*
 * Views for the plain controls: numeric and string fields, rings, toggles and LEDs, buttons, text
 * messages and pictures. Each constructor makes one widget under the panel's body and hands it to
 * ControlView through set_parts. The views that take input connect the widget's user signals so
 * that they set the model's value and post the control's event. The show_ methods copy the model's
 * state into the widget as it changes. A hot control takes input and the focus; otherwise fields
 * turn read-only and keep click focus, and rings and toggles take no focus.
 */
#include "platform/qt/simple_views.h"

#include "platform/qt/led_button.h"
#include "platform/qt/numeric_edit.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/rings.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace qtfe {

// A read-only field takes the window colour as its base, and an editable one takes the
// application's base colour for the field, so switching back undoes an earlier switch.
void show_read_only(QWidget* field, bool read_only) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, read_only ? p.color(QPalette::Window)
                                         : QApplication::palette(field).color(QPalette::Base));
    field->setPalette(p);
}

namespace {

NumberFormat format_of(const ui::ControlState& c) {
    return {c.type, c.def.format, c.def.precision};
}

// Without focus, a control can be reached neither by Tab nor by click.
Qt::FocusPolicy input_focus(bool hot) {
    return hot ? Qt::StrongFocus : Qt::NoFocus;
}

} // namespace

NumericView::NumericView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    const ui::ControlState& c = state();
    edit_ = new NumericEdit(format_of(c), parent);
    edit_->show_value(c.number);
    edit_->fit_width(c.min, c.max);
    // An empty typed value leaves the model unchanged, but the commit event is still posted.
    edit_->on_commit([this](std::optional<double> typed) {
        if (typed) SetCtrlVal(this->panel(), this->control(), *typed);
        post(EVENT_COMMIT);
    });
    set_parts(Placement::Form, edit_, edit_);
    forward_mouse(edit_);
    show_all();
}

void NumericView::show_value(const ui::ControlState& c) {
    edit_->show_value(c.number);
}

void NumericView::show_mode(const ui::ControlState& c) {
    edit_->setReadOnly(!c.hot);
    // An indicator's text can still be selected and copied.
    edit_->setFocusPolicy(c.hot ? Qt::StrongFocus : Qt::ClickFocus);
    show_read_only(edit_, !c.hot);
}

RingView::RingView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    const ui::ControlState& c = state();
    combo_ = new QComboBox(parent);
    // The box widens to its longest item, so new items can change its width.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The first fill goes through the same path as later ListItems changes.
    show_change({ui::Change::ListItems, panel, control}, c);
    // activated fires only on the user's choice, not on setCurrentIndex, so showing the model's
    // value posts no event.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        SetCtrlIndex(this->panel(), this->control(), index);
        post(EVENT_COMMIT);
    });
    set_parts(Placement::Form, combo_, combo_);
    forward_mouse(combo_);
    show_all();
}

void RingView::show_value(const ui::ControlState& c) {
    combo_->setCurrentIndex(c.selected);
}

void RingView::show_mode(const ui::ControlState& c) {
    combo_->setFocusPolicy(input_focus(c.hot));
}

void RingView::show_change(const ui::ModelChange& change, const ui::ControlState& c) {
    if (change.what != ui::Change::ListItems) return;
    // Signals are blocked while the list is rebuilt, so clearing and refilling emit nothing.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    for (const uir::Item& item : c.items)
        combo_->addItem(qstr(item.label));
    combo_->setCurrentIndex(c.selected);
}

ToggleView::ToggleView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    if (state().def.kind == uir::Kind::Led)
        button_ = new LedButton(parent);
    else
        button_ = new QCheckBox(parent);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        // The new value comes from the model rather than from the button: 0 becomes 1, and any
        // nonzero value becomes 0.
        SetCtrlVal(this->panel(), this->control(), state().number != 0 ? 0 : 1);
        post(EVENT_COMMIT);
    });
    set_parts(Placement::WholeCell, button_, button_);
    forward_mouse(button_);
    show_all();
}

void ToggleView::show_value(const ui::ControlState& c) {
    button_->setChecked(c.number != 0);
}

void ToggleView::show_label(const ui::ControlState& c) {
    // The LED paints its label itself, as it stands.
    button_->setText(c.def.kind == uir::Kind::Led ? qstr(c.label) : plain_ampersands(c.label));
}

void ToggleView::show_mode(const ui::ControlState& c) {
    button_->setFocusPolicy(input_focus(c.hot));
}

ButtonView::ButtonView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    button_ = new QPushButton(parent);
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this, [this] { post(EVENT_COMMIT); });
    set_parts(Placement::WholeCell, button_, button_);
    forward_mouse(button_);
    show_all();
}

// A button in one column fills its cell; a button spanning more keeps its own width at the left of
// the span, centred vertically.
Qt::Alignment ButtonView::cell_alignment() const {
    if (state().def.layout.col_span <= 1) return {};
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void ButtonView::show_label(const ui::ControlState& c) {
    button_->setText(plain_ampersands(c.label));
}

StringView::StringView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    edit_ = new QLineEdit(parent);
    // Wide enough for about 36 average characters.
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 36);
    // textEdited fires only on typing, not on setText; each keystroke stores the text and posts a
    // value change, and typed_ marks that a commit is still owed.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        typed_ = true;
        SetCtrlVal(this->panel(), this->control(), text.toStdString());
        post(EVENT_VAL_CHANGED);
    });
    // Clearing typed_ keeps a later loss of focus from posting a second commit.
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        typed_ = false;
        if (!edit_->isReadOnly()) post(EVENT_COMMIT);
    });
    set_parts(Placement::Form, edit_, edit_);
    forward_mouse(edit_);
    show_all();
}

void StringView::show_value(const ui::ControlState& c) {
    const QString text = qstr(c.text);
    // Rewriting the same text would move the cursor while the user types.
    if (edit_->text() != text) edit_->setText(text);
}

void StringView::show_mode(const ui::ControlState& c) {
    edit_->setReadOnly(!c.hot);
    edit_->setFocusPolicy(c.hot ? Qt::StrongFocus : Qt::ClickFocus);
    show_read_only(edit_, !c.hot);
}

bool StringView::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field commits what was typed, except when the focus goes to a popup such as the
    // context menu.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        commit_if_typed();
    return ControlView::eventFilter(watched, event);
}

void StringView::commit_if_typed() {
    // At most one commit is posted for each stretch of typing.
    if (!typed_) return;
    typed_ = false;
    post(EVENT_COMMIT);
}

TextMessageView::TextMessageView(int panel, int control, QWidget* parent)
    : ControlView(panel, control) {
    text_ = new QLabel(parent);
    // Model texts are shown as they are, with no rich-text reading.
    text_->setTextFormat(Qt::PlainText);
    set_parts(Placement::WholeCell, text_, text_);
    forward_mouse(text_);
    show_all();
}

void TextMessageView::show_value(const ui::ControlState& c) {
    text_->setText(qstr(c.text));
}

PictureView::PictureView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    frame_ = new QLabel(parent);
    frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame_->setAlignment(Qt::AlignCenter);
    frame_->setTextFormat(Qt::PlainText);
    // The label is shown wrapped inside a sunken frame of at least 220 by 120 pixels.
    frame_->setWordWrap(true);
    frame_->setMinimumSize(220, 120);
    set_parts(Placement::WholeCell, frame_, frame_);
    forward_mouse(frame_);
    show_all();
}

void PictureView::show_label(const ui::ControlState& c) {
    frame_->setText(qstr(c.label));
}

} // namespace qtfe
