/*
 * Shows the model's table as a titled QTableWidget and turns in-place edits back into model
 * writes. show_rows and show_cell copy model cells into widget items with syncing_ set, so the
 * itemChanged handler ignores the view's own writes and passes only user edits to commit. commit
 * converts the edited text to the cell's type, stores it with SetTableCellVal and posts
 * EVENT_COMMIT. Model rows and columns count from 1, widget rows and columns from 0, so every
 * crossing adds or subtracts one.
 */
#include "platform/qt/table_view.h"

#include "platform/qt/number_text.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/tables.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/value_conv.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qtfe {

namespace {

// Integer cells are formatted and parsed with the table definition's own format, so display and
// parsing agree.
NumberFormat int_format(const ui::ControlState& c) {
    return {uir::ValueType::Int, c.def.format, 0};
}

// An empty (None) cell shows nothing. A Double uses the C locale's shortest round-trip form, so
// 0.1 shows as "0.1" whatever the user's locale. Every other type goes through the table's integer
// format.
QString cell_text(const ui::Cell& cell, const ui::ControlState& table) {
    switch (cell.type) {
    case uir::ValueType::None:
        return {};
    case uir::ValueType::Text:
        return qstr(cell.text);
    case uir::ValueType::Double:
        return QLocale::c().toString(cell.number, 'g', QLocale::FloatingPointShortest);
    default:
        return format_number(cell.number, int_format(table));
    }
}

} // namespace

TableView::TableView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    const ui::ControlState& c = state();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(box);
    table_ = new QTableWidget(box);
    table_->setColumnCount(static_cast<int>(c.def.columns.size()));
    QStringList headers;
    for (const std::string& h : c.def.columns)
        headers << qstr(h);
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false); // the Tab key goes on to the next control
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Leaves room for about 16 rows at the default row height.
    table_->setMinimumHeight(table_->verticalHeader()->defaultSectionSize() * 16);
    column->addWidget(title_);
    column->addWidget(table_);
    // itemChanged also fires for items the view fills itself; syncing_ keeps those from being
    // committed as edits.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!syncing_) commit(item);
    });
    set_parts(Placement::WholeCell, box, table_);
    forward_mouse(table_->viewport());
    show_rows(c);
    show_all();
}

void TableView::show_label(const ui::ControlState& c) {
    title_->setText(qstr(c.label));
    title_->setVisible(!c.label.empty());
}

void TableView::show_mode(const ui::ControlState& c) {
    show_rows(c);
}

void TableView::show_change(const ui::ModelChange& change, const ui::ControlState& c) {
    if (change.what == ui::Change::TableRows)
        show_rows(c);
    else if (change.what == ui::Change::TableCell)
        show_cell(c, change.row, change.column);
}

void TableView::show_rows(const ui::ControlState& c) {
    // The row count change is guarded like a cell write, so any itemChanged it raises is not taken
    // as an edit.
    syncing_ = true;
    table_->setRowCount(static_cast<int>(c.rows.size()));
    syncing_ = false;
    // Converts to model numbering: r = 0, col = 2 becomes show_cell(c, 1, 3), which fills widget
    // item (0, 2).
    for (std::size_t r = 0; r < c.rows.size(); ++r)
        for (std::size_t col = 0; col < c.rows[r].size(); ++col)
            show_cell(c, static_cast<int>(r) + 1, static_cast<int>(col) + 1);
    fit_columns();
}

void TableView::show_cell(const ui::ControlState& c, int row, int column) {
    // A change naming a row beyond the model or a column beyond the header count is ignored.
    if (row < 1 || row > static_cast<int>(c.rows.size()) || column < 1 ||
        column > table_->columnCount())
        return;
    const ui::Cell& cell = c.rows[row - 1][column - 1];
    syncing_ = true;
    QTableWidgetItem* item = table_->item(row - 1, column - 1);
    if (!item) {
        item = new QTableWidgetItem;
        table_->setItem(row - 1, column - 1, item);
    }
    item->setText(cell_text(cell, c));
    item->setTextAlignment(cell.type == uir::ValueType::Text ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignRight | Qt::AlignVCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell can be edited only when both the cell and the table are hot.
    if (cell.hot && c.hot) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setBackground(rgb(cell.bg_color));
    item->setForeground(Qt::black);
    syncing_ = false;
}

void TableView::fit_columns() {
    table_->resizeColumnsToContents();
    // The minimum width covers both frame edges, the vertical scroll bar and each column padded by
    // 16 px. Frame 1, scroll bar 14 and columns of 50 and 60 give 2 + 14 + 66 + 76 = 158.
    int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < table_->columnCount(); ++col) {
        table_->setColumnWidth(col, table_->columnWidth(col) + 16);
        width += table_->columnWidth(col);
    }
    table_->setMinimumWidth(width);
}

void TableView::commit(QTableWidgetItem* item) {
    // The state is looked up afresh because this runs from a widget signal, not a model push. An
    // edit in a cell the model no longer has is dropped.
    const ui::ControlState* c = ui::find_control(panel(), control());
    const int row = item->row() + 1;
    const int column = item->column() + 1;
    if (!c || row > static_cast<int>(c->rows.size()) ||
        column > static_cast<int>(c->rows[row - 1].size()))
        return;
    const uir::ValueType type = c->rows[row - 1][column - 1].type;
    const QString text = item->text();
    const Point at{column, row};
    // A cell keeps the type it holds; an empty one takes a number where the text is one.
    const std::optional<double> integer =
        type == uir::ValueType::Double ? std::nullopt : parse_number(text, int_format(*c));
    const std::optional<double> real =
        type == uir::ValueType::Text ? std::nullopt : parse_number(text, {uir::ValueType::Double});
    if (type != uir::ValueType::Text && integer)
        SetTableCellVal(panel(), control(), at, ui::convert_number<int>(*integer));
    else if (type != uir::ValueType::Text && type != uir::ValueType::Int && real)
        SetTableCellVal(panel(), control(), at, *real);
    else if (type == uir::ValueType::Text || type == uir::ValueType::None)
        SetTableCellVal(panel(), control(), at, text.toStdString());
    else
        return show_cell(*c, row, column); // no number: the cell keeps its value
    // The commit carries the 1-based row and column of the edited cell.
    post(EVENT_COMMIT, row, column);
}

ui::Point TableView::virtual_point(QWidget*, QPoint pos) const {
    const ui::ControlState* c = ui::find_control(panel(), control());
    if (!c) return {};
    // pos is in viewport coordinates, which is what indexAt expects.
    const QModelIndex index = table_->indexAt(pos);
    if (index.isValid()) {
        const ui::Point centre = ui::table_cell_centre(*c, {index.column() + 1, index.row() + 1});
        // A negative x from table_cell_centre means the model does not place that cell, so the
        // click falls back to the control's top-left corner.
        if (centre.x >= 0) return centre;
    }
    // The column headers lie outside every cell.
    return {c->geometry.left, c->geometry.top};
}

} // namespace qtfe
