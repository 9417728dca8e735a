#pragma once
// Project management: new, open, close, calculate, save; the external tool folders.
#include "engine/QM_Wavelore_globalvars.h"
#include "platform/sys/status.h"

#include <string>
#include <vector>

// Refills the compiler ring of the new-project panel.
void InitNewProjectPnl();
// "SDCC" (0) and "IAR" (1) as found; the ring shows only when both are there.
void fill_compiler_list();
// Shows base folder + '/' + project name and enables Create when both are given.
void update_newprojectpath();

// Creates the project folder from the templates, then calculates and saves its output;
// ends in WlState::Calculated. A failure to make a folder or copy the templates shows an
// "Error" popup with its reason and ends the creation; once the project folder is made, it
// is removed again (a removal that fails is told in the same popup). A template state file
// that cannot be read, or a first save that fails, is told by its own popup and the creation
// goes on.
void createnewproject();

// Computes every register, rebuilds the expert table, WlState::Calculated.
void calcregs();
// Writes the generated files and the state file, with copy nonzero also the MASTER and
// SLAVE sub-projects when missing. 0 and WlState::Saved when every file was written; else an
// "Error" popup names each file that was not and why, the run state stays, and 1 is
// returned.
[[nodiscard]] int saveout(int copy);
// Copies the SLAVE and MASTER templates into the project, each only when it is missing.
// Returns the errors, each naming its file; a sub-project folder that could not be filled
// is removed again, so that the next call copies it whole.
std::vector<std::string> copy_mains();

// The base folder of the last created project ("LastBasedir" of the current user); 0 when
// it was read into basedir, nonzero when there is none.
int read_user_basedir(std::string& basedir);
sys::Status save_user_basedir(const std::string& basedir);

// Finds both tool folders: the registry, else the bundled stand-ins; shows a
// message for each tool that is missing.
void read_zavarizidu_path();

int projtitle_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int browse_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int createnewproject_CB(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
void menu_newproject_CB(int menuBar, int menuItem, void* callbackData, int panel);
void menu_openproject_CB(int menuBar, int menuItem, void* callbackData, int panel);
void menu_closeproject_CB(int menuBar, int menuItem, void* callbackData, int panel);

void register_gui_newprojectpnl_callbacks();
