#pragma once
// The panel model: the state of every loaded panel, control and menu bar. The toolkit
// operations (panels.h, values.h, ...) change it and tell the observers; a front-end reads
// it through the const look-ups and changes it only through those operations.
#include "platform/ui/uir.h"

#include <map>
#include <string>
#include <vector>

namespace ui {

struct Rect {
    int top = 0; // virtual units, see geometry.h
    int left = 0;
    int width = 0;
    int height = 0;
};

// A table cell holds what was last written into it: int, double or text; a fresh cell is
// empty (ValueType::None) and reads as 0 or "".
struct Cell {
    uir::ValueType type = uir::ValueType::None;
    double number = 0; // exact for every int written
    std::string text;
    int bg_color = 0xFFFFFF;
    bool hot = true; // the user may edit it
};

struct Plot {
    int handle = 0;
    std::vector<double> x;
    std::vector<double> y;
    int color = 0;
    int plot_style = 0;  // VAL_THIN_LINE, VAL_SCATTER, VAL_CONNECTED_POINTS
    int point_style = 0; // VAL_NO_POINT ...
    int line_style = 0;  // VAL_SOLID, VAL_DOT
    int y_axis = 0;      // VAL_LEFT_YAXIS, VAL_RIGHT_YAXIS
};

// What the operations change of a control: all of its state but its definition.
struct ControlValues {
    uir::ValueType type; // the type GetCtrlVal/SetCtrlVal move, never None for valued kinds

    // Value: numerics, boxes and LEDs in number (exact in the control's type); strings and
    // text messages in text; rings in selected; text boxes in lines.
    double number = 0;
    std::string text;
    std::vector<uir::Item> items;
    int selected = -1; // ring item index, -1 while the ring is empty
    std::vector<std::string> lines;

    std::string label;
    bool dimmed = false;
    bool visible = true;
    int text_color = 0;
    bool hot = true; // VAL_HOT; false for an indicator
    bool check_range = false;
    double min = 0;
    double max = 0;
    Rect geometry;

    bool enabled = true; // timers
    double interval = 0; // timers, seconds

    int first_visible_line = 0; // text boxes
    bool hscroll_bar = false;
    int scroll_bar_size = 16;

    std::vector<std::vector<Cell>> rows; // tables: rows[r - 1][c - 1]
    std::vector<int> column_widths;
    std::vector<int> hidden_menu_items;

    std::vector<Plot> plots; // graphs, in plotting order
    int next_plot = 1;
    bool auto_refresh = true;
};

struct ControlState : ControlValues {
    uir::Control def; // as the resource defines it; never changes once loaded
};

// A panel but its controls.
struct PanelValues {
    int handle = 0;
    int number = 0; // resource panel number
    std::string constant;
    std::string title;
    bool visible = false;
    int active_control = 0; // 0: none yet
    int menu_bar = 0;       // 0: none
};

struct PanelState : PanelValues {
    std::vector<ControlState> controls; // controls[id - 1]
};

struct MenuItemState {
    int id = 0;
    std::string label;
    std::string callback;
    bool dimmed = false;
};

struct MenuState {
    std::string label;
    std::vector<MenuItemState> items;
};

struct MenuBarState {
    int handle = 0;
    int panel = 0; // the panel that carries it
    std::vector<MenuState> menus;
};

// Every panel and menu bar with its state, the panels in the order of their handles, and the
// handles that the next ones get.
struct ModelState {
    std::vector<PanelState> panels;
    std::map<int, MenuBarState> menu_bars;
    int next_menu_bar = 1;
};

// A copy of the panels and menu bars, and putting such a copy back in place of the current
// ones; the resource and the observers stay as they are (see restore_user_interface).
ModelState save_model();
void restore_model(const ModelState& saved);

// The resource that LoadPanel reads (InstallUserInterfaceResource, panels.h).
void set_resource(const std::vector<uir::Panel>& panels);
const uir::Panel* find_resource_panel(int number);

// Look-ups; null when the handle or id is unknown.
const PanelState* find_panel(int panel);
const ControlState* find_control(int panel, int control);
const MenuBarState* find_menu_bar(int menu_bar);

// The same for the model's own operations.
PanelState* panel_state(int panel);
ControlState* control_state(int panel, int control);
// The control, or null with status set to UIE_BAD_PANEL or UIE_BAD_CONTROL.
ControlState* control_or_status(int panel, int control, int& status);
MenuBarState* menu_bar_state(int menu_bar);
MenuItemState* menu_item_state(int menu_bar, int item);

// Adds a panel instance with a new handle, and its menu bar when it has menus.
PanelState& add_panel(const uir::Panel& def);

// Drops every panel, menu bar and the resource; handles count from 1 again.
void clear_model();

} // namespace ui
