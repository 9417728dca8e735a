/*
 * Keeps each graph control's plots as data in the model and tells observers when they change. Each
 * public call resolves the panel and control through graph, which rejects any other control kind,
 * then checks its arguments and edits the control's plot list. Plots are found by the handle
 * add_plot draws from the graph's own next_plot counter. After a change, plots_changed notifies
 * only while the graph's auto_refresh is set, and RefreshGraph notifies regardless, so a caller
 * that turned refreshing off gets one notification covering the changes made meanwhile.
 */
#include "platform/ui/graphs.h"

#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"

#include <algorithm>

namespace ui {

namespace {

// status is UIE_NONE, UIE_BAD_CONTROL or UIE_BAD_PANEL from control_or_status, or UIE_WRONG_KIND
// for an existing control of another kind; the result is null in every failing case.
ControlState* graph(int panel, int control, int& status) {
    ControlState* c = control_or_status(panel, control, status);
    if (c && c->def.kind != uir::Kind::Graph) {
        status = UIE_WRONG_KIND;
        return nullptr;
    }
    return c;
}

void plots_changed(const ControlState& g, int panel, int control) {
    if (g.auto_refresh) notify({Change::GraphPlots, panel, control});
}

// Plot and point style pass for any value within their inclusive VAL_ ranges; line style must be
// exactly one of the two values.
bool valid_styles(int plot_style, int point_style, int line_style) {
    return plot_style >= VAL_THIN_LINE && plot_style <= VAL_CONNECTED_POINTS &&
           point_style >= VAL_NO_POINT && point_style <= VAL_CROSS &&
           (line_style == VAL_SOLID || line_style == VAL_DOT);
}

int add_plot(int panel, int control, std::vector<double> x, std::vector<double> y, int plot_style,
             int point_style, int line_style, int color) {
    int status;
    ControlState* g = graph(panel, control, status);
    if (!g) return status;
    if (!valid_styles(plot_style, point_style, line_style)) return UIE_BAD_PLOT;
    Plot p;
    // The counter only ever increments in this code, so the handle of a deleted plot is not handed
    // out again by this graph.
    p.handle = g->next_plot++;
    p.x = std::move(x);
    p.y = std::move(y);
    p.color = color;
    p.plot_style = plot_style;
    p.point_style = point_style;
    p.line_style = line_style;
    p.y_axis = VAL_LEFT_YAXIS;
    g->plots.push_back(std::move(p));
    plots_changed(*g, panel, control);
    return g->plots.back().handle;
}

template <class T>
int plot_y(int panel, int control, const T* y, int count, int plot_style, int point_style,
           int line_style, int color) {
    // Arguments are checked before the graph lookup, so a negative count reports UIE_BAD_PLOT even
    // for an unknown panel, and count 0 with a null y makes an empty plot. Example: y = {5, 7, 9}
    // gives points (0, 5), (1, 7), (2, 9).
    if (count < 0 || (count > 0 && !y)) return UIE_BAD_PLOT;
    std::vector<double> xs(count), ys(count);
    for (int i = 0; i < count; ++i) {
        xs[i] = i;
        ys[i] = static_cast<double>(y[i]);
    }
    return add_plot(panel, control, std::move(xs), std::move(ys), plot_style, point_style,
                    line_style, color);
}

} // namespace

} // namespace ui

int PlotXY(int panel, int control, const double* x, const double* y, int count, int plot_style,
           int point_style, int line_style, int color) {
    // Checked in the same order as plot_y; exactly count values are copied from each array.
    if (count < 0 || (count > 0 && (!x || !y))) return UIE_BAD_PLOT;
    return ui::add_plot(panel, control, std::vector<double>(x, x + count),
                        std::vector<double>(y, y + count), plot_style, point_style, line_style,
                        color);
}

int PlotY(int panel, int control, const double* y, int count, int plot_style, int point_style,
          int line_style, int color) {
    return ui::plot_y(panel, control, y, count, plot_style, point_style, line_style, color);
}

int PlotY(int panel, int control, const unsigned int* y, int count, int plot_style, int point_style,
          int line_style, int color) {
    return ui::plot_y(panel, control, y, count, plot_style, point_style, line_style, color);
}

int DeleteGraphPlot(int panel, int control, int plot) {
    int status;
    ui::ControlState* g = ui::graph(panel, control, status);
    if (!g) return status;
    auto& plots = g->plots;
    // -1 clears every plot, and also succeeds on a graph that has none.
    if (plot == -1) {
        plots.clear();
    } else {
        auto it = std::find_if(plots.begin(), plots.end(),
                               [plot](const ui::Plot& p) { return p.handle == plot; });
        if (it == plots.end()) return UIE_BAD_PLOT;
        plots.erase(it);
    }
    ui::plots_changed(*g, panel, control);
    return UIE_NONE;
}

int RefreshGraph(int panel, int control) {
    int status;
    const ui::ControlState* g = ui::graph(panel, control, status);
    if (!g) return status;
    // Notifies whatever auto_refresh is, unlike plots_changed.
    ui::notify({ui::Change::GraphPlots, panel, control});
    return UIE_NONE;
}

int SetPlotAttribute(int panel, int control, int plot, int attribute, int value) {
    int status;
    ui::ControlState* g = ui::graph(panel, control, status);
    if (!g) return status;
    auto it = std::find_if(g->plots.begin(), g->plots.end(),
                           [plot](const ui::Plot& p) { return p.handle == plot; });
    // The plot is looked up before the attribute is checked, so an unknown plot reports
    // UIE_BAD_PLOT whatever the attribute and value.
    if (it == g->plots.end()) return UIE_BAD_PLOT;
    if (attribute != ATTR_PLOT_YAXIS || (value != VAL_LEFT_YAXIS && value != VAL_RIGHT_YAXIS))
        return UIE_BAD_ATTRIBUTE;
    it->y_axis = value;
    ui::plots_changed(*g, panel, control);
    return UIE_NONE;
}
