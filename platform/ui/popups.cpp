/*
 * Shows modal popups and tracks waits through the installed front-end. Each popup checks for a
 * front-end and refuses to open once the tool is ending. It holds a BusyScope for the length of
 * the front-end call, checks for the end again, and only then runs the events queued meanwhile.
 * Each wait keeps one BusyScope on a stack: begin_wait pushes it and end_wait pops it, so nested
 * waits each hold their own mark until they end.
 */
#include "platform/ui/popups.h"

#include "platform/ui/dispatch.h"
#include "platform/ui/frontend.h"
#include "platform/ui/ui_constants.h"

#include <memory>
#include <vector>

namespace {

// A popup that the end of the tool took down, or that comes after it, has no answer.
void unless_ending() {
    // Throwing means the caller never receives an answer from a popup that was cut short or never
    // shown.
    if (ui::tool_ending()) throw ui::Terminated{};
}

} // namespace

int MessagePopup(const std::string& title, const std::string& message) {
    ui::FrontEnd* f = ui::front_end();
    if (!f) return UIE_NO_FRONT_END;
    unless_ending();
    {
        // The inner block ends the busy mark before the end-of-tool check and before queued events
        // run.
        ui::BusyScope popup;
        f->message_popup(title, message);
    }
    unless_ending();
    // Events that arrived while the popup was up are handled here, after it is closed and the mark
    // is released.
    ui::run_queued_events();
    return UIE_NONE;
}

int GenericMessagePopup(const std::string& title, const std::string& message,
                        const std::string& button1, const std::string& button2,
                        const std::string& button3, std::string* /*response_buffer*/, int /*flags*/,
                        int focus_button, int enter_button, int escape_button) {
    ui::FrontEnd* f = ui::front_end();
    if (!f) return UIE_NO_FRONT_END;
    // Any number outside 1 to 3 becomes 0 (none); for example enter_button 4 or -1 is passed on as
    // 0.
    auto button_or_none = [](int b) { return b >= 1 && b <= 3 ? b : 0; };
    const ui::GenericPopupRequest request{title,
                                          message,
                                          {button1, button2, button3},
                                          button_or_none(focus_button),
                                          button_or_none(enter_button),
                                          button_or_none(escape_button)};
    unless_ending();
    int answer;
    {
        ui::BusyScope popup;
        answer = f->generic_message_popup(request);
    }
    unless_ending();
    ui::run_queued_events();
    return answer;
}

int DirSelectPopup(const std::string& start_folder, const std::string& title, int allow_cancel,
                   int allow_make_dir, std::string* path) {
    if (!path) return UIE_BAD_ARGUMENT;
    ui::FrontEnd* f = ui::front_end();
    if (!f) return UIE_NO_FRONT_END;
    const ui::DirSelectRequest request{start_folder, title, allow_cancel != 0, allow_make_dir != 0};
    unless_ending();
    int answer;
    {
        ui::BusyScope popup;
        answer = f->dir_select_popup(request, path);
    }
    unless_ending();
    ui::run_queued_events();
    return answer;
}

namespace ui {

namespace {

// One busy mark per wait that has begun and not ended.
std::vector<std::unique_ptr<BusyScope>>& waits() {
    static std::vector<std::unique_ptr<BusyScope>> w;
    return w;
}

} // namespace

void begin_wait(const std::string& text) {
    // The mark is pushed even without a front-end, so begin_wait and end_wait stay paired either
    // way.
    waits().push_back(std::make_unique<BusyScope>());
    if (FrontEnd* f = front_end()) f->begin_wait(text);
}

void end_wait() {
    // An end_wait with no open wait does nothing: it makes no front-end call, throws nothing and
    // runs no events.
    if (waits().empty()) return;
    if (FrontEnd* f = front_end()) f->end_wait();
    // The mark is dropped only after the front-end has ended its wait.
    waits().pop_back();
    unless_ending();
    run_queued_events();
}

bool wait_tick() {
    // The front-end is ticked only while a wait is open; the result depends only on whether the
    // tool is ending.
    if (!waits().empty())
        if (FrontEnd* f = front_end()) f->wait_tick();
    return !tool_ending();
}

void clear_waits() {
    // The marks are dropped without calling the front-end's end_wait.
    waits().clear();
}

} // namespace ui
