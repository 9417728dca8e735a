#pragma once
// Expert settings panel: the table of register overrides and the main panel's expert LED.

// Register-table indices shown by the table, in row order (row r shows entry r - 1),
// terminated by 0.
extern const int xpertregs[];

// Rebuilds every row from the register table, then the LED.
void init_xpert_table();
// Background of row r's Custom Value cell: green when it equals the Default Value, else
// yellow.
void color_xpert_row(int r);
// Removes every override of the listed registers; WlState::Saved becomes WlState::Calculated.
void forget_expert_settings();
// 1 when any listed register is overridden.
int xpertsettings_active();
void update_expertled();

int xpert_table_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int resetexpert_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);

void register_gui_xpertpnl_callbacks();
