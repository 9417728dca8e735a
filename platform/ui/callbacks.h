#pragma once
// Callbacks, bound to controls and menu items by the name the resource gives. A name with no
// registered function does nothing.
#include <string>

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

} // namespace ui
