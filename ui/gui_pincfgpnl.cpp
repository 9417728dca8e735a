/*
 * Fills the pin configuration panel with its set-up codes and keeps its controls in step with the
 * board kit and the chosen pin functions. pincfg_housekeeping_gui reads the current codes and
 * hwcfg_is_g508, forces DCLK and DATA to code 1 on the mini kit, and then shows or dims rings,
 * boxes, pin-number texts, board pictures, the DAC controls and the warnings. Each commit callback
 * updates the settings that depend on the changed control and then marks the project modified,
 * through modified() or set_wlstate. register_gui_pincfgpnl_callbacks binds each callback to the
 * name the panel resource uses for it.
 */
#include "ui/gui_pincfgpnl.h"

#include "engine/compute_current.h"
#include "engine/compute_defaults.h"
#include "engine/compute_vco.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state_rules.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_mainpnl.h"
#include "ui/gui_phypnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

namespace {

constexpr double FREQ_VCO2 = 169.4e6;    // Hz, carrier for the external-inductor VCO
constexpr double FREQ_DEFAULT = 868.3e6; // Hz, carrier for the other VCO modes
constexpr int FUNC_DAC = 5;              // pin function "Output DAC" of ANTSEL and PWRAMP
constexpr int FUNC_MCU_PIN = 2;          // mini kit: highest code that leaves the pin to the MCU

// One pin-number label: its text control, the text for the plain board and the text for the mini
// kit, where a single space blanks the label.
struct PinText {
    int control;
    const char* plain;
    const char* g508;
};

// pincfg_housekeeping_gui walks every row, so a new label needs only a row here.
const PinText pin_texts[] = {
    {PINCFG_TXTIRQ, "Pin 19", "not available"},
    {PINCFG_TXTSYSCLK, "Pin 13", "Pin 12"},
    {PINCFG_TXTDCLK, "Pin 12", " "},
    {PINCFG_TXTDATA, "Pin 11", " "},
    {PINCFG_TXTVCO, "Pin 9, 10", "Pin 10, 11"},
    {PINCFG_TXTLF, "Pin 8", "Pin 9"},
    {PINCFG_TXTREFOSC, "Pin 27, 28", "Pin 39, 40"},
    {PINCFG_TXTVCOCAL, "Pin 25, 26, 8", "Pin 37, 38, 9"},
};

// The mini kit drives DCLK and DATA itself.
const int g508_fixed_controls[] = {PINCFG_PFDCLK, PINCFG_PU_PFDCLK, PINCFG_PI_PFDCLK,
                                   PINCFG_PFDATA, PINCFG_PU_PFDATA, PINCFG_PI_PFDATA};

// These are shown together only while ANTSEL or PWRAMP holds the DAC function.
const int dac_controls[] = {PINCFG_DACTITLE, PINCFG_DACINPUT, PINCFG_DACVALUE, PINCFG_DACCLK2,
                            PINCFG_DACPWM};

void set_visible(int control, int v) {
    SetCtrlAttribute(PincfgPnlNum, control, ATTR_VISIBLE, v);
}

void set_dimmed(int control, int v) {
    SetCtrlAttribute(PincfgPnlNum, control, ATTR_DIMMED, v);
}

// ANTSEL or PWRAMP: the kit's own ring, and its boxes, which the mini kit restricts.
void kit_pin_housekeeping(int g, int function, int plain_ring, int g508_ring, int pullup,
                          int invert) {
    set_visible(g508_ring, g);
    set_visible(plain_ring, !g);
    // On the mini kit the invert box stays usable only for codes above FUNC_MCU_PIN: code 2 dims
    // it and code 3 leaves it usable. On the plain board it is never dimmed.
    set_dimmed(invert, g && function <= FUNC_MCU_PIN);
    // On the mini kit the pull-up box is always dimmed, whatever the function.
    set_dimmed(pullup, g);
}

} // namespace

void InitPincfgPnl() {
    set_refosc(1);
    set_vcocal(0);
    set_pa(1);
    set_lf(0);
    set_vcomode(VCOMODE_VCO1);
    set_dacinput(0);
    set_dacvalue(0);
    set_dacclk2(0);
    set_dacpwm(0);
    set_antsel(1);
    set_pwramp(1);
    set_irq(3);
    set_sysclk(1);
    set_dclk(1);
    set_data(1);
}

void pincfg_housekeeping_gui() {
    // The DAC test keeps the low 3 bits of ANTSEL and the low 4 of PWRAMP. For example, ANTSEL 13
    // (binary 1101) gives 5 and counts as DAC.
    const int dac = (get_antsel() & 7) == FUNC_DAC || (get_pwramp() & 15) == FUNC_DAC;
    const int g = hwcfg_is_g508();
    // DCLK and DATA are forced before the DATA check below runs, so on the mini kit the TX warning
    // follows the forced code 1 and stays hidden.
    if (g) {
        set_dclk(1);
        set_data(1);
    }
    kit_pin_housekeeping(g, get_antsel() & 7, PINCFG_PFANTSEL, PINCFG_PFANTSELG508,
                         PINCFG_PU_PFANTSEL, PINCFG_PI_PFANTSEL);
    kit_pin_housekeeping(g, get_pwramp() & 7, PINCFG_PFPWRAMP, PINCFG_PFPWRAMPG508,
                         PINCFG_PU_PFPWRAMP, PINCFG_PI_PFPWRAMP);
    for (const PinText& t : pin_texts)
        SetCtrlVal(PincfgPnlNum, t.control, g ? t.g508 : t.plain);
    for (int c : g508_fixed_controls)
        set_dimmed(c, g);
    set_visible(PINCFG_QM7310PIC, !g);
    set_visible(PINCFG_QMG508PIC, g);
    for (int c : dac_controls)
        set_visible(c, dac);
    const int data_function = get_data() & 15;
    // The warning shows only for DATA codes 4 and 5, taken from its low 4 bits.
    set_visible(PINCFG_PFDATATXBROKENMSG, data_function == 4 || data_function == 5);
    set_visible(PINCFG_MSGVCOCAL1, get_vcocal() != 0);
    set_visible(PINCFG_MSGVCOCAL2, get_vcocal() != 0);
}

// Every step reads the same new reference code r, so one commit updates the capacitance controls,
// their default, the pF value, the outer AFC default and the ppm label. Events other than commit
// are ignored.
int refosc_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int r = get_refosc();
    xtalcap_hide_show(r);
    set_default_xtalcap(r);
    compute_xtalcap_pf();
    set_default_maxafc_outer();
    set_ppm_name(r);
    modified();
    return 0;
}

int vcocal_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) modified();
    return 0;
}

// A new VCO moves the carrier into its band; the synthesizer defaults and currents follow.
int vco_config_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // VCOMODE_VCO2 gets 169.4 MHz, and every other mode, VCO1 included, gets 868.3 MHz. The RF
    // divider code returns to 0 before the VCO current, filter and charge-pump defaults and the
    // currents are redone.
    set_freq(get_vcomode() == VCOMODE_VCO2 ? FREQ_VCO2 : FREQ_DEFAULT);
    set_rfdiv(0);
    set_vcoi_estimate();
    set_default_filt();
    set_default_cpi();
    update_irx();
    update_itx();
    update_freqmaxchn();
    modified();
    return 0;
}

int lf_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    set_default_filt();
    // The project is marked through set_wlstate directly, not through modified().
    set_wlstate(WlState::Modified);
    return 0;
}

int cpincfg_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) modified();
    return 0;
}

// The internal loop filter has no code 0.
int flt_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // With loop-filter code 0, RX and TX filter codes of 0 are raised to 1 and other codes are
    // kept. With any other loop-filter code, 0 stays 0.
    if (get_lf() == 0) {
        if (get_filt_rx() == 0) set_filt_rx(1);
        if (get_filt_tx() == 0) set_filt_tx(1);
    }
    set_wlstate(WlState::Modified);
    return 0;
}

void register_gui_pincfgpnl_callbacks() {
    RegisterCallback("refosc_CB", refosc_CB);
    RegisterCallback("vcocal_CB", vcocal_CB);
    RegisterCallback("vco_config_CB", vco_config_CB);
    RegisterCallback("lf_CB", lf_CB);
    RegisterCallback("cpincfg_CB", cpincfg_CB);
    RegisterCallback("flt_CB", flt_CB);
}
