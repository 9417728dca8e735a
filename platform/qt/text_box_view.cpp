#include "platform/qt/text_box_view.h"

#include "platform/qt/qt_text.h"
#include "platform/qt/simple_views.h"
#include "platform/ui/attributes.h"
#include "platform/ui/textboxes.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/values.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace qtfe {

namespace {

// A box asks for a few lines and takes more where the window has room.
class LinesEdit : public QPlainTextEdit {
  public:
    LinesEdit(int columns, int lines, QWidget* parent) : QPlainTextEdit(parent) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        const QFontMetrics fm(font());
        const int frame = 2 * frameWidth() + 8;
        hint_ = QSize(fm.averageCharWidth() * columns + frame, fm.lineSpacing() * lines + frame);
        setMinimumSize(hint_.width(), fm.lineSpacing() * 3 + frame);
    }
    QSize sizeHint() const override { return hint_; }

  private:
    QSize hint_;
};

} // namespace

TextBoxView::TextBoxView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(box);
    // As many characters as the model's width holds, and at least 40; four lines.
    edit_ = new LinesEdit(std::max(state().geometry.width / 8, 40), 4, box);
    column->addWidget(title_);
    column->addWidget(edit_);
    connect(edit_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int first) { user_scrolled(first); });
    set_parts(Placement::WholeCell, box, edit_);
    edit_->installEventFilter(this);
    forward_mouse(edit_->viewport());
    show_all();
}

void TextBoxView::show_label(const ui::ControlState& c) {
    title_->setText(qstr(c.label));
    title_->setVisible(!c.label.empty());
}

void TextBoxView::show_value(const ui::ControlState& c) {
    show_lines(c);
}

void TextBoxView::show_mode(const ui::ControlState& c) {
    edit_->setReadOnly(!c.hot);
    // An indicator's text can still be selected and copied, but the Tab key passes it by.
    edit_->setFocusPolicy(c.hot ? Qt::StrongFocus : Qt::ClickFocus);
    show_read_only(edit_, !c.hot);
}

void TextBoxView::show_change(const ui::ModelChange& change, const ui::ControlState& c) {
    if (change.what == ui::Change::TextBoxLines) {
        const bool appended = change.row >= 0 &&
                              static_cast<std::size_t>(change.row) == lines_shown_ &&
                              lines_shown_ + 1 == c.lines.size();
        if (!appended) return show_lines(c);
        syncing_ = true;
        edit_->appendPlainText(qstr(c.lines.back()));
        edit_->document()->setModified(false);
        syncing_ = false;
        lines_shown_ = c.lines.size();
    } else if (change.what == ui::Change::TextBoxScroll) {
        show_scroll(c);
    }
}

void TextBoxView::show_lines(const ui::ControlState& c) {
    syncing_ = true;
    edit_->setPlainText(qstr(ui::join_lines(c.lines)));
    syncing_ = false;
    lines_shown_ = c.lines.size();
    show_scroll(c);
}

void TextBoxView::show_scroll(const ui::ControlState& c) {
    if (syncing_) return;
    syncing_ = true;
    edit_->setHorizontalScrollBarPolicy(c.hscroll_bar ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAsNeeded);
    // Unwrapped, the scroll bar counts lines.
    edit_->verticalScrollBar()->setValue(c.first_visible_line);
    syncing_ = false;
}

void TextBoxView::user_scrolled(int first_line) {
    if (!syncing_) set_model_first_line(first_line);
}

void TextBoxView::set_model_first_line(int line) const {
    syncing_ = true;
    SetCtrlAttribute(panel(), control(), ATTR_FIRST_VISIBLE_LINE, line);
    syncing_ = false;
}

ui::Point TextBoxView::virtual_point(QWidget*, QPoint pos) const {
    const ui::ControlState* c = ui::find_control(panel(), control());
    if (!c) return {};
    const QTextCursor at = edit_->cursorForPosition(pos);
    int line = at.blockNumber();
    const int total = static_cast<int>(c->lines.size());
    if (total == 0 || (line == total - 1 && pos.y() > edit_->cursorRect(at).bottom()))
        line = total; // the blank part below the last line
    // The model shows fewer or other lines than the widget: bring the line into its view.
    const int visible = text_box_visible_lines(*c);
    const int first = c->first_visible_line;
    if (line < first || line >= first + visible)
        set_model_first_line(line < first ? line : line - visible + 1);
    int y = text_box_line_y(*c, line);
    if (y < 0) y = c->geometry.top + c->geometry.height; // no line fits: below the box
    return {ui::control_centre(*c).x, y};
}

// The model's box is as tall as the lines the widget shows in full, so that its visible
// lines, and the panel's scrolling to the last line, are the real ones.
void TextBoxView::report_visible_lines() const {
    const ui::ControlState* c = ui::find_control(panel(), control());
    if (!c) return;
    const int margin = static_cast<int>(edit_->document()->documentMargin());
    const int spacing = std::max(edit_->fontMetrics().lineSpacing(), 1);
    const int lines = std::max((edit_->viewport()->height() - 2 * margin) / spacing, 0);
    const int height = lines * ui::kLineHeight + (c->hscroll_bar ? c->scroll_bar_size : 0);
    if (height != c->geometry.height) SetCtrlAttribute(panel(), control(), ATTR_HEIGHT, height);
}

bool TextBoxView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_->viewport() && event->type() == QEvent::Resize) report_visible_lines();
    if (watched == edit_) {
        if (event->type() == QEvent::FocusOut && !edit_->isReadOnly() &&
            edit_->document()->isModified() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            edit_->document()->setModified(false);
            SetCtrlVal(panel(), control(), edit_->toPlainText().toStdString());
            post(EVENT_COMMIT);
        }
        return false;
    }
    return ControlView::eventFilter(watched, event);
}

} // namespace qtfe
