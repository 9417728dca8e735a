#include "platform/qt/app_main.h"
#include "ui/QM_Wavelore.h"
#include "ui/control.h"

// The main panel's close box is its EXIT button, the calibration panel's its Close button;
// every other panel's close box is its button with the QuitPnl callback. SIGTERM, SIGINT and
// SIGHUP quit as Exit does, without asking to save.
int main(int argc, char** argv) {
    return qtfe::run_qt_application(
        argc, argv, WinMain, {"QuitPnl", {{"MAINPNL", "MAINPNL_QUIT"}, {"VCOCAL", "VCOCAL_CLOSE"}}},
        quit_tool);
}
