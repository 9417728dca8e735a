#include "ui/gui_synctimingpnl.h"

void InitSynctimingPnl() {}
