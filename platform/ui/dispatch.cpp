/*
 * Runs control and menu events one at a time through a single static Dispatcher. Posting appends
 * an event and tries to drain the queue. A non-zero busy count, held by BusyScope around each
 * callback and by popups and waits, stops the drain, so an event posted inside a callback runs
 * after that callback returns, from the outer loop. end_tool stores an end action that runs once
 * busy falls to zero, and from then on posting does nothing.
 */
#include "platform/ui/dispatch.h"

#include "platform/ui/callbacks.h"
#include "platform/ui/frontend.h"
#include "platform/ui/model.h"
#include "platform/ui/ui_constants.h"

#include <algorithm>
#include <deque>

namespace ui {

namespace {

struct Event {
    bool menu = false;
    int panel = 0;   // or menu bar
    int control = 0; // or menu item
    int event = 0;
    int data1 = 0;
    int data2 = 0;
};

struct Dispatcher {
    std::deque<Event> queue;
    int busy = 0;
    void (*after_callback)() = nullptr;
    bool ending = false;
    std::function<void()> end; // while it waits for the running code to unwind
};

Dispatcher& dispatcher() {
    static Dispatcher d;
    return d;
}

void run_ctrl_event(const Event& e) {
    const ControlState* c = find_control(e.panel, e.control);
    if (!c) return;
    // A tick that waited while its timer got disabled is dropped here, when its turn comes.
    if (e.event == EVENT_TIMER_TICK && !c->enabled) return;
    if (CtrlCallbackPtr cb = find_ctrl_callback(c->def.callback))
        cb(e.panel, e.control, e.event, nullptr, e.data1, e.data2);
}

void run_menu_event(const Event& e) {
    const MenuBarState* bar = find_menu_bar(e.panel);
    const MenuItemState* item = menu_item_state(e.panel, e.control);
    if (!bar || !item) return;
    if (MenuCallbackPtr cb = find_menu_callback(item->callback))
        cb(e.panel, e.control, nullptr, bar->panel);
}

void post(const Event& e) {
    if (dispatcher().ending) return;
    dispatcher().queue.push_back(e);
    run_queued_events();
}

// Runs the end of the tool that waits, once nothing runs any more.
void run_waiting_end() {
    Dispatcher& d = dispatcher();
    if (d.busy > 0 || !d.end) return;
    // Moved out and reset before the call, so a nested call reached from end() finds nothing and
    // the end runs once; a moved-from std::function need not be empty.
    const std::function<void()> end = std::move(d.end);
    d.end = nullptr;
    end();
}

} // namespace

BusyScope::BusyScope() {
    ++dispatcher().busy;
}
BusyScope::~BusyScope() {
    --dispatcher().busy;
}

bool dispatcher_busy() {
    return dispatcher().busy > 0;
}

void run_queued_events() {
    Dispatcher& d = dispatcher();
    while (d.busy == 0 && !d.queue.empty()) {
        // Copied and popped before running, so a callback that posts events or clears the queue
        // does not disturb this one.
        const Event e = d.queue.front();
        d.queue.pop_front();
        try {
            // Also destroyed while unwinding, so busy drops back when a callback throws. After
            // Terminated the loop finds the queue empty: end_tool cleared it, and post drops new
            // events.
            BusyScope running;
            if (e.menu)
                run_menu_event(e);
            else
                run_ctrl_event(e);
            if (d.after_callback) d.after_callback();
        } catch (const Terminated&) {
            // The tool ends; the end follows below.
        }
    }
    // Also reached when busy stopped the loop; the end then waits for the outer drain.
    run_waiting_end();
}

void end_tool(std::function<void()> end) {
    Dispatcher& d = dispatcher();
    if (d.ending) return;
    d.ending = true;
    d.queue.clear();
    d.end = std::move(end);
    run_waiting_end();
}

bool tool_ending() {
    return dispatcher().ending;
}

void set_after_callback(void (*after)()) {
    dispatcher().after_callback = after;
}

// Leaves busy and after_callback as they are.
void reset_dispatcher() {
    Dispatcher& d = dispatcher();
    d.queue.clear();
    d.ending = false;
    d.end = nullptr;
}

void post_ctrl_event(int panel, int control, int event, int data1, int data2) {
    post(Event{false, panel, control, event, data1, data2});
}

void post_menu_event(int menu_bar, int item) {
    post(Event{true, menu_bar, item});
}

void post_timer_tick(int panel, int control) {
    // Only waiting ticks count: a tick whose callback is running has already been popped, so a new
    // tick may queue behind it.
    const auto& q = dispatcher().queue;
    const bool waiting = std::any_of(q.begin(), q.end(), [&](const Event& e) {
        return !e.menu && e.event == EVENT_TIMER_TICK && e.panel == panel && e.control == control;
    });
    if (!waiting) post(Event{false, panel, control, EVENT_TIMER_TICK});
}

} // namespace ui

int RunUserInterface() {
    ui::FrontEnd* f = ui::front_end();
    if (!f) return UIE_NO_FRONT_END;
    // An end that end_tool stored while start-up code was busy runs here, before the loop starts.
    ui::run_waiting_end();
    return f->run_event_loop();
}

int QuitUserInterface(int code) {
    ui::FrontEnd* f = ui::front_end();
    if (!f) return UIE_NO_FRONT_END;
    f->quit_event_loop(code);
    return UIE_NONE;
}
