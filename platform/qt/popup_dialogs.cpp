/*
 * Runs the button popup and the folder dialog as modal loops, and builds the busy dialog.
 * ButtonPopup returns each shown button's number, 1 to 3, as the dialog's result and handles Enter
 * and Escape itself; run_button_popup turns any other result into fallback's answer. FolderDialog
 * is Qt's non-native folder chooser, so that its child widgets can be reached and hidden.
 * BusyDialog has no buttons and a bar that never ends; set_text replaces its line of text.
 */
#include "platform/qt/popup_dialogs.h"

#include "platform/qt/qt_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qtfe {

namespace {

class ButtonPopup : public QDialog {
  public:
    explicit ButtonPopup(const ui::GenericPopupRequest& r) {
        setWindowTitle(qstr(r.title));
        auto* page = new QVBoxLayout(this);
        auto* message = new QLabel(qstr(r.message), this);
        message->setTextFormat(Qt::PlainText);
        message->setMinimumWidth(300);
        message->setContentsMargins(4, 4, 4, 12);
        page->addWidget(message);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // An empty label makes no button and leaves a null slot, and each button keeps its slot
        // number: labels {"Yes", "", "No"} give buttons 1 and 3.
        for (int i = 0; i < 3; ++i) {
            if (r.buttons[i].empty()) continue;
            auto* b = new QPushButton(plain_ampersands(r.buttons[i]), this);
            // Enter belongs to the popup's Enter button, not to the button with the focus.
            b->setAutoDefault(false);
            // done(i + 1) makes exec return 1 to 3; any other ending returns a value that names no
            // button.
            connect(b, &QPushButton::clicked, this, [this, i] { done(i + 1); });
            row->addWidget(b);
            buttons_[i] = b;
        }
        page->addLayout(row);
        // Enter, Escape and focus numbers that name no shown button become 0.
        enter_ = shown_button(r.enter_button);
        escape_ = shown_button(r.escape_button);
        if (const int focus = shown_button(r.focus_button)) buttons_[focus - 1]->setFocus();
    }

    // Escape and the close box.
    void reject() override {
        // Without an Escape button, Escape and the close box leave the popup up.
        if (escape_) done(escape_);
    }

    // What a closed popup answers when no button was pressed.
    int fallback() const {
        // Escape's number first, then the first shown button, then 1: with labels {"", "Retry",
        // "Cancel"} and no Escape button the answer is 2.
        if (escape_) return escape_;
        for (int i = 0; i < 3; ++i)
            if (buttons_[i]) return i + 1;
        return 1;
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return and keypad Enter both go to the Enter button and are swallowed when there is
        // none, so QDialog's default-button handling never sees them.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (enter_) done(enter_);
            return;
        }
        QDialog::keyPressEvent(event);
    }

  private:
    // Example: b = 2 with an empty second label gives 0, and so does b = 4.
    int shown_button(int b) const { return b >= 1 && b <= 3 && buttons_[b - 1] ? b : 0; }

    std::array<QPushButton*, 3> buttons_{};
    int enter_ = 0;
    int escape_ = 0;
};

class FolderDialog : public QFileDialog {
  public:
    explicit FolderDialog(const ui::DirSelectRequest& r)
        : QFileDialog(nullptr, qstr(r.title)), allow_cancel_(r.allow_cancel) {
        // The dialog must be non-native for findChild to reach its buttons below.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        const QString start = qstr(r.start_folder);
        // An empty or missing start folder opens the home folder.
        setDirectory(!start.isEmpty() && QDir(start).exists() ? start : QDir::homePath());
        if (!r.allow_make_dir) {
            // Read-only also takes "New Folder" off the context menu.
            setOption(QFileDialog::ReadOnly);
            if (auto* make = findChild<QWidget*>("newFolderButton")) make->hide();
        }
        // Hiding Cancel still leaves Escape and the close box, which both end in reject below.
        if (!allow_cancel_)
            if (auto* box = findChild<QDialogButtonBox*>())
                if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancel->hide();
    }

    // With cancelling forbidden, Escape and the close box do nothing.
    void reject() override {
        if (allow_cancel_) QFileDialog::reject();
    }

  private:
    bool allow_cancel_;
};

} // namespace

int run_button_popup(const ui::GenericPopupRequest& request) {
    ButtonPopup popup(request);
    const int answer = popup.exec();
    // A dialog ended from outside, such as by done(QDialog::Rejected) when the popups are taken
    // down, returns 0 and answers with the fallback.
    return answer >= 1 && answer <= 3 ? answer : popup.fallback();
}

int run_folder_popup(const ui::DirSelectRequest& request, std::string* path) {
    FolderDialog dialog(request);
    // A cancel and an empty choice both give 0 and leave *path unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    *path = QDir::cleanPath(dialog.selectedFiles().front()).toStdString();
    return 1;
}

BusyDialog::BusyDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle("Please wait");
    setModal(true);
    auto* page = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // no end known: the bar only moves
    bar->setTextVisible(false);
    page->addWidget(text_);
    page->addWidget(bar);
    setMinimumWidth(380);
}

void BusyDialog::set_text(const std::string& text) {
    text_->setText(qstr(text));
}

} // namespace qtfe
