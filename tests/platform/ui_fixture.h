/*
 * Shared setup for the ui tests. resource() builds a test panel with a Project menu and a second
 * panel with one button, and UiTest installs both and then loads and shows the test panel before
 * each test. Controls are bound to record_CB, except UNBOUND, and menu items to record_menu_CB;
 * both append to the process-wide list from seen(), which SetUp clears so each test sees only its
 * own events. Tests may rebind record_CB to another function; SetUp and TearDown both reset the
 * interface and clear every registration.
 */
#pragma once
// A tiny resource with one control of every kind, and a fixture that loads it afresh.
#include "platform/ui/headless_frontend.h"
#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/userint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Ids equal each control's place in the test panel's list, starting at 1, so id - 1 indexes it.
enum Ctrl {
    NUM_INT = 1, // int, hex, range 0..100 but not checked
    NUM_DBL,     // double, range 1..10 checked, default 5
    NUM_UCHAR,
    NUM_SCHAR,
    NUM_UINT, // default 0x55555555
    RING,     // int: "A" 0, "B" 2, "C" 2, "D" 7; default 2
    BOX,
    LED,
    BUTTON,
    STRING, // default "abc"
    MSG,
    LOG,   // text box
    TABLE, // 4 columns, only the last editable
    GRAPH,
    TIMER, // 0.5 s, enabled
    PICTURE,
    UNBOUND, // a button whose callback name has no function
    HIDDEN,  // a hidden button
    SHOW,    // an indicator numeric
    DECO,    // a decoration
};

inline constexpr int kTestPanel = 1;  // carries the menu bar
inline constexpr int kOtherPanel = 2; // no menu bar
inline constexpr int kMenuNew = 3;
inline constexpr int kMenuOpen = 4;
inline constexpr int kMenuClose = 5; // dimmed at load

inline uir::Control control(int id, const char* constant, uir::Kind kind,
                            uir::ValueType type = uir::ValueType::None) {
    uir::Control c;
    c.id = id;
    c.constant = constant;
    c.kind = kind;
    c.type = type;
    c.callback = "record_CB";
    // Every control starts bound to record_CB and laid out in the row equal to its id; callers
    // adjust the returned copy.
    c.layout.row = id;
    return c;
}

inline std::vector<uir::Panel> resource() {
    using uir::Kind;
    using uir::ValueType;
    // A new copy is built on each call, so a test can edit one before installing it.
    uir::Panel p;
    p.number = kTestPanel;
    p.constant = "TESTPNL";
    p.title = "Test panel";
    auto& c = p.controls;
    c.push_back(control(NUM_INT, "TESTPNL_NUM_INT", Kind::Numeric, ValueType::Int));
    c.back().format = uir::Format::Hex;
    c.back().max = 100;
    c.push_back(control(NUM_DBL, "TESTPNL_NUM_DBL", Kind::Numeric, ValueType::Double));
    c.back().min = 1;
    c.back().max = 10;
    c.back().range_check = true;
    c.back().value = 5;
    c.push_back(control(NUM_UCHAR, "TESTPNL_NUM_UCHAR", Kind::Numeric, ValueType::UChar));
    c.push_back(control(NUM_SCHAR, "TESTPNL_NUM_SCHAR", Kind::Numeric, ValueType::SChar));
    c.push_back(control(NUM_UINT, "TESTPNL_NUM_UINT", Kind::Numeric, ValueType::UInt));
    c.back().value = 0x55555555;
    c.push_back(control(RING, "TESTPNL_RING", Kind::Ring, ValueType::Int));
    c.back().items = {{"A", 0}, {"B", 2}, {"C", 2}, {"D", 7}};
    c.back().value = 2;
    c.push_back(control(BOX, "TESTPNL_BOX", Kind::CheckBox, ValueType::Int));
    c.push_back(control(LED, "TESTPNL_LED", Kind::Led, ValueType::Int));
    c.push_back(control(BUTTON, "TESTPNL_BUTTON", Kind::Button));
    c.push_back(control(STRING, "TESTPNL_STRING", Kind::String, ValueType::Text));
    c.back().text = "abc";
    c.push_back(control(MSG, "TESTPNL_MSG", Kind::TextMsg, ValueType::Text));
    c.back().text = "hello";
    c.back().text_color = 0xFF0000;
    c.push_back(control(LOG, "TESTPNL_LOG", Kind::TextBox, ValueType::Text));
    c.push_back(control(TABLE, "TESTPNL_TABLE", Kind::Table));
    c.back().columns = {"Register", "Address", "Default Value", "Custom Value"};
    c.back().column_editable = {false, false, false, true};
    c.push_back(control(GRAPH, "TESTPNL_GRAPH", Kind::Graph));
    c.push_back(control(TIMER, "TESTPNL_TIMER", Kind::Timer));
    c.back().interval = 0.5;
    c.push_back(control(PICTURE, "TESTPNL_PICTURE", Kind::Picture));
    c.push_back(control(UNBOUND, "TESTPNL_UNBOUND", Kind::Button));
    c.back().callback = "nobody_CB";
    c.push_back(control(HIDDEN, "TESTPNL_HIDDEN", Kind::Button));
    c.back().hidden = true;
    c.push_back(control(SHOW, "TESTPNL_SHOW", Kind::Numeric, ValueType::Double));
    c.back().indicator = true;
    c.push_back(control(DECO, "TESTPNL_DECO", Kind::Decoration));
    p.menus = {{"Project",
                {{kMenuNew, "New Project", "record_menu_CB", false},
                 {kMenuOpen, "Open Project", "record_menu_CB", false},
                 {kMenuClose, "Close Project", "record_menu_CB", true}}}};

    // The second panel's single button has id 1, the same number as NUM_INT on the first panel.
    uir::Panel other;
    other.number = kOtherPanel;
    other.constant = "OTHERPNL";
    other.title = "Other";
    other.controls.push_back(control(1, "OTHERPNL_BUTTON", Kind::Button));
    return {p, other};
}

// What the callbacks saw, in order.
struct Seen {
    int panel = 0;
    int control = 0; // menu item for a menu event
    int event = 0;   // 0 for a menu event
    int data1 = 0;
    int data2 = 0;
    bool operator==(const Seen&) const = default;
};

inline std::vector<Seen>& seen() {
    // A function-local static, created on first use and shared by every test in the process; SetUp
    // clears it.
    static std::vector<Seen> s;
    return s;
}

// Stores the event's arguments in order; the callback data pointer is ignored.
inline int record_CB(int panel, int control, int event, void*, int data1, int data2) {
    seen().push_back({panel, control, event, data1, data2});
    return 0;
}

// Menu callbacks get the bar first and the panel last; the record puts item in control, 0 in event
// and the bar in data1.
inline void record_menu_CB(int menu_bar, int item, void*, int panel) {
    seen().push_back({panel, item, 0, menu_bar, 0});
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::reset_user_interface();
        ui::clear_callbacks();
        seen().clear();
        // Callbacks are registered before the resource is installed and the panel loaded.
        RegisterCallback("record_CB", record_CB);
        RegisterCallback("record_menu_CB", record_menu_CB);
        InstallUserInterfaceResource(resource());
        panel = LoadPanel(0, "test.uir", kTestPanel);
        // Stops the test if the panel failed to load, since every test uses panel.
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
    }

    void TearDown() override {
        ui::reset_user_interface();
        ui::clear_callbacks();
    }

    // Dereferences without a check, so the control must exist on the loaded panel.
    const ui::ControlState& state(int control) const { return *ui::find_control(panel, control); }

    int panel = 0;
};

} // namespace uitest
