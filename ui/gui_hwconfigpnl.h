#pragma once
// Kit configuration panel: the kit, the firmware's output channels and options, the compiler.
// Its controls are the store of these settings (engine/settings_mainpnl.h reads them).

// Dims the LCD box on the mini kit and rebuilds the compiler ring from the compilers found;
// the ring is shown only when there is a choice.
void hwcfg_housekeeping_gui();

// Commit callbacks; each ends with modified() and returns 0.
int kittype_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
// The LCD and UART0 outputs are never both on after an edit of either.
int lcd_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int com0_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int hw_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int compiler_CB(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);

void register_gui_hwconfigpnl_callbacks();
