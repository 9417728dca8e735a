#pragma once
// The chart module, loaded once, when the first graph is made: from the program's folder
// (the build tree) or from lib/qm-wavelore beside the program's bin folder (an installed
// tree).
#include "platform/qt/chart_canvas.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qtfe {

// The module's file name.
inline constexpr char kChartModuleFile[] = "libqmw_charts.so";

// The folders where the program looks for the module, in order.
QStringList chart_module_folders();

// The entry point of the module in the first of the folders that holds one; null, with
// *error saying why, when none loads.
MakeChartCanvas load_chart_module(const QStringList& folders, QString* error);

// A canvas of the program's module; null, with *error saying why, when the module does not
// load.
std::unique_ptr<ChartCanvas> make_chart_canvas(QWidget* parent, const ChartTitles& titles,
                                               QString* error);

} // namespace qtfe
