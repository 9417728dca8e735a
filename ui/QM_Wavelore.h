#pragma once
// Start-up of the tool.
#include "platform/ui/uir.h"

#include <vector>

struct PanelHooks;

// Main-panel title while no project is open.
extern const char PanelTitle[];

// Installs the resource, the callbacks and the panel hooks, loads the panels, shows the
// first screen and runs the event loop. Returns 0 after Quit, -1 when start-up fails.
int WinMain();

// The first screen, after deleting what killed calibration runs left.
void start_wavelore();

// The resource into the panel model, every module's callbacks by name and the panel
// functions that the engine calls. Start-up does this first; tests do it too.
void install_user_interface();

// True when every entry of h is set; otherwise names the first empty one on stderr.
bool panel_hooks_complete(const PanelHooks& h);

// True when a function is registered for every callback that resource names; otherwise
// names each missing one on stderr, with its panel and control or menu item.
bool callbacks_complete(const std::vector<uir::Panel>& resource);
