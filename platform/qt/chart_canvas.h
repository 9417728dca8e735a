#pragma once
// The chart of a graph control: the model's plots as chart series on a bottom scale and a
// left scale, and on a right-hand scale for the plots that ask for it; the scales fit the
// points shown. The canvas is made by the chart module (chart_module.h), so that the chart
// library is loaded with the first graph shown and not at start-up; the rest of the front-end
// reaches it only through this interface.
#include "platform/ui/model.h"

#include <string>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace qtfe {

struct ChartTitles {
    std::string x;
    std::string y;
    std::string y2; // empty: the right-hand scale is made when a plot first needs it
};

class ChartCanvas {
  public:
    virtual ~ChartCanvas() = default;
    // The chart's view, a child of the parent the canvas was made with; it outlives the
    // canvas.
    virtual QAbstractScrollArea* view() const = 0;
    virtual void show_plots(const std::vector<ui::Plot>& plots) = 0;
};

// The module's entry point, exported with C linkage under the name kMakeChartCanvas.
using MakeChartCanvas = ChartCanvas* (*)(QWidget* parent, const ChartTitles& titles);
inline constexpr char kMakeChartCanvas[] = "qmw_make_chart_canvas";

} // namespace qtfe
