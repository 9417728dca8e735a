#pragma once
// One QApplication for the GUI tests (offscreen), a tiny resource with a control of every
// kind, and a fixture that loads it into fresh windows of the Qt front-end.
#include "platform/qt/app_style.h"
#include "platform/qt/qt_frontend.h"
#include "platform/ui/model.h"
#include "platform/ui/userint.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        qtfe::use_c_number_format();
        qtfe::use_panel_style();
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[9] = "test_gui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The time left for an event (support/event_wait.h), for Qt's waits.
inline int event_wait_ms() {
    return static_cast<int>(testsupport::wait_left().count());
}

// Processes events until done holds; false once the event wait has passed without it.
template <class Done> bool wait_for_event(Done done) {
    return QTest::qWaitFor(done, event_wait_ms());
}

inline bool wait_exposed(QWidget* window) {
    return QTest::qWaitForWindowExposed(window, event_wait_ms());
}

// Runs answer on the modal dialog once it is up.
inline void when_shown(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

// Runs the front-end's event loop until QuitUserInterface; -1 when nothing quits it within the
// time left for an event.
inline int run_until_quit() {
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QuitUserInterface(-1); });
    bound.start(event_wait_ms());
    return RunUserInterface();
}

enum Ctrl {
    FREQ = 1, // double, 3 digits, unit "MHz", range 1 .. 1000 checked, default 868.3
    CRCINIT,  // unsigned int, hexadecimal, default 0xFFFFFFFF
    BYTE,     // unsigned char, range 0 .. 255 checked
    MODE,     // int ring: "FSK" 8, "ASK" 0, "ASK shaped" 2, "4-FSK" 11; default 0
    NAME,     // string, default "abc"
    SHOW,     // double indicator, 1 digit
    BOX,
    LED,
    BUTTON,
    MSG,   // text message, red
    LOG,   // text box, indicator
    TABLE, // 3 columns, only the last editable
    GRAPH, // with a right-hand scale
    PICTURE,
    TIMER, // 0.05 s, disabled
    DECO,  // frame of the "Data" group
    CLOSE, // the panel's own button, callback close_CB
};

inline constexpr int kTestPanel = 1; // carries the menu bar
inline constexpr int kOtherPanel = 2;
inline constexpr int kMenuNew = 3;
inline constexpr int kMenuClose = 5; // dimmed at load

inline uir::Control control(int id, const char* constant, uir::Kind kind, uir::ValueType type,
                            const char* group, int row, int col = 0) {
    uir::Control c;
    c.id = id;
    c.constant = constant;
    c.kind = kind;
    c.type = type;
    c.callback = "record_CB";
    c.layout = {group, row, col};
    return c;
}

inline std::vector<uir::Panel> resource() {
    using uir::Kind;
    using uir::ValueType;
    uir::Panel p;
    p.number = kTestPanel;
    p.constant = "TESTPNL";
    p.title = "Test panel";
    auto& c = p.controls;
    c.push_back(control(FREQ, "TESTPNL_FREQ", Kind::Numeric, ValueType::Double, "Values", 0));
    c.back().label = "Frequency";
    c.back().unit = "MHz";
    c.back().precision = 3;
    c.back().min = 1;
    c.back().max = 1000;
    c.back().range_check = true;
    c.back().value = 868.3;
    c.push_back(control(CRCINIT, "TESTPNL_CRCINIT", Kind::Numeric, ValueType::UInt, "Values", 1));
    c.back().label = "CRC INIT";
    c.back().format = uir::Format::Hex;
    c.back().max = 0xFFFFFFFF;
    c.back().value = 0xFFFFFFFF;
    c.push_back(control(BYTE, "TESTPNL_BYTE", Kind::Numeric, ValueType::UChar, "Values", 2));
    c.back().label = "Byte";
    c.back().max = 255;
    c.back().range_check = true;
    c.push_back(control(MODE, "TESTPNL_MODE", Kind::Ring, ValueType::Int, "Values", 3));
    c.back().label = "Modulation";
    c.back().items = {{"FSK", 8}, {"ASK", 0}, {"ASK shaped", 2}, {"4-FSK", 11}};
    c.back().value = 0;
    c.push_back(control(NAME, "TESTPNL_NAME", Kind::String, ValueType::Text, "Values", 4));
    c.back().label = "Project Name";
    c.back().text = "abc";
    c.push_back(control(SHOW, "TESTPNL_SHOW", Kind::Numeric, ValueType::Double, "Values", 0, 1));
    c.back().label = "Peak current";
    c.back().precision = 1;
    c.back().indicator = true;
    c.push_back(control(BOX, "TESTPNL_BOX", Kind::CheckBox, ValueType::Int, "Switches", 0));
    c.back().label = "Save & check";
    c.push_back(control(LED, "TESTPNL_LED", Kind::Led, ValueType::Int, "Switches", 1));
    c.back().label = "changes active";
    c.push_back(control(BUTTON, "TESTPNL_BUTTON", Kind::Button, ValueType::None, "Switches", 2));
    c.back().label = "Calculate";
    c.push_back(control(MSG, "TESTPNL_MSG", Kind::TextMsg, ValueType::Text, "Switches", 3));
    c.back().text = "Warning!";
    c.back().text_color = 0xFF0000;
    c.push_back(control(LOG, "TESTPNL_LOG", Kind::TextBox, ValueType::Text, "Data", 0));
    c.back().label = "Log";
    c.back().indicator = true;
    c.push_back(control(TABLE, "TESTPNL_TABLE", Kind::Table, ValueType::None, "Data", 1));
    c.back().columns = {"Register", "Default Value", "Custom Value"};
    c.back().column_editable = {false, false, true};
    c.push_back(control(GRAPH, "TESTPNL_GRAPH", Kind::Graph, ValueType::None, "Data", 0, 1));
    c.back().x_label = "Frequency [MHz]";
    c.back().y_label = "VCO Range";
    c.back().y2_label = "VCO Current";
    c.push_back(control(PICTURE, "TESTPNL_PICTURE", Kind::Picture, ValueType::None, "Data", 1, 1));
    c.back().label = "Kit";
    c.push_back(control(TIMER, "TESTPNL_TIMER", Kind::Timer, ValueType::None, "", 0));
    c.back().interval = 0.05;
    c.back().enabled = false;
    c.push_back(control(DECO, "TESTPNL_DECO", Kind::Decoration, ValueType::None, "Data", 0));
    c.back().label = "Data";
    c.push_back(control(CLOSE, "TESTPNL_CLOSE", Kind::Button, ValueType::None, "", 0));
    c.back().label = "Close";
    c.back().callback = "close_CB";
    p.menus = {{"Project",
                {{kMenuNew, "New Project", "record_menu_CB", false},
                 {kMenuClose, "Close Project", "record_menu_CB", true}}}};

    uir::Panel other;
    other.number = kOtherPanel;
    other.constant = "OTHERPNL";
    other.title = "Other";
    other.controls.push_back(control(1, "OTHERPNL_HIDE", Kind::Button, ValueType::None, "", 0));
    other.controls.back().label = "Hide";
    other.controls.back().callback = "hide_CB";
    return {p, other};
}

// What the callbacks saw, in order, with the control's value as a number where it has one.
struct Seen {
    int panel = 0;
    int control = 0; // menu item for a menu event
    int event = 0;   // 0 for a menu event
    int data1 = 0;
    int data2 = 0;
    double value = 0;
    bool operator==(const Seen&) const = default;
};

inline std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}

inline int record_CB(int panel, int control, int event, void*, int data1, int data2) {
    double value = 0;
    GetCtrlVal(panel, control, &value);
    seen().push_back({panel, control, event, data1, data2, value});
    return 0;
}

inline int close_CB(int panel, int control, int event, void*, int, int) {
    seen().push_back({panel, control, event});
    return 0;
}

inline int hide_CB(int panel, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) HidePanel(panel);
    return 0;
}

inline void record_menu_CB(int menu_bar, int item, void*, int panel) {
    seen().push_back({panel, item, 0, menu_bar, 0});
}

// Only the events of one kind, e.g. the commits.
inline std::vector<Seen> seen_events(int event) {
    std::vector<Seen> s;
    for (const Seen& e : seen())
        if (e.event == event) s.push_back(e);
    return s;
}

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::reset_user_interface();
        ui::clear_callbacks();
        seen().clear();
        RegisterCallback("record_CB", record_CB);
        RegisterCallback("close_CB", close_CB);
        RegisterCallback("hide_CB", hide_CB);
        RegisterCallback("record_menu_CB", record_menu_CB);
        front_end = std::make_unique<qtfe::QtFrontEnd>();
        front_end->set_close_control("TESTPNL", "TESTPNL_CLOSE");
        front_end->set_close_callback("hide_CB");
        InstallUserInterfaceResource(resource());
        panel = LoadPanel(0, "test.uir", kTestPanel);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        window = front_end->window(panel);
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
    }

    void TearDown() override {
        ui::reset_user_interface();
        front_end.reset();
        ui::clear_callbacks();
    }

    template <class W> W* widget(const char* constant) const {
        W* w = window->findChild<W*>(constant);
        EXPECT_NE(w, nullptr) << constant;
        return w;
    }

    const ui::ControlState& state(int control) const { return *ui::find_control(panel, control); }

    std::unique_ptr<qtfe::QtFrontEnd> front_end;
    int panel = 0;
    QMainWindow* window = nullptr;
};

} // namespace guitest
