// Callbacks by name and the dispatcher: one callback at a time, events that arrive meanwhile
// wait, timer ticks coalesce.
#include "ui_fixture.h"

namespace uitest {
namespace {

using DispatchTest = UiTest;

TEST_F(DispatchTest, SetCtrlValFiresNoCallback) {
    SetCtrlVal(panel, BOX, 1);
    SetCtrlVal(panel, RING, 7);
    SetCtrlVal(panel, STRING, "typed by code");
    SetCtrlVal(panel, NUM_DBL, 3.0);
    ResetTextBox(panel, LOG, "a\nb");
    EXPECT_TRUE(seen().empty());
}

TEST_F(DispatchTest, EventsReachTheCallbackBoundByName) {
    ui::post_ctrl_event(panel, TABLE, EVENT_COMMIT, 12, 4);
    ui::post_ctrl_event(panel, UNBOUND, EVENT_COMMIT); // no function of that name
    ui::post_ctrl_event(panel, 99, EVENT_COMMIT);      // no such control
    ui::post_menu_event(GetPanelMenuBar(panel), kMenuOpen);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TABLE, EVENT_COMMIT, 12, 4},
                                         {panel, kMenuOpen, 0, GetPanelMenuBar(panel), 0}}));

    RegisterCallback("record_CB", static_cast<CtrlCallbackPtr>(nullptr));
    ui::post_ctrl_event(panel, TABLE, EVENT_COMMIT);
    EXPECT_EQ(seen().size(), 2u);
}

// Posts an event for BUTTON from inside a callback and marks where it starts and ends.
int nested_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event, 1});
    if (control == NUM_INT) ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
    seen().push_back({panel, control, event, 2});
    return 0;
}

TEST_F(DispatchTest, EventDuringACallbackWaitsUntilItReturns) {
    RegisterCallback("record_CB", nested_CB);
    ui::post_ctrl_event(panel, NUM_INT, EVENT_COMMIT);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, NUM_INT, EVENT_COMMIT, 1},
                                         {panel, NUM_INT, EVENT_COMMIT, 2},
                                         {panel, BUTTON, EVENT_COMMIT, 1},
                                         {panel, BUTTON, EVENT_COMMIT, 2}}));
}

TEST_F(DispatchTest, EventDuringAPopupWaitsUntilItCloses) {
    ui::HeadlessFrontEnd front_end;
    front_end.expect_message("Warning", "Download failed", [&] {
        ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
        EXPECT_TRUE(seen().empty());
    });
    MessagePopup("Warning", "Download failed");
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, BUTTON, EVENT_COMMIT}}));
}

// Ticks the timer three times while it runs.
int ticking_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event});
    if (control == BUTTON)
        for (int i = 0; i < 3; ++i)
            ui::post_timer_tick(panel, TIMER);
    return 0;
}

TEST_F(DispatchTest, TicksArrivingDuringACallbackCoalesceIntoOne) {
    RegisterCallback("record_CB", ticking_CB);
    ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
    EXPECT_EQ(seen(),
              (std::vector<Seen>{{panel, BUTTON, EVENT_COMMIT}, {panel, TIMER, EVENT_TIMER_TICK}}));
}

// Disables the timer after its tick was queued.
int disabling_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event});
    if (control == BUTTON) {
        ui::post_timer_tick(panel, TIMER);
        SetCtrlAttribute(panel, TIMER, ATTR_ENABLED, 0);
    }
    return 0;
}

TEST_F(DispatchTest, WaitingTickOfADisabledTimerIsDropped) {
    RegisterCallback("record_CB", disabling_CB);
    ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, BUTTON, EVENT_COMMIT}}));
}

TEST_F(DispatchTest, EventsDuringAWaitRunAfterIt) {
    ui::HeadlessFrontEnd front_end;
    ui::begin_wait("Compiling MASTER");
    ui::post_timer_tick(panel, TIMER);
    EXPECT_TRUE(seen().empty());
    ui::end_wait();
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TIMER, EVENT_TIMER_TICK}}));
    ASSERT_EQ(front_end.waits().size(), 1u);
    EXPECT_EQ(front_end.waits()[0].text, "Compiling MASTER");
    EXPECT_TRUE(front_end.waits()[0].ended);
}

int quit_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) QuitUserInterface(0);
    return 0;
}

TEST_F(DispatchTest, RunUserInterfaceRunsUntilQuit) {
    EXPECT_EQ(RunUserInterface(), UIE_NO_FRONT_END);
    ui::HeadlessFrontEnd front_end;
    RegisterCallback("quit_CB", quit_CB);
    ui::reset_user_interface();
    auto res = resource();
    res[0].controls[BUTTON - 1].callback = "quit_CB";
    InstallUserInterfaceResource(res);
    const int p = LoadPanel(0, "test.uir", kTestPanel);
    DisplayPanel(p);
    front_end.queue_user_action([&] { front_end.commit_value(p, NUM_INT, 3); });
    front_end.queue_user_action([&] { front_end.click(p, BUTTON); });
    front_end.queue_user_action([&] { front_end.commit_value(p, NUM_INT, 4); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(seen(), (std::vector<Seen>{{p, NUM_INT, EVENT_COMMIT}}));

    EXPECT_THROW(RunUserInterface(), ui::HeadlessError); // nothing left to do, never quit
}

} // namespace
} // namespace uitest
