/*
 * Loads the chart module lazily and keeps the result. On its first call, make_chart_canvas
 * resolves the entry point with load_chart_module over the folders from chart_module_folders. It
 * stores both the function pointer and the error text in function statics, so a failed load is not
 * retried during the run.
 */
#include "platform/qt/chart_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace qtfe {

QStringList chart_module_folders() {
    const QString bin = QCoreApplication::applicationDirPath();
    // The build-tree folder comes first, then the installed module folder worked out relative to
    // bin.
    return {bin, QDir::cleanPath(bin + "/" QMW_MODULEDIR_FROM_BIN)};
}

MakeChartCanvas load_chart_module(const QStringList& folders, QString* error) {
    QStringList reasons;
    for (const QString& folder : folders) {
        const QString path = folder + "/" + kChartModuleFile;
        if (!QFileInfo::exists(path)) continue;
        // The library stays loaded for the rest of the run: canvases made by it outlive this.
        QLibrary module(path);
        if (auto make = reinterpret_cast<MakeChartCanvas>(module.resolve(kMakeChartCanvas)))
            return make;
        // A file that exists but lacks the symbol or fails to load adds its reason, and the search
        // goes on to the next folder.
        reasons << module.errorString();
    }
    if (reasons.isEmpty())
        reasons << QString("%1 is in none of %2").arg(kChartModuleFile, folders.join(", "));
    *error = reasons.join("; ");
    return nullptr;
}

std::unique_ptr<ChartCanvas> make_chart_canvas(QWidget* parent, const ChartTitles& titles,
                                               QString* error) {
    static QString load_error;
    static const MakeChartCanvas make = load_chart_module(chart_module_folders(), &load_error);
    if (!make) {
        *error = load_error;
        return nullptr;
    }
    return std::unique_ptr<ChartCanvas>(make(parent, titles));
}

} // namespace qtfe
