#pragma once
// Run state, extended mode and the panel reset before a project is loaded.
#include "engine/QM_Wavelore_globalvars.h"

// Run state, WlState::Modified to WlState::NoProject; written only by set_wlstate.
extern WlState wlstate;
// 1 while the main panel's mode and panel controls are dimmed for the no-project state.
extern int gui_disabled;
// Extended mode: 0 at start; once 1 it stays 1.
extern int internalversion;

void set_wlstate(WlState s);
void re_enable_gui();
void set_internalversion();
int is_internalversion();
// The settings record, the stored calibration and the project panels as the program starts
// with them, then the panels' set-up: where every project begins.
void init_clean();
// After each action: the settings that its rules held or told as they stand
// (take_applied_limits), in one "Warning"; a saved project whose settings were held counts as
// changed since the save.
void say_applied_limits();

// Ends a calibration run in progress, with its temporary files, and the event loop: what Exit
// does once nothing needs saving, and what a termination signal does.
void quit_tool();

// Commit callbacks of the main panel's EXIT button and of every panel's close button. Quit
// ends a calibration run in progress, with its temporary files, when it ends the event loop.
int Quit(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int QuitPnl(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void register_control_callbacks();
