#pragma once
// A graph: the model's plots as chart series on a bottom scale and a left scale, and on a
// right-hand scale for the plots that ask for it. The scales fit the points shown.
#include "platform/qt/control_view.h"

#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

class QChartView;

namespace qtfe {

class GraphView : public ControlView {
  public:
    GraphView(int panel, int control, QWidget* parent);

  private:
    void show_label(const ui::ControlState& c) override;
    void show_change(const ui::ModelChange& change, const ui::ControlState& c) override;

    void show_plots(const ui::ControlState& c);
    QValueAxis* right_axis();

    QLabel* title_;
    QChart* chart_;
    QChartView* view_;
    QValueAxis* x_;
    QValueAxis* y_;
    QValueAxis* y2_ = nullptr; // made when first needed
};

} // namespace qtfe
