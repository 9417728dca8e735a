#include "engine/settings_pincfg.h"

#include "engine/panel_hooks.h"
#include "engine/settings_mainpnl.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

namespace {

constexpr int PULLUP = 0x80;
constexpr int INVERT = 0x40;
constexpr int DACCLK2 = 0x40;
constexpr int DACPWM = 0x80;
constexpr int DACINPUT_MASK = 15;
// Function code of a mini-kit pin that is left to the microcontroller.
constexpr int MCU_PIN = 2;

int pincfg_val(int control) {
    int v = 0;
    GetCtrlVal(PincfgPnlNum, control, &v);
    return v;
}

// A ring refuses a code it does not list and keeps its selection.
void set_pincfg_val(int control, int v) {
    SetCtrlVal(PincfgPnlNum, control, v);
}

int box(int control) {
    return pincfg_val(control) != 0;
}

void set_box(int control, int v) {
    set_pincfg_val(control, v != 0);
}

// The controls of one digital pin; invert 0 for a pin without an invert box.
struct Pin {
    int ring;
    int pullup;
    int invert;
};

constexpr Pin antsel_plain{PINCFG_PFANTSEL, PINCFG_PU_PFANTSEL, PINCFG_PI_PFANTSEL};
constexpr Pin antsel_g508{PINCFG_PFANTSELG508, PINCFG_PU_PFANTSEL, PINCFG_PI_PFANTSEL};
constexpr Pin pwramp_plain{PINCFG_PFPWRAMP, PINCFG_PU_PFPWRAMP, PINCFG_PI_PFPWRAMP};
constexpr Pin pwramp_g508{PINCFG_PFPWRAMPG508, PINCFG_PU_PFPWRAMP, PINCFG_PI_PFPWRAMP};
constexpr Pin irq{PINCFG_PFIRQ, PINCFG_PU_PFIRQ, PINCFG_PI_PFIRQ};
constexpr Pin sysclk{PINCFG_PFSYSCLK, PINCFG_PU_PFSYSCLK, 0};
constexpr Pin dclk{PINCFG_PFDCLK, PINCFG_PU_PFDCLK, PINCFG_PI_PFDCLK};
constexpr Pin data{PINCFG_PFDATA, PINCFG_PU_PFDATA, PINCFG_PI_PFDATA};

int get_pin(const Pin& p) {
    int v = pincfg_val(p.ring) | box(p.pullup) << 7;
    if (p.invert) v |= box(p.invert) << 6;
    return v;
}

// The ring takes v & code_mask; the boxes bits 7 and 6.
void set_pin(const Pin& p, int v, int code_mask) {
    set_pincfg_val(p.ring, v & code_mask);
    set_box(p.pullup, v & PULLUP);
    if (p.invert) set_box(p.invert, v & INVERT);
}

// ANTSEL and PWRAMP: on the mini kit the microcontroller owns a pin of code 2, which then
// reads as pulled up and not inverted; its other codes have no pull-up.
int get_kit_pin(const Pin& plain, const Pin& g508) {
    if (!hwcfg_is_g508())
        return (pincfg_val(plain.ring) & 7) | box(plain.invert) << 6 | box(plain.pullup) << 7;
    const int function = pincfg_val(g508.ring) & 7;
    if (function == MCU_PIN) return function | PULLUP;
    return function | box(g508.invert) << 6;
}

const Pin& kit_pin(const Pin& plain, const Pin& g508) {
    return hwcfg_is_g508() ? g508 : plain;
}

} // namespace

int get_refosc() {
    return pincfg_val(PINCFG_REFOSC);
}

void set_refosc(int v) {
    set_pincfg_val(PINCFG_REFOSC, v);
}

int get_vcocal() {
    return pincfg_val(PINCFG_VCOCAL);
}

void set_vcocal(int v) {
    set_pincfg_val(PINCFG_VCOCAL, v);
}

int get_pa() {
    return pincfg_val(PINCFG_PA);
}

void set_pa(int v) {
    set_pincfg_val(PINCFG_PA, v);
}

int get_lf() {
    return pincfg_val(PINCFG_LF);
}

void set_lf(int v) {
    set_pincfg_val(PINCFG_LF, v);
}

int get_vcomode() {
    return pincfg_val(PINCFG_VCO);
}

void set_vcomode(int v) {
    set_pincfg_val(PINCFG_VCO, v);
}

int get_antsel() {
    return get_kit_pin(antsel_plain, antsel_g508);
}

void set_antsel(int v) {
    set_pin(kit_pin(antsel_plain, antsel_g508), v, 7);
}

int get_pwramp() {
    return get_kit_pin(pwramp_plain, pwramp_g508);
}

void set_pwramp(int v) {
    set_pin(kit_pin(pwramp_plain, pwramp_g508), v, 15);
}

void set_irq(int v) {
    set_pin(irq, v, 7);
}

void set_sysclk(int v) {
    set_pin(sysclk, v, 31);
}

void set_dclk(int v) {
    set_pin(dclk, v, 7);
}

int get_data() {
    return get_pin(data);
}

void set_data(int v) {
    set_pin(data, v, 15);
}

int get_dacvalue() {
    return pincfg_val(PINCFG_DACVALUE);
}

void set_dacvalue(int v) {
    set_pincfg_val(PINCFG_DACVALUE, v);
}

void set_dacinput(int v) {
    set_pincfg_val(PINCFG_DACINPUT, v & DACINPUT_MASK);
}

int get_dacclk2() {
    return box(PINCFG_DACCLK2);
}

void set_dacclk2(int v) {
    set_box(PINCFG_DACCLK2, v);
}

int get_dacpwm() {
    return box(PINCFG_DACPWM);
}

void set_dacpwm(int v) {
    set_box(PINCFG_DACPWM, v);
}

int get_dacconfig() {
    return (pincfg_val(PINCFG_DACINPUT) & DACINPUT_MASK) | get_dacclk2() << 6 | get_dacpwm() << 7;
}

void set_dacconfig(int v) {
    set_dacinput(v);
    set_dacclk2(v & DACCLK2);
    set_dacpwm(v & DACPWM);
}

pinconfig get_pinconfig() {
    pinconfig c{};
    c.refosc = get_refosc();
    c.vcocal = get_vcocal();
    c.pa = get_pa();
    c.lf = get_lf();
    c.vcomode = get_vcomode();
    c.pinfuncantsel = get_antsel();
    c.pinfuncpwramp = get_pwramp();
    c.pinfuncirq = get_pin(irq);
    c.pinfuncsysclk = get_pin(sysclk);
    c.pinfuncdclk = get_pin(dclk);
    c.pinfuncdata = get_pin(data);
    c.dacconfig = get_dacconfig();
    c.dacvalue = get_dacvalue();
    return c;
}

void set_pinconfig(int refosc, int vcocal, int pa, int lf, int vcomode, int antsel, int pwramp,
                   int irq_byte, int sysclk_byte, int dclk_byte, int data_byte, int dacconfig,
                   int dacvalue) {
    set_refosc(refosc);
    set_vcocal(vcocal);
    set_pa(pa);
    set_lf(lf);
    // The physical-layer panel's precision label and crystal-capacitance controls follow the
    // reference type.
    call_hook(panel_hooks.set_ppm_name, refosc);
    call_hook(panel_hooks.xtalcap_hide_show, refosc);
    set_vcomode(vcomode);
    set_antsel(antsel);
    set_pwramp(pwramp);
    // The whole bytes go to the rings apart from their pull-up and invert bits (SYSCLK has no
    // invert), so a stray bit elsewhere makes the ring refuse the code.
    set_pin(irq, irq_byte, ~(PULLUP | INVERT));
    set_pin(sysclk, sysclk_byte, ~PULLUP);
    set_pin(dclk, dclk_byte, ~(PULLUP | INVERT));
    set_pin(data, data_byte, ~(PULLUP | INVERT));
    set_dacconfig(dacconfig);
    set_dacvalue(dacvalue);
}
