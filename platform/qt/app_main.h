#pragma once
// The application around the tool's start-up function: the QApplication, the C number
// format and the Qt front-end.
#include <string>
#include <utility>
#include <vector>

namespace qtfe {

// Which control a panel's close box commits (see QtFrontEnd::set_close_control).
struct CloseBoxes {
    std::string callback; // controls with this callback close their panel
    std::vector<std::pair<std::string, std::string>> controls; // panel constant, control constant
};

// Makes the QApplication with the C number format, the panel style and the desktop entry's id
// and icon, installs the Qt front-end and returns what tool_main returns; tool_main loads the
// panels and runs the event loop, which SIGTERM, SIGINT and SIGHUP end through quit_tool
// (QtFrontEnd::end_on_signals). Without a display it says so and returns -1 at once.
int run_qt_application(int argc, char** argv, int (*tool_main)(), const CloseBoxes& close_boxes,
                       void (*quit_tool)());

} // namespace qtfe
