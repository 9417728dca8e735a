/*
 * Main panel logic: the mode and acknowledgement callbacks write one value into the state and mark
 * the project modified. mode_housekeeping_gui writes the state back into the controls, then
 * derives the dimming, labels and LPOSC warning from it. Navigation buttons only display other
 * panels, and action buttons run register calculation, saving or compile-and-download. update_irx
 * derives the RX average current from the receive mode.
 */
#include "ui/gui_mainpnl.h"

#include "engine/applied_limits.h"
#include "engine/compute_current.h"
#include "engine/compute_timing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_buildflash.h"
#include "ui/gui_newprojectpnl.h"
#include "ui/gui_xpertpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <string>
#include <utility>

namespace {

// Typed into the packet period, it switches the extended mode on instead.
constexpr double EXTENDED_MODE_ACCESS = 9813.0;

// Without LPOSC calibration for references in this band (Hz, both ends included).
constexpr double LPOSC_UNCAL_MIN_HZ = 33e6;
constexpr double LPOSC_UNCAL_MAX_HZ = 47e6;
// Text colour as 0xRRGGBB, used for the LPOSC warning.
constexpr int RED = 0xFF0000;

void set_dimmed(int control, bool dimmed) {
    SetCtrlAttribute(MainPnlNum, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

int display_on_commit(int event, int panel) {
    if (event == EVENT_COMMIT) DisplayPanel(panel);
    return 0;
}

// The state is changed but the radio boxes are not redrawn here.
int txmode_on_commit(int event, int m) {
    if (event != EVENT_COMMIT) return 0;
    state_set_txmode(m);
    modified();
    return 0;
}

int rxmode_on_commit(int event, int m) {
    if (event != EVENT_COMMIT) return 0;
    state_set_rxmode(m);
    modified();
    return 0;
}

} // namespace

const char* get_name_master() {
    return "MASTER";
}

const char* get_name_slave() {
    return "SLAVE";
}

void InitMainPnl() {
    set_xpertled(0);
    gui_set_mainpnl_ack(0);
}

void mode_housekeeping_gui() {
    gui_set_mainpnl_rxmode(state_get_rxmode());
    gui_set_mainpnl_txmode(state_get_txmode());
    gui_set_mainpnl_packetper_mainpnl(state_get_packetper());
    // The same period is passed to set_sync_packetperiod as well as shown on this panel.
    set_sync_packetperiod(state_get_packetper());
    gui_set_mainpnl_ack(state_get_ack());
    gui_set_mainpnl_ack_nr_retx(state_get_ack_nr_retx());
    // Runs after the values are set, because the greying, labels and warning read the state rather
    // than the controls.
    gui_mode_greyouts();
    set_buttonlabels_cd();
    lposccal_warning();
}

void gui_set_mainpnl_rxmode(int m) {
    // Relies on the receive modes forming the contiguous range RXMODE_CONTINUOUS..RXMODE_SYNC.
    if (m < RXMODE_CONTINUOUS || m > RXMODE_SYNC) return;
    SetCtrlVal(MainPnlNum, MAINPNL_RXCONT, m == RXMODE_CONTINUOUS ? 1 : 0);
    SetCtrlVal(MainPnlNum, MAINPNL_WOR, m == RXMODE_WOR ? 1 : 0);
    SetCtrlVal(MainPnlNum, MAINPNL_RXSYNC, m == RXMODE_SYNC ? 1 : 0);
    // Synchronized receive needs the LPXOSC-timed transmit, which the rules force.
    set_dimmed(MAINPNL_TX_PERIODIC, m == RXMODE_SYNC);
    set_dimmed(MAINPNL_TX_ONDEMAND, m == RXMODE_SYNC);
    // The wake-on-radio button is usable only in wake-on-radio mode.
    set_dimmed(MAINPNL_WORBUT, m != RXMODE_WOR);
    // Continuous receive has no average-current figure: update_irx shows 0 for it.
    set_dimmed(MAINPNL_RXIA, m == RXMODE_CONTINUOUS);
    set_dimmed(MAINPNL_SNYCTIMING, m != RXMODE_SYNC);
    // Outside wake-on-radio the note is overwritten with a single space.
    SetCtrlVal(MainPnlNum, MAINPNL_RXIAMSG, m == RXMODE_WOR ? "(idle current)" : " ");
}

void gui_set_mainpnl_txmode(int m) {
    if (m < TXMODE_PERIODIC || m > TXMODE_ONDEMAND) return;
    SetCtrlVal(MainPnlNum, MAINPNL_TX_PERIODIC, m == TXMODE_PERIODIC ? 1 : 0);
    SetCtrlVal(MainPnlNum, MAINPNL_TX_PERIODICX, m == TXMODE_PERIODIC_LPXOSC ? 1 : 0);
    SetCtrlVal(MainPnlNum, MAINPNL_TX_ONDEMAND, m == TXMODE_ONDEMAND ? 1 : 0);
    // On-demand transmit has no packet gap and no transmit average current to show.
    set_dimmed(MAINPNL_PACKETGAP, m == TXMODE_ONDEMAND);
    set_dimmed(MAINPNL_TXIA, m == TXMODE_ONDEMAND);
}

void gui_mode_greyouts() {
    // The retransmission count only matters with acknowledgement on.
    set_dimmed(MAINPNL_ACKNRRETX, !state_get_ack());
    const bool watch_crystal =
        state_get_rxmode() == RXMODE_SYNC || state_get_txmode() == TXMODE_PERIODIC_LPXOSC;
    SetCtrlAttribute(MainPnlNum, MAINPNL_MSGLPXOSC, ATTR_VISIBLE, watch_crystal ? 1 : 0);
    const pinconfig pins = get_pinconfig();
    // The VCO calibration button appears only for VCO2, and then in the extended mode or when the
    // pin configuration asks for VCO calibration.
    const bool vcocal = pins.vcomode == VCOMODE_VCO2 && (is_internalversion() || pins.vcocal == 1);
    SetCtrlAttribute(MainPnlNum, MAINPNL_VCOCAL, ATTR_VISIBLE, vcocal ? 1 : 0);
}

void set_buttonlabels_cd() {
    const std::string master = get_name_master();
    const std::string slave = get_name_slave();
    // Labels are built from the sub-project names, so the buttons always name the folders they act
    // on.
    SetCtrlAttribute(MainPnlNum, MAINPNL_CDMASTER, ATTR_LABEL_TEXT, "Compile & Download " + master);
    SetCtrlAttribute(MainPnlNum, MAINPNL_CDSLAVE, ATTR_LABEL_TEXT, "Compile & Download " + slave);
    SetCtrlAttribute(MainPnlNum, MAINPNL_EDITMASTER, ATTR_LABEL_TEXT, "Edit " + master);
    SetCtrlAttribute(MainPnlNum, MAINPNL_EDITSLAVE, ATTR_LABEL_TEXT, "Edit " + slave);
}

void lposccal_warning() {
    const double fxtal = get_xtal_frequency();
    // Example: a 40e6 Hz reference in wake-on-radio shows the warning; 48e6 Hz, or any reference
    // in continuous receive, hides it.
    const int show = state_get_rxmode() == RXMODE_WOR && fxtal >= LPOSC_UNCAL_MIN_HZ &&
                     fxtal <= LPOSC_UNCAL_MAX_HZ;
    for (const auto& [panel, control] :
         {std::pair{MainPnlNum, MAINPNL_LPOSCUNCAL}, std::pair{PhyPnlNum, PHY_LPOSCUNCAL}}) {
        // The colour is set on every call along with the visibility, on both panels.
        SetCtrlAttribute(panel, control, ATTR_TEXT_COLOR, RED);
        SetCtrlAttribute(panel, control, ATTR_VISIBLE, show);
    }
}

void update_irx() {
    switch (state_get_rxmode()) {
    case RXMODE_CONTINUOUS:
        set_RX_IA_mainpnl(0.0);
        break;
    case RXMODE_WOR:
        set_RX_IA_mainpnl(get_RX_IA_rxstartuppnl());
        break;
    case RXMODE_SYNC: {
        // The synchronized receive current is the base, to which the acknowledgement share is
        // added.
        double ua = compute_syncrx_current();
        const double period_s = state_get_packetper();
        // The acknowledge packets' share of the transmit current; no share without a period.
        if (gui_get_mainpnl_ack() && period_s > 0.0)
            ua += compute_itx() * 1000.0 * compute_total_packetlen_ms(1) / (period_s * 1000.0);
        set_RX_IA_mainpnl(ua);
        break;
    }
    // Any other mode leaves the displayed current unchanged.
    default:
        break;
    }
}

int packetgap_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The magic period is not stored: the control gets the old period back first, so the next line
    // writes the unchanged value into the state.
    if (gui_get_mainpnl_packetper() == EXTENDED_MODE_ACCESS) {
        gui_set_mainpnl_packetper_mainpnl(state_get_packetper());
        set_internalversion();
    }
    state_set_packetper(gui_get_mainpnl_packetper());
    // Receive margins depend on the period, so they are recomputed after each change.
    update_sync_rxmargins();
    modified();
    return 0;
}

// Each mode button passes its fixed mode to the shared commit helper.
int tx_periodic_CB(int, int, int event, void*, int, int) {
    return txmode_on_commit(event, TXMODE_PERIODIC);
}

int tx_periodic_lpxosc_CB(int, int, int event, void*, int, int) {
    return txmode_on_commit(event, TXMODE_PERIODIC_LPXOSC);
}

int tx_ondemand_CB(int, int, int event, void*, int, int) {
    return txmode_on_commit(event, TXMODE_ONDEMAND);
}

int rx_cont_CB(int, int, int event, void*, int, int) {
    return rxmode_on_commit(event, RXMODE_CONTINUOUS);
}

int wor_CB(int, int, int event, void*, int, int) {
    return rxmode_on_commit(event, RXMODE_WOR);
}

int rxsync_CB(int, int, int event, void*, int, int) {
    return rxmode_on_commit(event, RXMODE_SYNC);
}

int ack_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Dimming the retransmission count is left to the next refresh through gui_mode_greyouts.
    state_set_ack(gui_get_mainpnl_ack());
    modified();
    return 0;
}

int acknrretx_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    state_set_ack_nr_retx(gui_get_mainpnl_ack_nr_retx());
    modified();
    return 0;
}

// Navigation buttons only display the panel; its contents are not refreshed here.
int hwcfg_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, HwcfgPnlNum);
}

int pincfg_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, PincfgPnlNum);
}

int phy_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, PhyPnlNum);
}

int vcocalib_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, VcoCalPnlNum);
}

int framing_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, FramingPnlNum);
}

int expert_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, ExpertPnlNum);
}

int basictest_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, BasicTestsPnlNum);
}

int synctiming_CB(int, int, int event, void*, int, int) {
    return display_on_commit(event, SynctimingPnlNum);
}

int calcregs_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) calcregs();
    return 0;
}

int saveout_CB(int, int, int event, void*, int, int) {
    // A failed save has named its files and keeps the run state, so Save stays offered.
    if (event == EVENT_COMMIT) static_cast<void>(saveout(1));
    return 0;
}

int cdmaster_CB(int, int, int event, void*, int, int) {
    // The name picks the sub-project that is built and flashed.
    if (event == EVENT_COMMIT) compile_and_download(get_name_master());
    return 0;
}

int cdslave_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) compile_and_download(get_name_slave());
    return 0;
}

int expertled_CB(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The click has already toggled the LED: lit now means it was dark before.
    int lit = 0;
    GetCtrlVal(panel, control, &lit);
    if (lit)
        set_xpertled(0);
    else
        forget_expert_settings();
    return 0;
}

void register_gui_mainpnl_callbacks() {
    // Each name must match the callback name the panel resource refers to; the table keeps every
    // name beside its function.
    const std::pair<const char*, CtrlCallbackPtr> callbacks[] = {
        {"packetgap_CB", packetgap_CB},
        {"tx_periodic_CB", tx_periodic_CB},
        {"tx_periodic_lpxosc_CB", tx_periodic_lpxosc_CB},
        {"tx_ondemand_CB", tx_ondemand_CB},
        {"rx_cont_CB", rx_cont_CB},
        {"wor_CB", wor_CB},
        {"rxsync_CB", rxsync_CB},
        {"ack_CB", ack_CB},
        {"acknrretx_CB", acknrretx_CB},
        {"hwcfg_CB", hwcfg_CB},
        {"pincfg_CB", pincfg_CB},
        {"phy_CB", phy_CB},
        {"vcocalib_CB", vcocalib_CB},
        {"framing_CB", framing_CB},
        {"expert_CB", expert_CB},
        {"basictest_CB", basictest_CB},
        {"synctiming_CB", synctiming_CB},
        {"calcregs_CB", calcregs_CB},
        {"saveout_CB", saveout_CB},
        {"cdmaster_CB", cdmaster_CB},
        {"cdslave_CB", cdslave_CB},
        {"expertled_CB", expertled_CB},
    };
    for (const auto& [name, fn] : callbacks)
        RegisterCallback(name, fn);
}
