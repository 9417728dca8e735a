#pragma once
// A graph: its label above the model's plots, drawn by a chart canvas (chart_canvas.h). When
// the chart module cannot be loaded, the graph says so in place of the chart.
#include "platform/qt/control_view.h"

#include <memory>

namespace qtfe {

class ChartCanvas;

class GraphView : public ControlView {
  public:
    GraphView(int panel, int control, QWidget* parent);
    ~GraphView() override;

  private:
    void show_label(const ui::ControlState& c) override;
    void show_change(const ui::ModelChange& change, const ui::ControlState& c) override;

    QLabel* title_;
    std::unique_ptr<ChartCanvas> canvas_; // null without the chart module
};

} // namespace qtfe
