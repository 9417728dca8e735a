/*
 * Implements the test front-end: popups are matched against a first-in first-out script and
 * recorded, waits are kept as records closed most recent first, and the event loop runs queued
 * user actions instead of waiting for input. Simulated user actions first pass check_user_can_act,
 * which refuses what a real user could not reach, then change values through SetCtrlVal,
 * SetCtrlIndex, SetTableCellVal or SetCtrlAttribute and post the events in the order a user's
 * input would produce them. Every refusal throws HeadlessError naming the control through name_of.
 * popup_depth_ is raised while a script's while_shown hook runs, so user actions from inside a
 * popup are refused, except timer ticks.
 */
#include "platform/ui/headless_frontend.h"

#include "platform/ui/attributes.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/model.h"
#include "platform/ui/rings.h"
#include "platform/ui/tables.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/values.h"

#include <algorithm>

namespace ui {

namespace {

// DirSelect falls to the default branch.
const char* kind_name(PopupKind k) {
    switch (k) {
    case PopupKind::Message:
        return "message popup";
    case PopupKind::Generic:
        return "three-button popup";
    default:
        return "folder popup";
    }
}

// The title is always quoted, the text only when non-empty: a message popup titled Saved with
// empty text is described as message popup "Saved".
std::string describe(PopupKind kind, const std::string& title, const std::string& text) {
    std::string s = std::string(kind_name(kind)) + " \"" + title + "\"";
    if (!text.empty()) s += " \"" + text + "\"";
    return s;
}

// Prefers the control's own constant; with none, or for an unknown control, the panel constant
// plus the control number; for an unknown panel, only the panel number.
std::string name_of(int panel, int control) {
    const PanelState* p = find_panel(panel);
    const ControlState* c = find_control(panel, control);
    if (!p) return "panel " + std::to_string(panel);
    if (!c) return p->constant + " control " + std::to_string(control);
    return c->def.constant.empty() ? p->constant + " control " + std::to_string(control)
                                   : c->def.constant;
}

[[noreturn]] void refuse(int panel, int control, const std::string& why) {
    throw HeadlessError(name_of(panel, control) + ": " + why);
}

// Serves both as a check and for its result, a reference into the model's state.
const ControlState& control_of_kind(int panel, int control, uir::Kind kind, const char* what) {
    const ControlState* c = find_control(panel, control);
    if (!c) refuse(panel, control, "no such control");
    if (c->def.kind != kind) refuse(panel, control, std::string("not a ") + what);
    return *c;
}

void check_status(int status, int panel, int control, const char* what) {
    if (status != UIE_NONE)
        refuse(panel, control, std::string(what) + " failed with status " + std::to_string(status));
}

bool is_editable_kind(uir::Kind k) {
    return k == uir::Kind::Numeric || k == uir::Kind::Ring || k == uir::Kind::String ||
           k == uir::Kind::TextBox || k == uir::Kind::CheckBox || k == uir::Kind::Led;
}

} // namespace

HeadlessFrontEnd::HeadlessFrontEnd() {
    install_front_end(this);
}

// Uninstalls only while this object is still the installed front-end, so one installed later is
// left in place.
HeadlessFrontEnd::~HeadlessFrontEnd() {
    if (front_end() == this) install_front_end(nullptr);
}

void HeadlessFrontEnd::expect_message(const std::string& title, const std::string& text,
                                      std::function<void()> while_shown) {
    script_.push_back({PopupKind::Message, title, text, 0, {}, std::move(while_shown)});
}

void HeadlessFrontEnd::expect_generic(const std::string& title, const std::string& text, int answer,
                                      std::function<void()> while_shown) {
    script_.push_back({PopupKind::Generic, title, text, answer, {}, std::move(while_shown)});
}

void HeadlessFrontEnd::expect_dir_select(const std::string& title, const std::string& path,
                                         std::function<void()> while_shown) {
    // Answer 1 means a folder was chosen; expect_dir_select_cancel pushes answer 0 with no path
    // and no hook.
    script_.push_back({PopupKind::DirSelect, title, {}, 1, path, std::move(while_shown)});
}

void HeadlessFrontEnd::expect_dir_select_cancel(const std::string& title) {
    script_.push_back({PopupKind::DirSelect, title, {}, 0, {}, {}});
}

void HeadlessFrontEnd::check_script_done() const {
    // Reports only the first unmet expectation; the rest stay in the script.
    if (!script_.empty())
        throw HeadlessError("expected popup not shown: " + describe(script_.front().kind,
                                                                    script_.front().title,
                                                                    script_.front().text));
}

HeadlessFrontEnd::Expected HeadlessFrontEnd::take_expected(const PopupRecord& shown) {
    // The popup is recorded before it is matched, so popups() also lists the one that made the
    // test fail.
    popups_.push_back(shown);
    const std::string what = describe(shown.kind, shown.title, shown.text);
    if (script_.empty()) throw HeadlessError("unexpected " + what);
    Expected e = std::move(script_.front());
    script_.pop_front();
    // Matching is strict and in order: kind, title and text must all equal those of the next
    // script entry.
    if (e.kind != shown.kind || e.title != shown.title || e.text != shown.text)
        throw HeadlessError("unexpected " + what + "; expected " +
                            describe(e.kind, e.title, e.text));
    return e;
}

void HeadlessFrontEnd::show(const Expected& e) {
    if (!e.while_shown) return;
    // Raising the depth makes check_user_can_act and pick_menu_item refuse actions issued from the
    // hook; the catch lowers it again before rethrowing so a failing hook does not leave it
    // raised.
    ++popup_depth_;
    try {
        e.while_shown();
    } catch (...) {
        --popup_depth_;
        throw;
    }
    --popup_depth_;
}

void HeadlessFrontEnd::message_popup(const std::string& title, const std::string& message) {
    PopupRecord r;
    r.kind = PopupKind::Message;
    r.title = title;
    r.text = message;
    r.buttons = {"OK"};
    show(take_expected(r));
}

int HeadlessFrontEnd::generic_message_popup(const GenericPopupRequest& request) {
    PopupRecord r;
    r.kind = PopupKind::Generic;
    r.title = request.title;
    r.text = request.message;
    r.buttons.assign(request.buttons.begin(), request.buttons.end());
    r.focus_button = request.focus_button;
    r.enter_button = request.enter_button;
    r.escape_button = request.escape_button;
    const Expected e = take_expected(r);
    // kEnter and kEscape resolve to the request's enter or escape button, and any other value is
    // taken as a button number. Example: enter_button 2 with kEnter answers 2.
    int answer = e.answer == kEnter    ? request.enter_button
                 : e.answer == kEscape ? request.escape_button
                                       : e.answer;
    // Only buttons 1 to 3 with a non-empty label can be answered; this runs before the answer is
    // recorded or the hook runs.
    if (answer < 1 || answer > 3 || request.buttons[answer - 1].empty())
        throw HeadlessError("the script's answer " + std::to_string(e.answer) +
                            " is no button of " + describe(r.kind, r.title, r.text));
    // popups_.back() is the record take_expected just pushed.
    popups_.back().answer = answer;
    show(e);
    return answer;
}

int HeadlessFrontEnd::dir_select_popup(const DirSelectRequest& request, std::string* path) {
    PopupRecord r;
    r.kind = PopupKind::DirSelect;
    r.title = request.title;
    r.start_folder = request.start_folder;
    r.allow_cancel = request.allow_cancel;
    r.allow_make_dir = request.allow_make_dir;
    const Expected e = take_expected(r);
    // Answer 0 is a cancel, allowed only when the request offers one.
    if (e.answer == 0 && !request.allow_cancel)
        throw HeadlessError("the script cancels " + describe(r.kind, r.title, r.text) +
                            ", which offers no cancel");
    popups_.back().answer = e.answer;
    show(e);
    // path is written only for answer 1; a cancel leaves the caller's string as it was.
    if (e.answer == 1) *path = e.path;
    return e.answer;
}

void HeadlessFrontEnd::begin_wait(const std::string& text) {
    waits_.push_back({text, false});
}

void HeadlessFrontEnd::end_wait() {
    // Closes the most recently begun wait that is still open, so nested waits end innermost first;
    // every record stays in waits_ for tests to inspect.
    auto open =
        std::find_if(waits_.rbegin(), waits_.rend(), [](const WaitRecord& w) { return !w.ended; });
    if (open == waits_.rend()) throw HeadlessError("end_wait without begin_wait");
    open->ended = true;
}

void HeadlessFrontEnd::queue_user_action(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

int HeadlessFrontEnd::run_event_loop() {
    // Reset so a second run starts afresh. The flag is tested only between actions: an action that
    // calls quit_event_loop still finishes, and actions queued by earlier ones run in order until
    // then.
    quit_ = false;
    while (!quit_) {
        if (actions_.empty())
            throw HeadlessError("the event loop has no user action left and was not quit");
        // The action is moved out and popped before it runs, so it can queue further actions
        // without disturbing the one in progress.
        const std::function<void()> action = std::move(actions_.front());
        actions_.pop_front();
        action();
    }
    // What the user would still have done goes nowhere once the loop has ended.
    actions_.clear();
    return quit_code_;
}

void HeadlessFrontEnd::quit_event_loop(int code) {
    quit_ = true;
    quit_code_ = code;
}

bool HeadlessFrontEnd::waiting() const {
    return std::any_of(waits_.begin(), waits_.end(), [](const WaitRecord& w) { return !w.ended; });
}

// The checks run in this order, so the first failing one gives the reason. editing false lets
// mouse events reach indicators, which editing actions refuse.
void HeadlessFrontEnd::check_user_can_act(int panel, int control, bool editing) const {
    const PanelState* p = find_panel(panel);
    if (!p) refuse(panel, control, "no such panel");
    const ControlState* c = find_control(panel, control);
    if (!c) refuse(panel, control, "no such control");
    if (popup_depth_ > 0) refuse(panel, control, "a popup is up");
    if (waiting()) refuse(panel, control, "the tool waits for a program");
    if (!p->visible) refuse(panel, control, "its panel " + p->constant + " is hidden");
    if (!c->visible) refuse(panel, control, "hidden");
    if (c->dimmed) refuse(panel, control, "dimmed");
    if (editing && !c->hot) refuse(panel, control, "an indicator");
}

template <class T> void HeadlessFrontEnd::commit(int panel, int control, T value) {
    check_user_can_act(panel, control, true);
    // Only numeric, ring, string, text box, check box and LED controls take a typed value.
    if (!is_editable_kind(find_control(panel, control)->def.kind))
        refuse(panel, control, "takes no typed value");
    const int status = SetCtrlVal(panel, control, value);
    // A ring value not in the list gets its own message before the general status check.
    if (status == UIE_NOT_IN_LIST) refuse(panel, control, "the ring offers no such value");
    check_status(status, panel, control, "SetCtrlVal");
    post_ctrl_event(panel, control, EVENT_COMMIT);
}

void HeadlessFrontEnd::commit_value(int panel, int control, int value) {
    commit(panel, control, value);
}
void HeadlessFrontEnd::commit_value(int panel, int control, unsigned int value) {
    commit(panel, control, value);
}
void HeadlessFrontEnd::commit_value(int panel, int control, double value) {
    commit(panel, control, value);
}
void HeadlessFrontEnd::commit_value(int panel, int control, const std::string& value) {
    commit(panel, control, value);
}
void HeadlessFrontEnd::commit_value(int panel, int control, const char* value) {
    // A null pointer is refused before it could be turned into a std::string.
    if (!value) refuse(panel, control, "null text");
    commit(panel, control, std::string(value));
}

void HeadlessFrontEnd::select_ring_index(int panel, int control, int index) {
    check_user_can_act(panel, control, true);
    control_of_kind(panel, control, uir::Kind::Ring, "ring");
    check_status(SetCtrlIndex(panel, control, index), panel, control, "SetCtrlIndex");
    post_ctrl_event(panel, control, EVENT_COMMIT);
}

void HeadlessFrontEnd::type_text(int panel, int control, const std::string& text) {
    check_user_can_act(panel, control, true);
    const ControlState& c = control_of_kind(panel, control, uir::Kind::String, "string");
    // Clearing a non-empty string is one keystroke with its own EVENT_VAL_CHANGED; empty text on
    // an empty control posts only EVENT_COMMIT. Otherwise each prefix replaces the value in turn:
    // "ab" sets "a", then "ab", with an EVENT_VAL_CHANGED after each, then EVENT_COMMIT.
    if (text.empty() && !c.text.empty()) {
        check_status(SetCtrlVal(panel, control, text), panel, control, "SetCtrlVal");
        post_ctrl_event(panel, control, EVENT_VAL_CHANGED);
    }
    for (std::size_t n = 1; n <= text.size(); ++n) {
        check_status(SetCtrlVal(panel, control, text.substr(0, n)), panel, control, "SetCtrlVal");
        post_ctrl_event(panel, control, EVENT_VAL_CHANGED);
    }
    post_ctrl_event(panel, control, EVENT_COMMIT);
}

void HeadlessFrontEnd::click(int panel, int control) {
    check_user_can_act(panel, control, true);
    const ControlState& c = *find_control(panel, control);
    const uir::Kind kind = c.def.kind;
    if (kind != uir::Kind::Button && kind != uir::Kind::CheckBox && kind != uir::Kind::Led)
        refuse(panel, control, "not a button, check box or LED");
    // The click carries the centre as eventData1 = y, eventData2 = x.
    const Point centre = control_centre(c);
    const bool toggles = kind != uir::Kind::Button;
    // Taken from the value before EVENT_LEFT_CLICK is posted, so a callback changing the value on
    // the click does not alter what the toggle writes: 0 becomes 1, any non-zero value becomes 0.
    // A command button gets only the two events.
    const int new_state = c.number != 0 ? 0 : 1;
    post_ctrl_event(panel, control, EVENT_LEFT_CLICK, centre.y, centre.x);
    if (toggles) check_status(SetCtrlVal(panel, control, new_state), panel, control, "SetCtrlVal");
    post_ctrl_event(panel, control, EVENT_COMMIT);
}

void HeadlessFrontEnd::left_click(int panel, int control) {
    // false lets indicators and text messages take the click, as a real mouse could.
    check_user_can_act(panel, control, false);
    left_click_at(panel, control, control_centre(*find_control(panel, control)));
}

void HeadlessFrontEnd::left_click_at(int panel, int control, Point point) {
    check_user_can_act(panel, control, false);
    post_ctrl_event(panel, control, EVENT_LEFT_CLICK, point.y, point.x);
}

void HeadlessFrontEnd::double_click(int panel, int control) {
    check_user_can_act(panel, control, false);
    double_click_at(panel, control, control_centre(*find_control(panel, control)));
}

void HeadlessFrontEnd::double_click_at(int panel, int control, Point point) {
    check_user_can_act(panel, control, false);
    post_ctrl_event(panel, control, EVENT_LEFT_CLICK, point.y, point.x);
    post_ctrl_event(panel, control, EVENT_LEFT_DOUBLE_CLICK, point.y, point.x);
}

namespace {

// table_cell_centre gives {-1, -1} for a cell outside the table, turned here into a refusal; a
// control that is no table is refused before that.
Point cell_centre(int panel, int control, int row, int column) {
    const ControlState& t = control_of_kind(panel, control, uir::Kind::Table, "table");
    const Point p = table_cell_centre(t, Point{column, row});
    if (p.x < 0)
        refuse(panel, control,
               "no cell at row " + std::to_string(row) + ", column " + std::to_string(column));
    return p;
}

} // namespace

void HeadlessFrontEnd::click_table_cell(int panel, int control, int row, int column) {
    // The user check runs before the cell lookup, so a hidden or dimmed table is reported as such
    // rather than as a missing cell.
    check_user_can_act(panel, control, false);
    left_click_at(panel, control, cell_centre(panel, control, row, column));
}

void HeadlessFrontEnd::double_click_table_cell(int panel, int control, int row, int column) {
    check_user_can_act(panel, control, false);
    double_click_at(panel, control, cell_centre(panel, control, row, column));
}

template <class T>
void HeadlessFrontEnd::commit_cell(int panel, int control, int row, int column, T value) {
    check_user_can_act(panel, control, true);
    // Called only to refuse a missing cell before its mode is read.
    cell_centre(panel, control, row, column);
    // Starts as VAL_INDICATOR; the status check makes sure the call succeeded before the value is
    // compared.
    int mode = VAL_INDICATOR;
    check_status(GetTableCellAttribute(panel, control, Point{column, row}, ATTR_CELL_MODE, &mode),
                 panel, control, "GetTableCellAttribute");
    if (mode != VAL_HOT)
        refuse(panel, control,
               "cell at row " + std::to_string(row) + ", column " + std::to_string(column) +
                   " is an indicator");
    check_status(SetTableCellVal(panel, control, Point{column, row}, value), panel, control,
                 "SetTableCellVal");
    // The commit carries the cell as eventData1 = row, eventData2 = column.
    post_ctrl_event(panel, control, EVENT_COMMIT, row, column);
}

void HeadlessFrontEnd::commit_table_cell(int panel, int control, int row, int column, int value) {
    commit_cell(panel, control, row, column, value);
}
void HeadlessFrontEnd::commit_table_cell(int panel, int control, int row, int column,
                                         double value) {
    commit_cell(panel, control, row, column, value);
}
void HeadlessFrontEnd::commit_table_cell(int panel, int control, int row, int column,
                                         const std::string& value) {
    commit_cell(panel, control, row, column, value);
}

void HeadlessFrontEnd::click_text_box_line(int panel, int control, int line) {
    check_user_can_act(panel, control, false);
    const ControlState& box = control_of_kind(panel, control, uir::Kind::TextBox, "text box");
    const int visible = text_box_visible_lines(box);
    const int total = static_cast<int>(box.lines.size());
    const int first = box.first_visible_line;
    if ((line < first || line >= first + visible) && line >= 0 && line < total) {
        // As the user scrolls the line into view.
        const int new_first = line < first ? line : line - visible + 1;
        check_status(SetCtrlAttribute(panel, control, ATTR_FIRST_VISIBLE_LINE, new_first), panel,
                     control, "SetCtrlAttribute");
    }
    // box refers to the model's own state, so this y is computed from whatever first visible line
    // the call above left; a line beyond the last still gets a y while it lies inside the window,
    // otherwise -1.
    const int y = text_box_line_y(box, line);
    if (y < 0) refuse(panel, control, "line " + std::to_string(line) + " cannot be shown");
    // The x is the box's centre; only the y chooses the line.
    left_click_at(panel, control, Point{control_centre(box).x, y});
}

void HeadlessFrontEnd::pick_menu_item(int menu_bar, int item) {
    const MenuBarState* bar = find_menu_bar(menu_bar);
    if (!bar) throw HeadlessError("no menu bar " + std::to_string(menu_bar));
    const MenuItemState* i = menu_item_state(menu_bar, item);
    const std::string name =
        "menu item " + std::to_string(item) + (i ? " \"" + i->label + "\"" : "");
    if (!i) throw HeadlessError("no " + name);
    if (popup_depth_ > 0) throw HeadlessError(name + ": a popup is up");
    if (waiting()) throw HeadlessError(name + ": the tool waits for a program");
    // The bar's panel must be visible, and only the item's own dimmed flag is checked.
    if (!find_panel(bar->panel)->visible) throw HeadlessError(name + ": its panel is hidden");
    if (i->dimmed) throw HeadlessError(name + ": dimmed");
    post_menu_event(menu_bar, item);
}

void HeadlessFrontEnd::tick_timer(int panel, int control) {
    // Unlike the user actions, a tick needs only an enabled timer: it is accepted while a popup or
    // wait is up and on a hidden panel, so a while_shown hook can deliver one.
    const ControlState& t = control_of_kind(panel, control, uir::Kind::Timer, "timer");
    if (!t.enabled) refuse(panel, control, "the timer is disabled");
    post_timer_tick(panel, control);
}

} // namespace ui
