#include "ui/control.h"

#include "engine/applied_limits.h"
#include "engine/compute_current.h"
#include "engine/set_registers.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/QM_Wavelore.h"
#include "ui/gui_framingpnl.h"
#include "ui/gui_mainpnl.h"
#include "ui/gui_newprojectpnl.h"
#include "ui/gui_phypnl.h"
#include "ui/gui_pincfgpnl.h"
#include "ui/gui_synctimingpnl.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

WlState wlstate = WlState::Modified;
int gui_disabled;
int internalversion;

namespace {

constexpr int kOn = 0;    // ATTR_DIMMED value: enabled
constexpr int kDim = 1;   // dimmed
constexpr int kSkip = -1; // not touched in that state

struct StateRow {
    const int* panel; // handle global, read when the state is entered
    int control;
    PerWlState<int> dimmed;
};

// The controls whose dimming follows the run state alone.
const StateRow state_table[] = {
    {&MainPnlNum, MAINPNL_CALCREGS, {kOn, kDim, kDim, kDim}},
    {&ExpertPnlNum, EXPERT_XPERTTABLE, {kDim, kOn, kOn, kSkip}},
    {&MainPnlNum, MAINPNL_EXPERT_2, {kDim, kOn, kOn, kDim}},
    {&MainPnlNum, MAINPNL_SAVEOUT, {kDim, kOn, kDim, kDim}},
    {&MainPnlNum, MAINPNL_VCOCAL, {kDim, kDim, kOn, kDim}},
    {&MainPnlNum, MAINPNL_BASICTEST, {kDim, kDim, kOn, kDim}},
    {&MainPnlNum, MAINPNL_CDMASTER, {kDim, kDim, kOn, kDim}},
    {&MainPnlNum, MAINPNL_CDSLAVE, {kDim, kDim, kOn, kDim}},
    {&MainPnlNum, MAINPNL_EDITMASTER, {kDim, kDim, kOn, kDim}},
    {&MainPnlNum, MAINPNL_EDITSLAVE, {kDim, kDim, kOn, kDim}},
    {&BasicTestsPnlNum, BASICTESTS_SETCW, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETPAT, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRND, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRX1010, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETTX1010, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRXPN9, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETTXPN9, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRXPN15, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETTXPN15, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRXPN17, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETTXPN17, {kDim, kDim, kOn, kSkip}},
    {&BasicTestsPnlNum, BASICTESTS_SETRX1010_2, {kDim, kDim, kOn, kSkip}},
};

// Main-panel controls that need an open project: dimmed by WlState::NoProject.
const int no_project_dimmed[] = {
    MAINPNL_PINCFG,      MAINPNL_HWCFG,      MAINPNL_PHY,          MAINPNL_FRAMING,
    MAINPNL_EXPERTLED,   MAINPNL_SNYCTIMING, MAINPNL_TX_PERIODICX, MAINPNL_TX_ONDEMAND,
    MAINPNL_TX_PERIODIC, MAINPNL_PACKETGAP,  MAINPNL_RXSYNC,       MAINPNL_WOR,
    MAINPNL_RXCONT,      MAINPNL_WORBUT,     MAINPNL_ACK,
};

// Enabled again when a project opens; the WOR and sync-timing buttons follow the mode.
const int project_enabled[] = {
    MAINPNL_HWCFG,     MAINPNL_PINCFG,       MAINPNL_PHY,         MAINPNL_FRAMING,
    MAINPNL_EXPERTLED, MAINPNL_TX_PERIODICX, MAINPNL_TX_ONDEMAND, MAINPNL_TX_PERIODIC,
    MAINPNL_PACKETGAP, MAINPNL_RXSYNC,       MAINPNL_WOR,         MAINPNL_RXCONT,
    MAINPNL_ACK,
};

// Hidden by WlState::NoProject; the VCO calibration and new-project panels stay as they are.
const int* const no_project_hidden[] = {
    &RxstartPnlNum, &WORPnlNum,        &PhyPnlNum,    &FramingPnlNum,    &PincfgPnlNum,
    &HwcfgPnlNum,   &BasicTestsPnlNum, &ExpertPnlNum, &SynctimingPnlNum,
};

void set_project_menu(int close_dimmed) {
    SetMenuBarAttribute(MenuBarNum, MENUBAR_PROJECT_CLOSE, ATTR_DIMMED, close_dimmed);
    SetMenuBarAttribute(MenuBarNum, MENUBAR_PROJECT_NEW, ATTR_DIMMED, !close_dimmed);
    SetMenuBarAttribute(MenuBarNum, MENUBAR_PROJECT_OPEN, ATTR_DIMMED, !close_dimmed);
}

void enter_no_project_state() {
    for (int c : no_project_dimmed)
        SetCtrlAttribute(MainPnlNum, c, ATTR_DIMMED, 1);
    set_TX_I_mainpnl(0.0);
    set_TX_IA_mainpnl(0.0);
    set_RX_IA_mainpnl(0.0);
    set_RX_I_mainpnl(0.0);
    SetCtrlVal(MainPnlNum, MAINPNL_RXIAMSG, " ");
    for (const int* p : no_project_hidden)
        HidePanel(*p);
    set_project_menu(1);
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, PanelTitle);
    gui_disabled = 1;
}

} // namespace

// The calibration run works on the open project: it ends with the tool, as with a Close, and
// takes its temporary files along.
void quit_tool() {
    InitVcoCalPnl();
    QuitUserInterface(0);
}

void set_wlstate(WlState s) {
    if (s < WlState::Modified || s > WlState::NoProject) return;
    if (s != WlState::NoProject) re_enable_gui();
    for (const StateRow& row : state_table)
        if (row.dimmed[s] != kSkip)
            SetCtrlAttribute(*row.panel, row.control, ATTR_DIMMED, row.dimmed[s]);
    if (s == WlState::NoProject) enter_no_project_state();
    wlstate = s;
}

void re_enable_gui() {
    if (gui_disabled != 1) return;
    gui_disabled = 0;
    for (int c : project_enabled)
        SetCtrlAttribute(MainPnlNum, c, ATTR_DIMMED, 0);
    set_project_menu(0);
}

void set_internalversion() {
    if (internalversion == 1) return;
    for (int c : {FRAMING_ACC_CRCF, FRAMING_ACC_ADDRF, FRAMING_ACC_SZF})
        SetCtrlAttribute(FramingPnlNum, c, ATTR_VISIBLE, 1);
    SetCtrlAttribute(PhyPnlNum, PHY_FIF, ATTR_VISIBLE, 1);
    SetCtrlAttribute(PhyPnlNum, PHY_FIF, ATTR_CTRL_MODE, VAL_HOT);
    for (int c : {PHY_MANUALFIF, PHY_MANUALVCOI, PHY_VCOI, PHY_CPITX, PHY_CPIRX, PHY_FLTTX,
                  PHY_FLTRX, PHY_ADCCLKDIV, PHY_ACQCHNSTATE})
        SetCtrlAttribute(PhyPnlNum, c, ATTR_VISIBLE, 1);
    SetCtrlAttribute(FramingPnlNum, FRAMING_MINPALEN, ATTR_VISIBLE, 1);
    add_modulations();
    add_crcmodes();
    remove_limits();
    internalversion = 1;
    housekeeping_gui();
}

int is_internalversion() {
    return internalversion;
}

namespace {

// The panels whose controls hold a project's settings or show them.
const int* const project_panels[] = {&MainPnlNum,       &RxstartPnlNum, &WORPnlNum,
                                     &PhyPnlNum,        &FramingPnlNum, &PincfgPnlNum,
                                     &SynctimingPnlNum, &HwcfgPnlNum};

} // namespace

// A project starts from what the program starts with, whatever project was open before: the
// settings record, the stored calibration and the project panels' values as the program loads
// them, then each panel's set-up. A key that a state file leaves out keeps this value, so the
// same file opens the same way after any project. The extended mode stays as it is.
// The register table comes before the set-ups: they estimate from it (the VCO current from the
// reference current).
void init_clean() {
    state_reset();
    set_vcocalib(VCOCALIB_NONE);
    for (const int* panel : project_panels)
        DefaultPanel(*panel);
    InitRegisters(0);
    InitMainPnl();
    InitNewProjectPnl();
    InitPincfgPnl();
    InitPhyPnl();
    InitSynctimingPnl();
    InitVcoCalPnl();
    update_itx();
}

void say_applied_limits() {
    const AppliedLimits limits = take_applied_limits();
    if (limits.empty()) return;
    MessagePopup("Warning", limits.text());
    // The saved output holds the settings as they were before; what is only told changed
    // nothing. An edit has left the project Modified, which stays so.
    if (wlstate == WlState::Saved && limits.held()) set_wlstate(WlState::Calculated);
}

int Quit(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (wlstate == WlState::Saved || wlstate == WlState::NoProject) {
        quit_tool();
        return 0;
    }
    const int answer = GenericMessagePopup(
        "Modified Parameters", "Some parameters have been modified. Save now?", "Cancel",
        "Exit without saving", "Save & exit", nullptr, VAL_GENERIC_POPUP_NO_CTRL,
        VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1);
    if (answer == 2) {
        quit_tool();
    } else if (answer == 3) {
        if (wlstate == WlState::Modified) calcregs();
        // A failed save has told the user; the tool stays open so nothing is lost.
        if (saveout(1) == 0) quit_tool();
    }
    return 0;
}

int QuitPnl(int panel, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) HidePanel(panel);
    return 0;
}

void register_control_callbacks() {
    RegisterCallback("Quit", Quit);
    RegisterCallback("QuitPnl", QuitPnl);
}
