#include "ui/gui_framingpnl.h"

#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

void add_crcmodes() {
    InsertListItem(FramingPnlNum, FRAMING_CRCMODE, -1, "WMBus Format A", 8);
    InsertListItem(FramingPnlNum, FRAMING_CRCMODE, -1, "WMBus Format B", 9);
}
