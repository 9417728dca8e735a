#include "platform/qt/app_main.h"

#include "platform/qt/app_identity.h"
#include "platform/qt/app_style.h"
#include "platform/qt/first_paint_probe.h"
#include "platform/qt/qt_frontend.h"

#include <QApplication>

#include <cstdio>

namespace qtfe {

namespace {

// Qt aborts when it finds no window system; without a display and without a platform named
// in QT_QPA_PLATFORM there is none to find.
bool no_display() {
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int run_qt_application(int argc, char** argv, int (*tool_main)(), const CloseBoxes& close_boxes,
                       void (*quit_tool)()) {
    if (no_display()) {
        std::fputs("No display: set DISPLAY, or run with QT_QPA_PLATFORM=offscreen or under "
                   "xvfb-run.\n",
                   stderr);
        return -1;
    }
    QApplication app(argc, argv);
    use_c_number_format();
    use_panel_style();
    use_desktop_identity();
    watch_first_paint();
    // Hidden panels are not closed ones: only the tool's Quit ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    QtFrontEnd front_end;
    front_end.end_on_signals(quit_tool);
    front_end.set_close_callback(close_boxes.callback);
    for (const auto& [panel, control] : close_boxes.controls)
        front_end.set_close_control(panel, control);
    return tool_main();
}

} // namespace qtfe
