/*
 * Computes pixel layout for controls from the geometry in ControlState. It gives a default grid
 * placement from a control's layout row and column. It also gives hit tests and centre points for
 * text box lines, table cells and whole controls.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <numeric>

namespace ui {

Rect default_geometry(const uir::Control& def) {
    Rect r;
    // Rows are 32 pixels apart and columns 160, after an 8-pixel margin, and a span below 1 counts
    // as 1; e.g. row 2, col 1, span 2 gives top 72, left 168 and width 304.
    r.top = 8 + 32 * def.layout.row;
    r.left = 8 + 160 * def.layout.col;
    r.width = 152 * std::max(def.layout.col_span, 1);
    r.height = 24;
    switch (def.kind) {
    case uir::Kind::TextBox:
        r.height = 10 * kLineHeight;
        break;
    case uir::Kind::Table:
        // Widened so every column fits at kColumnWidth, but never narrower than the span width.
        r.width = std::max(r.width, kColumnWidth * static_cast<int>(def.columns.size()));
        r.height = kHeaderHeight + 10 * kRowHeight;
        break;
    case uir::Kind::Graph:
        r.height = 240;
        break;
    default:
        break;
    }
    return r;
}

namespace {

int text_area_height(const ControlState& box) {
    // A shown horizontal scroll bar takes scroll_bar_size off the bottom.
    return box.geometry.height - (box.hscroll_bar ? box.scroll_bar_size : 0);
}

} // namespace

int text_box_visible_lines(const ControlState& box) {
    const int h = text_area_height(box);
    // Only whole lines count; a zero or negative area gives 0.
    return h > 0 ? h / kLineHeight : 0;
}

int text_box_line_y(const ControlState& box, int line) {
    const int visible = text_box_visible_lines(box);
    const int j = line - box.first_visible_line;
    // -1 for lines scrolled out above or below; with 0 visible lines every line gives -1, so the
    // division below never divides by zero.
    if (j < 0 || j >= visible) return -1;
    // The middle of the line's share of h: first + (y - top) * visible / h gives the line
    // back because h >= 2 * visible.
    const int h = text_area_height(box);
    // E.g. h 100 with 4 visible lines and j 1 gives top + 3 * 100 / 8 = top + 37.
    return box.geometry.top + (2 * j + 1) * h / (2 * visible);
}

Point table_cell_at(const ControlState& table, Point point) {
    const int dy = point.y - table.geometry.top - kHeaderHeight;
    if (dy < 0) return {};
    // Rows and columns are 1-based; the header band, and points past the last row or column, give
    // a default Point.
    const int row = dy / kRowHeight + 1;
    if (row > static_cast<int>(table.rows.size())) return {};
    int x = table.geometry.left;
    if (point.x < x) return {};
    for (std::size_t c = 0; c < table.column_widths.size(); ++c) {
        x += table.column_widths[c];
        if (point.x < x) return {static_cast<int>(c) + 1, row};
    }
    return {};
}

Point table_cell_centre(const ControlState& table, Point cell) {
    const int columns = static_cast<int>(table.column_widths.size());
    if (cell.x < 1 || cell.x > columns || cell.y < 1 ||
        cell.y > static_cast<int>(table.rows.size()))
        return {-1, -1};
    const int x = std::accumulate(table.column_widths.begin(),
                                  table.column_widths.begin() + (cell.x - 1), table.geometry.left);
    // The column's left edge is the table's left plus the widths of the columns before it; rows
    // lie kRowHeight apart below the header.
    return {x + table.column_widths[cell.x - 1] / 2,
            table.geometry.top + kHeaderHeight + (cell.y - 1) * kRowHeight + kRowHeight / 2};
}

Point control_centre(const ControlState& control) {
    return {control.geometry.left + control.geometry.width / 2,
            control.geometry.top + control.geometry.height / 2};
}

} // namespace ui
