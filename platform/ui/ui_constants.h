#pragma once
// Event codes, attribute names, attribute values and status codes of the panel model.

// Status of every operation: 0 or a positive handle on success, one of these on failure.
inline constexpr int UIE_NONE = 0;
inline constexpr int UIE_NO_RESOURCE = -1; // no resource installed, or no panel of that number
inline constexpr int UIE_BAD_PANEL = -2;
inline constexpr int UIE_BAD_CONTROL = -3;
inline constexpr int UIE_BAD_MENU = -4;      // menu bar or menu item
inline constexpr int UIE_TYPE_MISMATCH = -5; // no value of that type on this control
inline constexpr int UIE_BAD_ATTRIBUTE = -6; // attribute unknown, read-only or not of this kind
inline constexpr int UIE_NOT_IN_LIST = -7;   // a ring lists no item with that value
inline constexpr int UIE_BAD_INDEX = -8;     // ring item, table row or cell, text-box line
inline constexpr int UIE_EMPTY_RING = -9;    // a ring without items has no value
inline constexpr int UIE_BAD_PLOT = -10;     // no such plot, or bad plot data
inline constexpr int UIE_NO_FRONT_END = -11; // a popup or the event loop without a front-end
inline constexpr int UIE_BAD_ARGUMENT = -12; // null output, negative count, parent panel
inline constexpr int UIE_WRONG_KIND = -13;   // the operation is not one of this kind of control

// Events passed to control callbacks. Mouse events carry the position in the panel's virtual
// geometry: eventData1 = y, eventData2 = x. A table commit carries eventData1 = row,
// eventData2 = column.
inline constexpr int EVENT_COMMIT = 1;
inline constexpr int EVENT_VAL_CHANGED = 2;
inline constexpr int EVENT_LEFT_CLICK = 3;
inline constexpr int EVENT_LEFT_DOUBLE_CLICK = 4;
inline constexpr int EVENT_TIMER_TICK = 20;

// Panel attributes.
inline constexpr int ATTR_TITLE = 1;   // text
inline constexpr int ATTR_VISIBLE = 2; // 0 or 1; also a control attribute

// Control attributes (int unless noted).
inline constexpr int ATTR_DIMMED = 10;      // 0 or 1: no user input; code still reads and writes
inline constexpr int ATTR_LABEL_TEXT = 11;  // text: label, or caption of a command button
inline constexpr int ATTR_TEXT_COLOR = 12;  // 0xRRGGBB of the value or text
inline constexpr int ATTR_CTRL_MODE = 13;   // VAL_INDICATOR or VAL_HOT
inline constexpr int ATTR_CHECK_RANGE = 14; // numerics, 0 or 1: 1 coerces values into the range
inline constexpr int ATTR_MIN_VALUE = 15;   // numerics, double
inline constexpr int ATTR_MAX_VALUE = 16;   // numerics, double
inline constexpr int ATTR_TOP = 20;         // virtual geometry, see geometry.h
inline constexpr int ATTR_LEFT = 21;
inline constexpr int ATTR_WIDTH = 22;
inline constexpr int ATTR_HEIGHT = 23;
inline constexpr int ATTR_ENABLED = 30;             // timers, 0 or 1: ticks arrive only while 1
inline constexpr int ATTR_INTERVAL = 31;            // timers, double, seconds
inline constexpr int ATTR_FIRST_VISIBLE_LINE = 40;  // text boxes, line index from 0
inline constexpr int ATTR_TOTAL_LINES = 41;         // text boxes, read only
inline constexpr int ATTR_VISIBLE_LINES = 42;       // text boxes, read only
inline constexpr int ATTR_HSCROLL_BAR_VISIBLE = 43; // text boxes, 0 or 1
inline constexpr int ATTR_SCROLL_BAR_SIZE = 44;     // text boxes, virtual units
inline constexpr int ATTR_REFRESH_GRAPH = 50;       // graphs, 0 or 1: redraw on every plot change

// Table cell attributes.
inline constexpr int ATTR_TEXT_BGCOLOR = 60; // 0xRRGGBB
inline constexpr int ATTR_CELL_MODE = 61;    // VAL_INDICATOR or VAL_HOT

// Plot attributes.
inline constexpr int ATTR_PLOT_YAXIS = 70; // VAL_LEFT_YAXIS or VAL_RIGHT_YAXIS

// Attribute values.
inline constexpr int VAL_INDICATOR = 0;
inline constexpr int VAL_HOT = 1;
inline constexpr int VAL_LEFT_YAXIS = 0;
inline constexpr int VAL_RIGHT_YAXIS = 1;

// Colours, 0xRRGGBB.
inline constexpr int VAL_BLACK = 0x000000;
inline constexpr int VAL_WHITE = 0xFFFFFF;
inline constexpr int VAL_RED = 0xFF0000;
inline constexpr int VAL_GREEN = 0x00FF00;
inline constexpr int VAL_BLUE = 0x0000FF;
inline constexpr int VAL_YELLOW = 0xFFFF00;
inline constexpr int VAL_CYAN = 0x00FFFF;

// Plot styles: how the points of a plot are joined.
inline constexpr int VAL_THIN_LINE = 0;        // a line through the points, no markers
inline constexpr int VAL_SCATTER = 1;          // markers only
inline constexpr int VAL_CONNECTED_POINTS = 2; // a line and markers

// Point styles (markers).
inline constexpr int VAL_NO_POINT = 0;
inline constexpr int VAL_SOLID_CIRCLE = 1;
inline constexpr int VAL_SOLID_SQUARE = 2;
inline constexpr int VAL_CROSS = 3;

// Line styles.
inline constexpr int VAL_SOLID = 0;
inline constexpr int VAL_DOT = 1;

// GenericMessagePopup: the only form, without a response field.
inline constexpr int VAL_GENERIC_POPUP_NO_CTRL = 0;
inline constexpr int VAL_GENERIC_POPUP_BTN1 = 1;
inline constexpr int VAL_GENERIC_POPUP_BTN2 = 2;
inline constexpr int VAL_GENERIC_POPUP_BTN3 = 3;
