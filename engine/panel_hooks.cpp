#include "engine/panel_hooks.h"

PanelHooks panel_hooks;
