/*
 * Carries out table operations on a control's rows of Cells, addressed by Point with y as the row
 * and x as the column, both counting from 1. table() adds a kind check to the control look-up, and
 * table_cell adds a bounds check that reports UIE_BAD_INDEX. A new or refilled row has one cell
 * per entry in column_widths. Each fresh cell is empty and white, and its mode comes from the
 * column's editable flag. Each cell records the type of the value last written, and the getters
 * refuse a mismatched read rather than converting text to a number. Changes to rows notify
 * TableRows with no cell, changes to one cell notify TableCell with its row and column, and hiding
 * a menu item notifies TableMenu.
 */
#include "platform/ui/tables.h"

#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/value_conv.h"

#include <algorithm>

namespace ui {

namespace {

ControlState* table(int panel, int control, int& status) {
    ControlState* c = control_or_status(panel, control, status);
    if (c && c->def.kind != uir::Kind::Table) {
        status = UIE_WRONG_KIND;
        return nullptr;
    }
    return c;
}

Cell* cell_of(ControlState& t, Point p) {
    // Each bound is checked on its own; the column limit is that row's own size.
    if (p.y < 1 || p.y > static_cast<int>(t.rows.size())) return nullptr;
    auto& row = t.rows[p.y - 1];
    if (p.x < 1 || p.x > static_cast<int>(row.size())) return nullptr;
    return &row[p.x - 1];
}

// The cell, or null with status set.
Cell* table_cell(int panel, int control, Point p, int& status) {
    ControlState* t = table(panel, control, status);
    if (!t) return nullptr;
    Cell* c = cell_of(*t, p);
    if (!c) status = UIE_BAD_INDEX;
    return c;
}

bool column_editable(const ControlState& t, std::size_t column) {
    const auto& e = t.def.column_editable;
    // A column listed in the resource uses its own flag; a column beyond that list is editable
    // unless the whole table is an indicator.
    return column < e.size() ? e[column] : !t.def.indicator;
}

// Empty, white, and editable where the column is; a text keeps its room.
void make_fresh(Cell& cell, const ControlState& t, std::size_t column) {
    cell.type = uir::ValueType::None;
    cell.number = 0;
    cell.text.clear();
    // Taken from a default Cell, so a fresh cell has the same background as a new one.
    cell.bg_color = Cell{}.bg_color;
    cell.hot = column_editable(t, column);
}

std::vector<Cell> fresh_row(const ControlState& t) {
    // Row width follows column_widths, one cell per column.
    std::vector<Cell> row(t.column_widths.size());
    for (std::size_t c = 0; c < row.size(); ++c)
        make_fresh(row[c], t, c);
    return row;
}

template <class T> void store(Cell& c, T value) {
    // The type is recorded from T so that a later read knows how to convert number; the text is
    // cleared so the cell holds one value only.
    c.type = value_type_of<T>();
    c.number = value;
    c.text.clear();
}

void store(Cell& c, const std::string& value) {
    c.type = uir::ValueType::Text;
    // number is zeroed so a text cell holds no number left from an earlier write.
    c.number = 0;
    c.text = value;
}

template <class T> int set_cell(int panel, int control, Point p, const T& value) {
    int status;
    Cell* c = table_cell(panel, control, p, status);
    if (!c) return status;
    store(*c, value);
    // In ModelChange the row comes before the column, so p.y is passed first, then p.x.
    notify({Change::TableCell, panel, control, p.y, p.x});
    return UIE_NONE;
}

template <class T> int get_cell_number(int panel, int control, Point p, T* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const Cell* c = table_cell(panel, control, p, status);
    if (!c) return status;
    // A text cell cannot be read as a number; an empty cell reads as 0.
    if (c->type == uir::ValueType::Text) return UIE_TYPE_MISMATCH;
    *value = c->type == uir::ValueType::None ? T{} : load_as<T>(c->type, c->number);
    return UIE_NONE;
}

} // namespace

} // namespace ui

using ui::Cell;
using ui::ControlState;

int InsertTableRows(int panel, int control, int index, int count) {
    int status;
    ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    const int n = static_cast<int>(t->rows.size());
    // -1 appends; with 4 rows it becomes 5.
    if (index == -1) index = n + 1;
    // count 0 is accepted and still notifies. Only the upper bound n + 1 limits index.
    if (index < 1 || index > n + 1 || count < 0) return UIE_BAD_INDEX;
    // One fresh row is built and copied count times.
    t->rows.insert(t->rows.begin() + (index - 1), count, ui::fresh_row(*t));
    ui::notify({ui::Change::TableRows, panel, control});
    return UIE_NONE;
}

int DeleteTableRows(int panel, int control, int index, int count) {
    int status;
    ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    const int n = static_cast<int>(t->rows.size());
    // -1 deletes to the end; with 6 rows and index 4, count is 3. index n + 1 gives count 0, an
    // accepted empty deletion.
    if (count == -1) count = n - index + 1;
    if (index < 1 || count < 0 || index - 1 + count > n) return UIE_BAD_INDEX;
    t->rows.erase(t->rows.begin() + (index - 1), t->rows.begin() + (index - 1 + count));
    ui::notify({ui::Change::TableRows, panel, control});
    return UIE_NONE;
}

int GetNumTableRows(int panel, int control, int* rows) {
    if (!rows) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    *rows = static_cast<int>(t->rows.size());
    return UIE_NONE;
}

int SetTableCellVal(int panel, int control, Point cell, int value) {
    return ui::set_cell(panel, control, cell, value);
}

int SetTableCellVal(int panel, int control, Point cell, double value) {
    return ui::set_cell(panel, control, cell, value);
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& value) {
    return ui::set_cell(panel, control, cell, value);
}

int SetTableCellVal(int panel, int control, Point cell, const char* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    return SetTableCellVal(panel, control, cell, std::string(value));
}

int SetTableContents(int panel, int control, int columns,
                     const std::vector<TableCellValue>& cells) {
    int status;
    ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    // columns may not exceed the table's width, and cells must fill whole rows. For example, 3
    // columns with 6 cells gives 2 rows, while 7 cells gives UIE_BAD_ARGUMENT.
    if (columns < 1 || columns > static_cast<int>(t->column_widths.size()) ||
        cells.size() % static_cast<std::size_t>(columns) != 0)
        return UIE_BAD_ARGUMENT;
    const std::size_t width = static_cast<std::size_t>(columns);
    // Rows that stay are made fresh in place, so their texts keep the room they have.
    t->rows.resize(cells.size() / width, ui::fresh_row(*t));
    // Every cell is made fresh again, then filled from cells in row-major order (cells[r * width +
    // c]). Columns at or past width stay empty.
    for (std::size_t r = 0; r < t->rows.size(); ++r) {
        std::vector<Cell>& row = t->rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            ui::make_fresh(row[c], *t, c);
            if (c < width)
                std::visit([&](const auto& v) { ui::store(row[c], v); }, cells[r * width + c]);
        }
    }
    // A single TableRows notification covers the whole refill.
    ui::notify({ui::Change::TableRows, panel, control});
    return UIE_NONE;
}

int GetTableCellVal(int panel, int control, Point cell, int* value) {
    return ui::get_cell_number(panel, control, cell, value);
}

int GetTableCellVal(int panel, int control, Point cell, double* value) {
    return ui::get_cell_number(panel, control, cell, value);
}

int GetTableCellVal(int panel, int control, Point cell, std::string* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const Cell* c = ui::table_cell(panel, control, cell, status);
    if (!c) return status;
    // Numeric cells are refused; an empty cell reads as "", since every numeric store clears the
    // text.
    if (c->type != uir::ValueType::Text && c->type != uir::ValueType::None)
        return UIE_TYPE_MISMATCH;
    *value = c->text;
    return UIE_NONE;
}

int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value) {
    int status;
    Cell* c = ui::table_cell(panel, control, cell, status);
    if (!c) return status;
    // Any mode value other than VAL_HOT makes the cell read-only, and it then reads back as
    // VAL_INDICATOR.
    if (attribute == ATTR_TEXT_BGCOLOR)
        c->bg_color = value;
    else if (attribute == ATTR_CELL_MODE)
        c->hot = value == VAL_HOT;
    else
        return UIE_BAD_ATTRIBUTE;
    ui::notify({ui::Change::TableCell, panel, control, cell.y, cell.x});
    return UIE_NONE;
}

int GetTableCellAttribute(int panel, int control, Point cell, int attribute, int* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const Cell* c = ui::table_cell(panel, control, cell, status);
    if (!c) return status;
    if (attribute == ATTR_TEXT_BGCOLOR)
        *value = c->bg_color;
    else if (attribute == ATTR_CELL_MODE)
        *value = c->hot ? VAL_HOT : VAL_INDICATOR;
    else
        return UIE_BAD_ATTRIBUTE;
    return UIE_NONE;
}

int GetTableCellFromPoint(int panel, int control, Point point, Point* cell) {
    if (!cell) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    *cell = ui::table_cell_at(*t, point);
    return UIE_NONE;
}

int HideBuiltInCtrlMenuItem(int panel, int control, int item) {
    int status;
    ControlState* t = ui::table(panel, control, status);
    if (!t) return status;
    auto& hidden = t->hidden_menu_items;
    // An item already hidden is not recorded twice, but observers are told in either case.
    if (std::find(hidden.begin(), hidden.end(), item) == hidden.end()) hidden.push_back(item);
    ui::notify({ui::Change::TableMenu, panel, control});
    return UIE_NONE;
}
