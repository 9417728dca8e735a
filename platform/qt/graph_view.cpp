/*
 * Builds a graph control as a column: a title label above either a chart canvas or, when
 * make_chart_canvas fails, a label showing its error. The model's plots are drawn when the view is
 * made and again on each GraphPlots change.
 */
#include "platform/qt/graph_view.h"

#include "platform/qt/chart_module.h"
#include "platform/qt/qt_text.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qtfe {

GraphView::GraphView(int panel, int control, QWidget* parent) : ControlView(panel, control) {
    const ui::ControlState& c = state();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(box);
    QString error;
    canvas_ = make_chart_canvas(box, {c.def.x_label, c.def.y_label, c.def.y2_label}, &error);
    QWidget* drawing;
    QWidget* mouse_area;
    if (canvas_) {
        drawing = canvas_->view();
        // Clicks are taken from the scroll view's viewport, the area the chart is drawn in.
        mouse_area = canvas_->view()->viewport();
        canvas_->show_plots(c.plots);
    } else {
        auto* missing = new QLabel("Graphs cannot be drawn: " + error, box);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        missing->setFrameShape(QFrame::StyledPanel);
        drawing = mouse_area = missing;
    }
    // The drawing is also the input, so with no focus focus_widget returns null and the graph
    // stays out of the tab chain.
    drawing->setFocusPolicy(Qt::NoFocus);
    // The size never goes below 520 by 300 pixels, so a 400 by 200 graph is given 520 by 300.
    drawing->setMinimumSize(std::max(c.geometry.width, 520), std::max(c.geometry.height, 300));
    column->addWidget(title_);
    column->addWidget(drawing);
    set_parts(Placement::WholeCell, box, drawing);
    forward_mouse(mouse_area);
    show_all();
}

GraphView::~GraphView() = default;

void GraphView::show_label(const ui::ControlState& c) {
    title_->setText(qstr(c.label));
    // Without a label the title is hidden and takes no row.
    title_->setVisible(!c.label.empty());
}

void GraphView::show_change(const ui::ModelChange& change, const ui::ControlState& c) {
    if (change.what == ui::Change::GraphPlots && canvas_) canvas_->show_plots(c.plots);
}

} // namespace qtfe
