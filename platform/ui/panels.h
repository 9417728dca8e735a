#pragma once
// Panels and the menu bar. Each returns 0 or a UIE_ status unless it says otherwise.
#include "platform/ui/uir.h"

#include <string>
#include <vector>

// The resource that LoadPanel reads; installing again replaces it for later loads.
void InstallUserInterfaceResource(const std::vector<uir::Panel>& panels);

// A fresh, hidden instance of resource panel number, with the resource defaults; returns its
// handle (positive), or UIE_NO_RESOURCE for an unknown number or when no resource is
// installed. parent must be 0; file_name names the resource and is not read.
int LoadPanel(int parent, const std::string& file_name, int number);

// The handle of the panel's menu bar, 0 when it has none.
int GetPanelMenuBar(int panel);

// Shows and raises the panel.
int DisplayPanel(int panel);
// Hides it; its controls keep their values.
int HidePanel(int panel);

// ATTR_TITLE (text) and ATTR_VISIBLE (0 or 1, as DisplayPanel and HidePanel).
int SetPanelAttribute(int panel, int attribute, const std::string& value);
int SetPanelAttribute(int panel, int attribute, const char* value);
int SetPanelAttribute(int panel, int attribute, int value);
int GetPanelAttribute(int panel, int attribute, std::string* value);
int GetPanelAttribute(int panel, int attribute, int* value);

// The control with the focus.
int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel, int* control);

// ATTR_DIMMED (0 or 1) of a menu item.
int SetMenuBarAttribute(int menu_bar, int item, int attribute, int value);
int GetMenuBarAttribute(int menu_bar, int item, int attribute, int* value);

namespace ui {

// Drops every panel, menu bar, waiting event and wait, and the resource; handles count from
// 1 again. Registered callbacks, the front-end and the observers stay.
void reset_user_interface();

struct ModelState;

// Drops every waiting event and wait and puts the panels and menu bars of saved (save_model,
// model.h) back, with their handles; observers are told of a reset, then of each panel as
// loaded and, when it is visible, shown.
void restore_user_interface(const ModelState& saved);

} // namespace ui
