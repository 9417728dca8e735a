#include "ui/gui_mainpnl.h"

void InitMainPnl() {}
