#include "ui/resource/panel_handles.h"

int NewprojPnlNum;
int MainPnlNum;
int RxstartPnlNum;
int WORPnlNum;
int PhyPnlNum;
int FramingPnlNum;
int PincfgPnlNum;
int BasicTestsPnlNum;
int ExpertPnlNum;
int SynctimingPnlNum;
int HwcfgPnlNum;
int VcoCalPnlNum;
int MenuBarNum;
