#pragma once
// Virtual geometry: the model's own coordinates of controls, so that mouse positions mean the
// same in every front-end. A front-end lays out its widgets as it likes and maps a real click
// onto these coordinates with the functions below.
//
// Units: virtual units, y downwards, origin at the panel's top-left corner; mouse events carry
// positions in them (eventData1 = y, eventData2 = x).
//
// Every control: a rectangle (ATTR_TOP, ATTR_LEFT, ATTR_WIDTH, ATTR_HEIGHT), by default
// top = 8 + 32 * layout row, left = 8 + 160 * layout column, width = 152 * column span,
// height 24; text boxes, tables and graphs are larger (default_geometry).
//
// Text box: lines of kLineHeight units. With h = height, less the scroll bar size while the
// horizontal scroll bar is shown, the box shows visible = h / kLineHeight lines, from the
// first visible line on. A point at y lies on line first + (y - top) * visible / h (integer
// arithmetic); text_box_line_y gives a y for which that rule yields the line. A front-end
// whose user scrolls a box reports the new first visible line (ATTR_FIRST_VISIBLE_LINE); one
// whose box shows another number of lines sets its height to that many (ATTR_HEIGHT), so that
// the visible lines are the real ones.
//
// Table: a column header of kHeaderHeight units, then rows of kRowHeight units; column c
// (from 1) is column_widths[c - 1] wide, the first starting at left. The virtual table is
// never scrolled and not clipped by its height: row r (from 1) spans
// [top + kHeaderHeight + (r - 1) * kRowHeight, top + kHeaderHeight + r * kRowHeight).
#include "platform/ui/model.h"

namespace ui {

inline constexpr int kLineHeight = 16;
inline constexpr int kHeaderHeight = 20;
inline constexpr int kRowHeight = 20;
inline constexpr int kColumnWidth = 100;

Rect default_geometry(const uir::Control& def);

int text_box_visible_lines(const ControlState& box);

// y of a point on the given line; the line must be visible (first visible line <= line <
// first visible + visible lines). -1 when it is not.
int text_box_line_y(const ControlState& box, int line);

struct Point {
    int x = 0;
    int y = 0;
};

inline Point MakePoint(int x, int y) {
    return Point{x, y};
}

// The cell (x = column, y = row, both from 1) under a point; {0, 0} outside the cells.
Point table_cell_at(const ControlState& table, Point point);

// The centre of a cell (x = column, y = row); {-1, -1} for a cell that does not exist.
Point table_cell_centre(const ControlState& table, Point cell);

// The centre of a control.
Point control_centre(const ControlState& control);

} // namespace ui

using ui::MakePoint;
using ui::Point;
