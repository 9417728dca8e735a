#pragma once
// The user-interface resource as data: panels, their controls and the menu bar.
// ui/resource defines the tables; the panel model loads panels from them.
#include <string>
#include <vector>

namespace uir {

enum class Kind {
    Numeric,
    Ring,
    CheckBox,
    Led,
    Button,
    String,
    TextMsg,
    TextBox,
    Table,
    Graph,
    Timer,
    Picture,
    Decoration,
};

// The type that GetCtrlVal/SetCtrlVal move for the control.
enum class ValueType { None, Int, UChar, SChar, UInt, Double, Text };

enum class Format { Decimal, Hex };

// The C type of the firmware constant that a numeric control's value goes into, and how the
// constant is made from the value: value * scale + offset.
enum class CType { None, UInt8, Int8, UInt16, Int16, UInt32, Int32 };
struct Firmware {
    CType type = CType::None;
    double scale = 1; // positive
    double offset = 0;
};

struct Item {
    std::string label;
    double value = 0; // exact for every int, unsigned and double item value
};

// Where the control sits in its window: a titled group box and a grid cell in it.
struct Layout {
    std::string group;
    int row = 0;
    int col = 0;
    int col_span = 1;
};

struct Control {
    int id = 0;           // position in the panel's control list plus 1
    std::string constant; // e.g. "PHY_FREQ"
    Kind kind = Kind::Decoration;
    ValueType type = ValueType::None;
    std::string label;
    double value = 0;        // resource default of numerics, rings, boxes and LEDs
    std::string text;        // resource default of strings, text messages and text boxes
    std::vector<Item> items; // rings
    double min = 0;          // range, used when range_check is on; min == max: none of its own
    double max = 0;
    bool range_check = false;
    Firmware firmware; // numerics whose value a constant of the generated firmware holds
    Format format = Format::Decimal;
    int precision = 0; // digits after the point of a double numeric
    std::string unit;  // shown beside the field
    bool hidden = false;
    bool dimmed = false;
    bool indicator = false;
    std::string callback;             // bound by name; empty: none
    std::vector<std::string> columns; // table column headers
    // Tables: per column, parallel to columns, whether the user may edit its cells; a column
    // without an entry is editable unless the table is an indicator.
    std::vector<bool> column_editable;
    std::string x_label; // graph scales
    std::string y_label;
    std::string y2_label;
    double interval = 0; // timer, seconds
    bool enabled = true; // timer
    Layout layout;
    int text_color = 0; // 0xRRGGBB at load: black 0, red 0xFF0000 for the warning texts
};

// The range that a control holds: its own, within what its firmware constant holds. A control
// whose value goes into a firmware constant always checks it.
struct Range {
    double min = 0;
    double max = 0;
    bool check = false;
};
Range held_range(const Control& c);

struct MenuItem {
    int id = 0;
    std::string label;
    std::string callback;
    bool dimmed = false;
};

struct Menu {
    std::string label;
    std::vector<MenuItem> items;
};

struct Panel {
    int number = 0;       // as passed to LoadPanel
    std::string constant; // e.g. "MAINPNL"
    std::string title;
    std::vector<Control> controls; // controls[i].id == i + 1
    std::vector<Menu> menus;       // the menu bar; only the main panel has one
};

} // namespace uir
