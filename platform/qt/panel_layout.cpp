#include "platform/qt/panel_layout.h"

#include "platform/qt/control_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <numeric>

namespace qtfe {

namespace {

// last_column: the grid column where the control's cell ends.
void place(QGridLayout* grid, const GridEntry& e, int last_column) {
    const ControlView& view = *e.view;
    const int first = 4 * e.col;
    if (view.placement() == ControlView::Placement::WholeCell) {
        grid->addWidget(view.field(), e.row, first, 1, last_column - first + 1,
                        view.cell_alignment());
        return;
    }
    int from = first;
    if (view.caption()) {
        // The first column's captions line up with the box; later ones stand by their field.
        const Qt::Alignment side = e.col == 0 ? Qt::AlignLeft : Qt::AlignRight;
        grid->addWidget(view.caption(), e.row, first, side | Qt::AlignVCenter);
        from = first + 1;
    }
    if (e.col_span <= 1) {
        grid->addWidget(view.field(), e.row, from, 1, last_column - from);
        if (view.unit()) grid->addWidget(view.unit(), e.row, last_column);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(view.field());
    if (view.unit()) row->addWidget(view.unit());
    row->addStretch(1);
    grid->addLayout(row, e.row, from, 1, last_column - from + 1);
}

} // namespace

void fill_grid(QGridLayout* grid, const std::vector<GridEntry>& entries) {
    int columns = 0;
    for (const GridEntry& e : entries)
        columns = std::max(columns, e.col + std::max(e.col_span, 1));
    const int right_edge = 4 * columns; // takes what the box has to spare
    // QGridLayout widens the columns for the fields that span several in the order they were
    // added, the width a field lacks going to the stretch column. The fields that run on are
    // added last: by then the columns hold the others, and only what a run-on field needs
    // beyond all of them widens the box.
    std::vector<const GridEntry*> running_on;
    for (const GridEntry& e : entries) {
        const bool ends_row = std::none_of(entries.begin(), entries.end(), [&](const GridEntry& o) {
            return o.row == e.row && o.col > e.col;
        });
        if (ends_row && e.view->runs_on())
            running_on.push_back(&e);
        else
            place(grid, e, 4 * (e.col + std::max(e.col_span, 1) - 1) + 2);
    }
    for (const GridEntry* e : running_on)
        place(grid, *e, right_edge);
    for (int gap = 3; gap < right_edge - 1; gap += 4)
        grid->setColumnMinimumWidth(gap, 16);
    grid->setColumnStretch(right_edge, 1);
    // Compact rows: the panels are forms of many short fields. The grid has no horizontal
    // spacing: columns that hold no unit or no caption in any row take no room.
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(0);
}

ColumnsLayout::ColumnsLayout(QSize max_size, QWidget* parent)
    : QLayout(parent), max_size_(max_size) {}

ColumnsLayout::~ColumnsLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ColumnsLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem* ColumnsLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[index] : nullptr;
}

QLayoutItem* ColumnsLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[index];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

void ColumnsLayout::invalidate() {
    arrangement_.reset();
    QLayout::invalidate();
}

int ColumnsLayout::gap() const {
    return spacing() >= 0 ? spacing() : 6;
}

namespace {

constexpr int kNone = std::numeric_limits<int>::max();

// The balanced splits of a stack of items into columns, for every number of columns:
// tallest[k][i] is the shortest tallest column for items 0 .. i-1 in k columns, and cut[k][i]
// the item that starts its last column.
struct Splits {
    std::vector<std::vector<int>> tallest;
    std::vector<std::vector<int>> cut;
};

Splits balance(const std::vector<int>& heights, int gap) {
    const int n = static_cast<int>(heights.size());
    std::vector<int> top(n + 1, 0); // top[i]: items 0 .. i-1 stacked, each with its gap
    for (int i = 0; i < n; ++i)
        top[i + 1] = top[i] + heights[i] + gap;
    Splits s{std::vector<std::vector<int>>(n + 1, std::vector<int>(n + 1, kNone)),
             std::vector<std::vector<int>>(n + 1, std::vector<int>(n + 1, 0))};
    s.tallest[0][0] = 0;
    for (int k = 1; k <= n; ++k)
        for (int i = k; i <= n; ++i)
            for (int from = k - 1; from < i; ++from) {
                if (s.tallest[k - 1][from] == kNone) continue;
                const int t = std::max(s.tallest[k - 1][from], top[i] - top[from] - gap);
                if (t < s.tallest[k][i]) {
                    s.tallest[k][i] = t;
                    s.cut[k][i] = from;
                }
            }
    return s;
}

std::vector<std::vector<QLayoutItem*>> split(const std::vector<QLayoutItem*>& items,
                                             const Splits& s, int k) {
    std::vector<std::vector<QLayoutItem*>> columns(k);
    for (int c = k, end = static_cast<int>(items.size()); c > 0; --c) {
        const int begin = s.cut[c][end];
        columns[c - 1].assign(items.begin() + begin, items.begin() + end);
        end = begin;
    }
    return columns;
}

std::vector<int> widths_of(const std::vector<std::vector<QLayoutItem*>>& columns) {
    std::vector<int> widths;
    for (const auto& column : columns) {
        int w = 0;
        for (QLayoutItem* item : column)
            w = std::max(w, item->sizeHint().width());
        widths.push_back(w);
    }
    return widths;
}

} // namespace

int ColumnsLayout::width_of(const std::vector<int>& widths) const {
    return std::accumulate(widths.begin(), widths.end(), 0) +
           gap() * std::max(static_cast<int>(widths.size()) - 1, 0);
}

const ColumnsLayout::Arrangement& ColumnsLayout::arrangement() const {
    if (arrangement_) return *arrangement_;
    std::vector<QLayoutItem*> shown;
    std::vector<int> heights;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        shown.push_back(item);
        heights.push_back(item->sizeHint().height());
    }
    const int n = static_cast<int>(shown.size());
    const Splits s = balance(heights, gap());
    // The fewest columns that fit; when none fits, the columns that overflow the least.
    int columns = 0;
    int least_overflow = kNone;
    for (int k = 1; k <= n; ++k) {
        const int overflow =
            std::max(width_of(widths_of(split(shown, s, k))) - max_size_.width(), 0) +
            std::max(s.tallest[k][n] - max_size_.height(), 0);
        if (overflow < least_overflow) {
            least_overflow = overflow;
            columns = k;
        }
        if (overflow == 0) break;
    }
    Arrangement a;
    if (columns > 0) {
        a.columns = split(shown, s, columns);
        a.widths = widths_of(a.columns);
        a.size = QSize(width_of(a.widths), s.tallest[columns][n]);
    }
    arrangement_ = std::move(a);
    return *arrangement_;
}

QSize ColumnsLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    return arrangement().size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ColumnsLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const Arrangement& a = arrangement();
    const QRect r = rect.marginsRemoved(contentsMargins());
    const int columns = static_cast<int>(a.columns.size());
    if (columns == 0) return;
    const int spare_width = std::max(r.width() - a.size.width(), 0);
    int x = r.x();
    for (int k = 0; k < columns; ++k) {
        const auto& column = a.columns[k];
        const int w = a.widths[k] + spare_width / columns;
        int height = -gap();
        int stretchy = 0;
        for (QLayoutItem* item : column) {
            height += item->sizeHint().height() + gap();
            if (item->expandingDirections() & Qt::Vertical) ++stretchy;
        }
        // What the column leaves free goes to the items that can grow, else stays below.
        int spare_height = std::max(r.height() - height, 0);
        int y = r.y();
        for (QLayoutItem* item : column) {
            int h = item->sizeHint().height();
            if (stretchy > 0 && (item->expandingDirections() & Qt::Vertical)) {
                const int share = spare_height / stretchy--;
                h += share;
                spare_height -= share;
            }
            item->setGeometry(QRect(x, y, w, h));
            y += h + gap();
        }
        x += w + gap();
    }
}

} // namespace qtfe
