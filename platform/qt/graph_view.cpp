#include "platform/qt/graph_view.h"

#include "platform/qt/qt_text.h"
#include "platform/ui/ui_constants.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qtfe {

namespace {

struct Bounds {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// A scale through the bounds with a little room at both ends; 0 to 1 without points.
void fit_axis(QValueAxis* axis, Bounds b) {
    if (!(b.lo <= b.hi)) {
        axis->setRange(0, 1);
        return;
    }
    const double room = b.hi > b.lo ? (b.hi - b.lo) * 0.05 : std::max(std::abs(b.lo) * 0.1, 1.0);
    axis->setRange(b.lo - room, b.hi + room);
    axis->applyNiceNumbers();
}

QScatterSeries::MarkerShape marker_of(int point_style) {
    switch (point_style) {
    case VAL_SOLID_SQUARE:
        return QScatterSeries::MarkerShapeRectangle;
    case VAL_CROSS:
        return QScatterSeries::MarkerShapeStar;
    default:
        return QScatterSeries::MarkerShapeCircle;
    }
}

QXYSeries* make_series(const ui::Plot& plot) {
    const QColor color = rgb(plot.color);
    QXYSeries* series;
    if (plot.plot_style == VAL_SCATTER) {
        auto* points = new QScatterSeries;
        points->setMarkerShape(marker_of(plot.point_style));
        points->setMarkerSize(7);
        points->setColor(color);
        points->setBorderColor(color);
        series = points;
    } else {
        auto* line = new QLineSeries;
        QPen pen(color, 1.5, plot.line_style == VAL_DOT ? Qt::DotLine : Qt::SolidLine);
        line->setPen(pen);
        if (plot.plot_style == VAL_CONNECTED_POINTS) {
            line->setPointsVisible(true);
            line->setMarkerSize(6);
        }
        series = line;
    }
    for (std::size_t i = 0; i < plot.x.size() && i < plot.y.size(); ++i)
        if (std::isfinite(plot.x[i]) && std::isfinite(plot.y[i]))
            series->append(plot.x[i], plot.y[i]);
    return series;
}

} // namespace

GraphView::GraphView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    const ui::ControlState& c = state();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(box);
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(0);
    x_ = new QValueAxis;
    x_->setTitleText(qstr(c.def.x_label));
    chart_->addAxis(x_, Qt::AlignBottom);
    y_ = new QValueAxis;
    y_->setTitleText(qstr(c.def.y_label));
    chart_->addAxis(y_, Qt::AlignLeft);
    if (!c.def.y2_label.empty()) right_axis();
    view_ = new QChartView(chart_, box);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setMinimumSize(std::max(c.geometry.width, 520), std::max(c.geometry.height, 300));
    column->addWidget(title_);
    column->addWidget(view_);
    set_parts(Placement::WholeCell, box, view_);
    forward_mouse(view_->viewport());
    show_plots(c);
    show_all();
}

QValueAxis* GraphView::right_axis() {
    if (!y2_) {
        y2_ = new QValueAxis;
        y2_->setTitleText(qstr(state().def.y2_label));
        chart_->addAxis(y2_, Qt::AlignRight);
    }
    return y2_;
}

void GraphView::show_label(const ui::ControlState& c) {
    title_->setText(qstr(c.label));
    title_->setVisible(!c.label.empty());
}

void GraphView::show_change(const ui::ModelChange& change, const ui::ControlState& c) {
    if (change.what == ui::Change::GraphPlots) show_plots(c);
}

void GraphView::show_plots(const ui::ControlState& c) {
    chart_->removeAllSeries();
    Bounds x, left, right;
    for (const ui::Plot& plot : c.plots) {
        const bool on_right = plot.y_axis == VAL_RIGHT_YAXIS;
        QXYSeries* series = make_series(plot);
        chart_->addSeries(series);
        series->attachAxis(x_);
        series->attachAxis(on_right ? right_axis() : y_);
        for (const QPointF& p : series->points()) {
            x.add(p.x());
            (on_right ? right : left).add(p.y());
        }
    }
    fit_axis(x_, x);
    fit_axis(y_, left);
    if (y2_) fit_axis(y2_, right);
}

} // namespace qtfe
