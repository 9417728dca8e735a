#pragma once
// A table: the model's rows and cells with their background colours; a cell that is hot in a
// hot table is edited in place and committed with its row and column. Clicks are reported at
// the centre of the model's cell under the mouse, or outside the cells.
#include "platform/qt/control_view.h"

class QTableWidget;
class QTableWidgetItem;

namespace qtfe {

class TableView : public ControlView {
  public:
    TableView(int panel, int control, QWidget* parent);

  private:
    void show_label(const ui::ControlState& c) override;
    void show_mode(const ui::ControlState& c) override;
    void show_change(const ui::ModelChange& change, const ui::ControlState& c) override;
    ui::Point virtual_point(QWidget* source, QPoint pos) const override;

    void show_rows(const ui::ControlState& c);
    void show_cell(const ui::ControlState& c, int row, int column);
    void fit_columns();
    void commit(QTableWidgetItem* item);

    QLabel* title_;
    QTableWidget* table_;
    bool syncing_ = false; // while the view writes the items itself
};

} // namespace qtfe
