#pragma once
// Handles of the loaded panels and of the main panel's menu bar; 0 until start-up loads them.
// They sit with the resource because the settings accessors below the panels address them.

extern int NewprojPnlNum;
extern int MainPnlNum;
extern int RxstartPnlNum;
extern int WORPnlNum;
extern int PhyPnlNum;
extern int FramingPnlNum;
extern int PincfgPnlNum;
extern int BasicTestsPnlNum;
extern int ExpertPnlNum;
extern int SynctimingPnlNum;
extern int HwcfgPnlNum;
extern int VcoCalPnlNum;
extern int MenuBarNum;

// Loads the panels and the main panel's menu bar from the installed resource in the start-up
// order into the handles; false at the first failure.
bool load_panels();

// Every handle back to 0 (the panels themselves are dropped by the model's reset).
void clear_panel_handles();
