/*
 * Holds the panel handles and fills them from load_order, one step per handle. A nonzero number
 * loads that panel from the resource file, and 0 takes the main panel's menu bar.
 */
#include "ui/resource/panel_handles.h"

#include "platform/ui/panels.h"
#include "ui/resource/QM_Wavelore.h"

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

namespace {

struct LoadStep {
    int* handle;
    int number; // 0: the main panel's menu bar
};

// The menu-bar step reads MainPnlNum, so it must stay after the main panel's step.
const LoadStep load_order[] = {
    {&NewprojPnlNum, NEWPROJPNL},
    {&MainPnlNum, MAINPNL},
    {&RxstartPnlNum, RXSTARTPNL},
    {&WORPnlNum, WORPNL},
    {&MenuBarNum, 0},
    {&PhyPnlNum, PHY},
    {&FramingPnlNum, FRAMING},
    {&PincfgPnlNum, PINCFG},
    {&BasicTestsPnlNum, BASICTESTS},
    {&ExpertPnlNum, EXPERT},
    {&SynctimingPnlNum, SYNCTIMING},
    {&HwcfgPnlNum, HWCFG},
    {&VcoCalPnlNum, VCOCAL},
};

} // namespace

bool load_panels() {
    for (const LoadStep& step : load_order) {
        *step.handle = step.number ? LoadPanel(0, "QM_Wavelore.uir", step.number)
                                   : GetPanelMenuBar(MainPnlNum);
        // A failed step stops loading and leaves the later handles as they were.
        if (*step.handle <= 0) return false;
    }
    return true;
}

void clear_panel_handles() {
    for (const LoadStep& step : load_order)
        *step.handle = 0;
}
