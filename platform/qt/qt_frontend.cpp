/*
 * Connects the UI model to Qt. As the model's observer it makes a PanelWindow for each loaded
 * panel, drops them all on Reset and passes every other change to the window of its panel; a menu
 * item's change finds its panel through its menu bar. As the front-end it runs the popups, counts
 * nested waits so that one busy dialog serves all of them, and runs the tool's event loop,
 * remembering a quit that comes before the loop starts. A panel's close control is chosen when the
 * panel loads, so the close settings must be made before that.
 */
#include "platform/qt/qt_frontend.h"

#include "platform/qt/panel_window.h"
#include "platform/qt/popup_dialogs.h"
#include "platform/qt/termination_signals.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/model.h"

#include <QApplication>
#include <QEventLoop>

namespace qtfe {

QtFrontEnd::QtFrontEnd() {
    ui::install_front_end(this);
    ui::add_model_observer(this);
}

QtFrontEnd::~QtFrontEnd() {
    ui::remove_model_observer(this);
    if (ui::front_end() == this) ui::install_front_end(nullptr);
}

void QtFrontEnd::end_on_signals(std::function<void()> end) {
    termination_.reset();
    // end_tool is called first; then menus and dialogs are taken down so that their own event
    // loops return.
    termination_ = std::make_unique<TerminationSignals>([this, end = std::move(end)] {
        ui::end_tool(end);
        take_down_popups();
    });
}

// Whatever runs an event loop of its own ends, so that the tool's loop can end: menus, popups
// and dialogs. The busy dialog has none; its wait stops by itself.
void QtFrontEnd::take_down_popups() {
    // Closes the top popup menu until none is left; a popup that stays open after close ends the
    // loop, which would otherwise never stop.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
    // Every visible dialog except the busy dialog is rejected, which ends its exec: a button popup
    // then gives its fallback answer and a folder dialog gives 0.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog != busy_.get() && dialog->isVisible())
            dialog->done(QDialog::Rejected);
}

void QtFrontEnd::set_close_control(const std::string& panel_constant,
                                   const std::string& control_constant) {
    close_controls_[panel_constant] = control_constant;
}

void QtFrontEnd::set_close_callback(const std::string& callback) {
    close_callback_ = callback;
}

PanelWindow* QtFrontEnd::find_window(int panel) const {
    auto it = windows_.find(panel);
    return it == windows_.end() ? nullptr : it->second.get();
}

QMainWindow* QtFrontEnd::window(int panel) const {
    return find_window(panel);
}

// A close control named for the panel's constant wins; only without one is the callback name
// matched, and an empty name matches nothing. The first match in model order gives the id, and no
// match gives 0.
int QtFrontEnd::close_control_of(int panel) const {
    const ui::PanelState* p = ui::find_panel(panel);
    if (!p) return 0;
    const auto named = close_controls_.find(p->constant);
    for (const ui::ControlState& c : p->controls) {
        if (named != close_controls_.end()
                ? c.def.constant == named->second
                : !close_callback_.empty() && c.def.callback == close_callback_)
            return c.def.id;
    }
    return 0;
}

void QtFrontEnd::model_changed(const ui::ModelChange& change) {
    switch (change.what) {
    case ui::Change::Reset:
        // Destroying the windows also destroys their views and their timers, which the windows
        // own.
        windows_.clear();
        break;
    case ui::Change::PanelLoaded:
        // Loading the same handle again replaces the old window.
        windows_[change.panel] =
            std::make_unique<PanelWindow>(change.panel, close_control_of(change.panel));
        break;
    case ui::Change::MenuItemDimmed:
        // A menu item's change is routed through its menu bar's panel.
        if (const ui::MenuBarState* bar = ui::find_menu_bar(change.menu_bar))
            if (PanelWindow* w = find_window(bar->panel)) w->model_changed(change);
        break;
    default:
        if (PanelWindow* w = find_window(change.panel)) w->model_changed(change);
        break;
    }
}

void QtFrontEnd::message_popup(const std::string& title, const std::string& message) {
    generic_message_popup({title, message, {"OK", "", ""}, 1, 1, 1});
}

int QtFrontEnd::generic_message_popup(const ui::GenericPopupRequest& request) {
    return run_button_popup(request);
}

int QtFrontEnd::dir_select_popup(const ui::DirSelectRequest& request, std::string* path) {
    return run_folder_popup(request, path);
}

void QtFrontEnd::begin_wait(const std::string& text) {
    // Only the outer wait makes the dialog and nested waits only change its text: begin, begin,
    // end keeps the dialog with the second text, and the second end removes it.
    if (waits_++ == 0) {
        busy_ = std::make_unique<BusyDialog>();
        busy_->show();
    }
    busy_->set_text(text);
    // The wait blocks this thread: the dialog must be drawn before it starts.
    QApplication::processEvents();
}

void QtFrontEnd::end_wait() {
    // An end without a matching begin is ignored, so waits_ never goes below 0.
    if (waits_ == 0) return;
    if (--waits_ > 0) return;
    // What the user did meanwhile reaches the blocked panels now, while the dialog still
    // blocks them, and is dropped.
    QApplication::processEvents();
    busy_.reset();
}

void QtFrontEnd::wait_tick() {
    // Keeps the busy dialog drawn; user input waits until the wait ends.
    if (waits_ > 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int QtFrontEnd::run_event_loop() {
    // A quit that came before the loop is answered at once with its code, and only once.
    if (quit_early_) {
        quit_early_ = false;
        return quit_code_;
    }
    QEventLoop loop;
    // loop_ is set only while exec runs, so quit_event_loop can tell whether to end the loop or to
    // remember the code.
    loop_ = &loop;
    const int code = loop.exec();
    loop_ = nullptr;
    return code;
}

void QtFrontEnd::quit_event_loop(int code) {
    if (loop_) {
        loop_->exit(code);
    } else {
        quit_early_ = true;
        quit_code_ = code;
    }
}

} // namespace qtfe
