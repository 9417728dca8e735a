#include "ui/gui_pincfgpnl.h"

void InitPincfgPnl() {}
