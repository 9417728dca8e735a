// The chart module: the one part of the front-end that uses the chart library.
#include "platform/qt/chart_canvas.h"

#include "platform/qt/qt_text.h"
#include "platform/ui/ui_constants.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qtfe {

namespace {

// An empty Bounds starts with lo at +infinity and hi at -infinity, so the first add sets both;
// with no points lo stays above hi, which fit_axis reads as "no points".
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
    // Also true when lo or hi is NaN, because every comparison with NaN is false.
    if (!(b.lo <= b.hi)) {
        axis->setRange(0, 1);
        return;
    }
    // E.g. points from 10 to 30 give room 1 and a range of 9 to 31. A single value 50 gives room
    // max(5, 1) = 5, so 45 to 55. A single 0 gives room 1, so -1 to 1.
    const double room = b.hi > b.lo ? (b.hi - b.lo) * 0.05 : std::max(std::abs(b.lo) * 0.1, 1.0);
    axis->setRange(b.lo - room, b.hi + room);
    // Rounding to nice numbers may widen the range further, to round tick values.
    axis->applyNiceNumbers();
}

// Any other point style falls back to a circle.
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
    // Scatter markers get the plot colour for both fill and border; any other style is drawn as a
    // line, dotted only for VAL_DOT.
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
    // Pairs run up to the shorter of x and y, and pairs with a non-finite coordinate are skipped,
    // so the scale fitting never sees NaN or infinity.
    for (std::size_t i = 0; i < plot.x.size() && i < plot.y.size(); ++i)
        if (std::isfinite(plot.x[i]) && std::isfinite(plot.y[i]))
            series->append(plot.x[i], plot.y[i]);
    return series;
}

class Canvas : public ChartCanvas {
  public:
    // The right-hand scale is made here only when a title is given; QChartView takes ownership of
    // the chart it is given.
    Canvas(QWidget* parent, const ChartTitles& titles) : y2_title_(titles.y2) {
        chart_ = new QChart;
        chart_->legend()->hide();
        chart_->setMargins(QMargins(4, 4, 4, 4));
        chart_->setBackgroundRoundness(0);
        x_ = new QValueAxis;
        x_->setTitleText(qstr(titles.x));
        chart_->addAxis(x_, Qt::AlignBottom);
        y_ = new QValueAxis;
        y_->setTitleText(qstr(titles.y));
        chart_->addAxis(y_, Qt::AlignLeft);
        if (!titles.y2.empty()) right_axis();
        view_ = new QChartView(chart_, parent);
        view_->setRenderHint(QPainter::Antialiasing);
    }

    QAbstractScrollArea* view() const override { return view_; }

    void show_plots(const std::vector<ui::Plot>& plots) override {
        // removeAllSeries deletes the previous series, so each call rebuilds the chart from plots
        // alone.
        chart_->removeAllSeries();
        Bounds x, left, right;
        for (const ui::Plot& plot : plots) {
            const bool on_right = plot.y_axis == VAL_RIGHT_YAXIS;
            QXYSeries* series = make_series(plot);
            chart_->addSeries(series);
            series->attachAxis(x_);
            // A right-hand plot makes the right scale on demand, with the stored title, which may
            // be empty.
            series->attachAxis(on_right ? right_axis() : y_);
            // The bounds come from the series' points, which hold only the finite pairs.
            for (const QPointF& p : series->points()) {
                x.add(p.x());
                (on_right ? right : left).add(p.y());
            }
        }
        fit_axis(x_, x);
        fit_axis(y_, left);
        // Once made, the right scale stays; when no plot uses it any more, it gets 0 to 1.
        if (y2_) fit_axis(y2_, right);
    }

  private:
    // Creates the right scale on the first call and returns the same one afterwards.
    QValueAxis* right_axis() {
        if (!y2_) {
            y2_ = new QValueAxis;
            y2_->setTitleText(qstr(y2_title_));
            chart_->addAxis(y2_, Qt::AlignRight);
        }
        return y2_;
    }

    std::string y2_title_;
    QChart* chart_;
    QChartView* view_;
    QValueAxis* x_;
    QValueAxis* y_;
    QValueAxis* y2_ = nullptr; // made when first needed
};

} // namespace

} // namespace qtfe

// C linkage lets QLibrary::resolve find the function by the kMakeChartCanvas string;
// make_chart_canvas takes ownership of the canvas through a unique_ptr.
extern "C" Q_DECL_EXPORT qtfe::ChartCanvas* qmw_make_chart_canvas(QWidget* parent,
                                                                  const qtfe::ChartTitles& titles) {
    return new qtfe::Canvas(parent, titles);
}
