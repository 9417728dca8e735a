// Callbacks by name and the dispatcher: one callback at a time, events that arrive meanwhile
// wait, timer ticks coalesce; an end of the tool from outside unwinds what runs.
#include "ui_fixture.h"

#include <functional>

namespace uitest {
namespace {

using DispatchTest = UiTest;

TEST_F(DispatchTest, SetCtrlValFiresNoCallback) {
    // Values set by code change controls without an event, so nothing is recorded, even for the
    // text box.
    SetCtrlVal(panel, BOX, 1);
    SetCtrlVal(panel, RING, 7);
    SetCtrlVal(panel, STRING, "typed by code");
    SetCtrlVal(panel, NUM_DBL, 3.0);
    ResetTextBox(panel, LOG, "a\nb");
    EXPECT_TRUE(seen().empty());
}

TEST_F(DispatchTest, EventsReachTheCallbackBoundByName) {
    // data1 and data2 of a posted event reach the callback; 12 and 4 show up in the record.
    ui::post_ctrl_event(panel, TABLE, EVENT_COMMIT, 12, 4);
    ui::post_ctrl_event(panel, UNBOUND, EVENT_COMMIT); // no function of that name
    ui::post_ctrl_event(panel, 99, EVENT_COMMIT);      // no such control
    // A menu event is recorded with the item as control and the menu bar as data1, as
    // record_menu_CB stores them.
    ui::post_menu_event(GetPanelMenuBar(panel), kMenuOpen);
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, TABLE, EVENT_COMMIT, 12, 4},
                                         {panel, kMenuOpen, 0, GetPanelMenuBar(panel), 0}}));

    // With record_CB bound to null, the next event is recorded by nothing, so only the two earlier
    // records remain.
    RegisterCallback("record_CB", static_cast<CtrlCallbackPtr>(nullptr));
    ui::post_ctrl_event(panel, TABLE, EVENT_COMMIT);
    EXPECT_EQ(seen().size(), 2u);
}

// Posts an event for BUTTON from inside a callback and marks where it starts and ends.
int nested_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event, 1});
    // Only the NUM_INT call posts, so the nested BUTTON call does not post again.
    if (control == NUM_INT) ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
    seen().push_back({panel, control, event, 2});
    return 0;
}

TEST_F(DispatchTest, EventDuringACallbackWaitsUntilItReturns) {
    RegisterCallback("record_CB", nested_CB);
    ui::post_ctrl_event(panel, NUM_INT, EVENT_COMMIT);
    // The BUTTON pair follows the whole NUM_INT pair: the posted event ran only after nested_CB
    // returned.
    EXPECT_EQ(seen(), (std::vector<Seen>{{panel, NUM_INT, EVENT_COMMIT, 1},
                                         {panel, NUM_INT, EVENT_COMMIT, 2},
                                         {panel, BUTTON, EVENT_COMMIT, 1},
                                         {panel, BUTTON, EVENT_COMMIT, 2}}));
}

TEST_F(DispatchTest, EventDuringAPopupWaitsUntilItCloses) {
    ui::HeadlessFrontEnd front_end;
    // The action runs while the popup is up; the event it posts must not be handled yet.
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
    // Three ticks posted during the callback produce a single tick record after it.
    EXPECT_EQ(seen(),
              (std::vector<Seen>{{panel, BUTTON, EVENT_COMMIT}, {panel, TIMER, EVENT_TIMER_TICK}}));
}

// Disables the timer after its tick was queued.
int disabling_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event});
    if (control == BUTTON) {
        ui::post_timer_tick(panel, TIMER);
        // The timer is disabled after its tick was queued, and the waiting tick is dropped rather
        // than run.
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
    // Events posted between begin_wait and end_wait are held; end_wait lets them run, and the
    // front end records the wait as ended.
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
    // Without a front end RunUserInterface returns an error code at once.
    EXPECT_EQ(RunUserInterface(), UIE_NO_FRONT_END);
    ui::HeadlessFrontEnd front_end;
    RegisterCallback("quit_CB", quit_CB);
    // A fresh load, so BUTTON is bound to quit_CB instead of record_CB.
    ui::reset_user_interface();
    auto res = resource();
    // Control ids start at 1 in list order, so BUTTON - 1 indexes its entry.
    res[0].controls[BUTTON - 1].callback = "quit_CB";
    InstallUserInterfaceResource(res);
    const int p = LoadPanel(0, "test.uir", kTestPanel);
    DisplayPanel(p);
    front_end.queue_user_action([&] { front_end.commit_value(p, NUM_INT, 3); });
    front_end.queue_user_action([&] { front_end.click(p, BUTTON); });
    front_end.queue_user_action([&] { front_end.commit_value(p, NUM_INT, 4); });
    // The click quits, so the third action never runs; quit_CB records nothing, leaving only the
    // first commit.
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(seen(), (std::vector<Seen>{{p, NUM_INT, EVENT_COMMIT}}));

    EXPECT_THROW(RunUserInterface(), ui::HeadlessError); // nothing left to do, never quit
}

// What the button's callback opens; the end of the tool comes while it is up. Before and
// after it the callback leaves a mark (data1 1 and 2).
std::function<void()> opened_by_callback;

int opens_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event, 1});
    if (control == BUTTON) opened_by_callback();
    seen().push_back({panel, control, event, 2});
    return 0;
}

TEST_F(DispatchTest, AnEndFromOutsideTakesEffectOnceTheCallbackHasUnwound) {
    RegisterCallback("record_CB", opens_CB);
    int ends = 0;
    std::size_t seen_at_end = 0;
    // What a front-end does when the signal comes: an event waits, then the end.
    const auto end_from_outside = [&] {
        ui::post_ctrl_event(panel, NUM_INT, EVENT_COMMIT);
        ui::end_tool([&] {
            ++ends;
            seen_at_end = seen().size();
        });
        // end_tool called while a callback runs only schedules the end; it runs once that callback
        // has unwound.
        EXPECT_EQ(ends, 0) << "the end runs inside the callback";
    };
    const struct {
        const char* what;
        std::function<void(ui::HeadlessFrontEnd&)> open;
    } cases[] = {
        {"message popup",
         [&](ui::HeadlessFrontEnd& fe) {
             fe.expect_message("Warning", "Download failed", end_from_outside);
             MessagePopup("Warning", "Download failed");
         }},
        {"question",
         [&](ui::HeadlessFrontEnd& fe) {
             fe.expect_generic("Modified Parameters", "Save now?", 3, end_from_outside);
             GenericMessagePopup("Modified Parameters", "Save now?", "Cancel", "Exit",
                                 "Save & exit", nullptr, VAL_GENERIC_POPUP_NO_CTRL, 3, 3, 1);
         }},
        {"folder popup",
         [&](ui::HeadlessFrontEnd& fe) {
             fe.expect_dir_select("Select Project Directory", "/tmp", end_from_outside);
             std::string path;
             DirSelectPopup("", "Select Project Directory", 0, 0, &path);
         }},
        {"wait",
         [&](ui::HeadlessFrontEnd&) {
             ui::begin_wait("Compiling MASTER");
             // wait_tick is true while the wait may go on and false once an end has been
             // requested.
             EXPECT_TRUE(ui::wait_tick());
             end_from_outside();
             EXPECT_FALSE(ui::wait_tick()) << "the wait goes on";
             ui::end_wait();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh dispatcher, since the previous case ended the tool.
        ui::reset_dispatcher();
        seen().clear();
        ends = 0;
        ui::HeadlessFrontEnd front_end;
        opened_by_callback = [&] { c.open(front_end); };
        ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
        // The end ran once, only the callback's start mark is there and the end saw one record:
        // the callback unwound past its second mark, and the waiting NUM_INT event never ran.
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(seen(), (std::vector<Seen>{{panel, BUTTON, EVENT_COMMIT, 1}}))
            << "the callback went on, or the waiting event ran";
        EXPECT_EQ(seen_at_end, 1u);

        // From then on nothing runs or answers, and the end was the last thing that ran.
        ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
        EXPECT_EQ(seen().size(), 1u);
        // After the end every popup throws ui::Terminated.
        EXPECT_THROW(MessagePopup("Warning", "Download failed"), ui::Terminated);
        // A second end_tool does not run its function, so ends stays 1.
        ui::end_tool([&] { ++ends; });
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(DispatchTest, AnEndFromOutsideRunsAtOnceWhenNothingRuns) {
    ui::HeadlessFrontEnd front_end;
    int ends = 0;
    // With no callback running, the end runs inside end_tool, and later events are ignored.
    ui::end_tool([&] { ++ends; });
    EXPECT_EQ(ends, 1);
    ui::post_ctrl_event(panel, BUTTON, EVENT_COMMIT);
    EXPECT_TRUE(seen().empty());
}

} // namespace
} // namespace uitest
