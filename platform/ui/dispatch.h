#pragma once
// The dispatcher: callbacks run one at a time. An event that arrives while a callback, a
// popup or a wait for a child process runs waits in a queue and runs after it, in arrival
// order. A timer has at most one tick waiting: a newer tick is dropped, and a waiting tick
// of a timer that was disabled meanwhile is dropped when its turn comes.

// Runs the front-end's event loop until QuitUserInterface; returns the code given to it.
// UIE_NO_FRONT_END without a front-end.
int RunUserInterface();
int QuitUserInterface(int code);

namespace ui {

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

void clear_event_queue();

// Runs after each event's callback, before the next event (to tell what the action did, once);
// null: nothing.
void set_after_callback(void (*after)());

} // namespace ui
