#include "ui/gui_vcocalpnl.h"

void InitVcoCalPnl() {}
