#include "ui/gui_phypnl.h"

#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

void InitPhyPnl() {}

void add_modulations() {
    // Each inserted at the head, before the one inserted just before it.
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "MSK", 7);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "ASK", 0);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "ASK (shaped)", 2);
    InsertListItem(PhyPnlNum, PHY_MODULATION, 0, "PSK shaped", 5);
    InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "AFSK", 12);
}

void remove_limits() {
    for (int c : {PHY_BR, PHY_FREQ, PHY_FXTAL})
        SetCtrlAttribute(PhyPnlNum, c, ATTR_CHECK_RANGE, 0);
}
