#pragma once
// The dispatcher: callbacks run one at a time. An event that arrives while a callback, a
// popup or a wait for a child process runs waits in a queue and runs after it, in arrival
// order. A timer has at most one tick waiting: a newer tick is dropped, and a waiting tick
// of a timer that was disabled meanwhile is dropped when its turn comes.
#include <functional>

// Runs the front-end's event loop until QuitUserInterface; returns the code given to it.
// UIE_NO_FRONT_END without a front-end. An end of the tool (ui::end_tool) that waits runs
// first.
int RunUserInterface();
int QuitUserInterface(int code);

namespace ui {

// The end of the tool from outside (a termination signal), as its Exit ends it with nothing
// to ask, whatever is up: end runs at once when no callback, popup or wait runs. Otherwise
// the front-end takes down its popups, every popup and wait then throws Terminated, so that
// the code that opened it goes no further, and end runs once that has unwound: in the
// dispatcher after the callback, or in RunUserInterface for code outside callbacks (start-up),
// which catches Terminated. From then on no event runs a callback. Only the first call counts.
void end_tool(std::function<void()> end);
bool tool_ending();

// See end_tool.
struct Terminated {};

// What a front-end reports. Mouse events carry y in data1 and x in data2 (geometry.h).
void post_ctrl_event(int panel, int control, int event, int data1 = 0, int data2 = 0);
void post_menu_event(int menu_bar, int item);
void post_timer_tick(int panel, int control);

bool dispatcher_busy();

// Keeps the dispatcher busy while it lives: popups and waits. After it ends, call
// run_queued_events (never from a destructor: a callback may throw).
class BusyScope {
  public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Runs the waiting events when nothing runs any more.
void run_queued_events();

// Forgets the waiting events and an end of the tool.
void reset_dispatcher();

// Runs after each event's callback, before the next event (to tell what the action did, once);
// null: nothing.
void set_after_callback(void (*after)());

} // namespace ui
