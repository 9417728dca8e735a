#pragma once
// How a panel's controls are laid out from their layout hints (never from pixels).
//
// Inside a group, logical column c of the hints takes four grid columns: the caption, the
// field, the unit and a gap before the next column. The fields of a column are as wide as its
// widest; a control spanning columns spans their grid columns up to the last unit column and
// keeps its own width, its unit beside it. A control without a caption, and one that fills
// its cell (boxes, buttons, texts, tables ...), starts at the caption column. A text or a box
// that ends its row may run on to the grid's right edge, so that a long one widens no column
// and widens the box only by what it needs beyond the other controls.
//
// The group boxes stand in columns, in order, top to bottom and then left to right: as few
// columns as fit the room available, balanced so that the tallest column is as short as it
// can be; when no number of columns fits, the one that overflows the room the least.
#include <QLayout>

#include <optional>
#include <vector>

class QGridLayout;

namespace qtfe {

class ControlView;

struct GridEntry {
    const ControlView* view;
    int row = 0;
    int col = 0;
    int col_span = 1;
};

// Places the controls of one group, and the gaps between its columns.
void fill_grid(QGridLayout* grid, const std::vector<GridEntry>& entries);

class ColumnsLayout : public QLayout {
  public:
    // max_size: the room for the boxes, pixels.
    explicit ColumnsLayout(QSize max_size, QWidget* parent = nullptr);
    ~ColumnsLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

  private:
    struct Arrangement {
        std::vector<std::vector<QLayoutItem*>> columns;
        std::vector<int> widths;
        QSize size{0, 0}; // without the margins
    };

    const Arrangement& arrangement() const;
    int gap() const;
    int width_of(const std::vector<int>& column_widths) const;

    std::vector<QLayoutItem*> items_;
    QSize max_size_;
    mutable std::optional<Arrangement> arrangement_;
};

} // namespace qtfe
