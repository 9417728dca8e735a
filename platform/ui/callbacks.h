#pragma once
// Callbacks, bound to controls and menu items by the name the resource gives. A name with no
// registered function does nothing; start-up checks that there is none
// (unregistered_callbacks).
#include "platform/ui/uir.h"

#include <string>
#include <vector>

// Returns 0; ignores the events it does not handle. eventData: see ui_constants.h.
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// Registering a name again replaces its function; null removes it.
void RegisterCallback(const std::string& name, CtrlCallbackPtr callback);
void RegisterCallback(const std::string& name, MenuCallbackPtr callback);

namespace ui {

// Null when nothing is registered under the name.
CtrlCallbackPtr find_ctrl_callback(const std::string& name);
MenuCallbackPtr find_menu_callback(const std::string& name);

void clear_callbacks();

// A callback that the resource names and no function is registered for, of its kind (a
// control's or a menu item's). where: "control <constant>" or "menu item <menu> > <item>".
struct UnregisteredCallback {
    std::string callback;
    std::string panel; // the panel's constant
    std::string where;
};

// Every such callback of panels, in the order of the panels and their controls, then menus.
std::vector<UnregisteredCallback> unregistered_callbacks(const std::vector<uir::Panel>& panels);

} // namespace ui
