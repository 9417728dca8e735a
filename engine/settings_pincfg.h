#pragma once
// Pin configuration: how the radio chip is wired on the kit and what its digital pins do.
// The controls of the pin-configuration panel are the only store; nothing is cached.
//
// Pin-function byte: bit 7 pull-up, bit 6 invert (never on SYSCLK), bit 5 zero, the function
// code in bits 2-0 (ANTSEL, IRQ, DCLK), 3-0 (PWRAMP, DATA) or 4-0 (SYSCLK).
// DAC configuration byte: bits 3-0 the DAC input, bit 6 DACCLK2, bit 7 DACPWM.

// VCO modes (pinconfig.vcomode).
inline constexpr int VCOMODE_VCO1 = 0;   // internal inductor
inline constexpr int VCOMODE_VCO2 = 1;   // external inductor
inline constexpr int VCOMODE_EXTVCO = 2; // external VCO

// The whole configuration, in the order of the state file's section.
struct pinconfig {
    int refosc;  // 0 crystal, 1 TCXO
    int vcocal;  // 0 unused, 1 VCO-calibration hardware fitted
    int pa;      // 0 off, 1 differential, 2 single ended, 3 both
    int lf;      // 0 internal, 1 external loop filter
    int vcomode; // VCOMODE_*
    int pinfuncantsel;
    int pinfuncpwramp;
    int pinfuncirq;
    int pinfuncsysclk;
    int pinfuncdclk;
    int pinfuncdata;
    int dacconfig;
    int dacvalue; // the register computation uses the low 16 bits
};

// Ring setters write the code as given; a code the ring does not list leaves it unchanged.
int get_refosc();
void set_refosc(int v);
int get_vcocal();
void set_vcocal(int v);
int get_pa();
void set_pa(int v);
int get_lf();
void set_lf(int v);
int get_vcomode();
void set_vcomode(int v);

// ANTSEL and PWRAMP use the mini kit's own ring when hwcfg_is_g508(); there a pin left to the
// microcontroller (code 2) reads as pulled up, not inverted, and the pull-up box is ignored.
int get_antsel();
void set_antsel(int v);
int get_pwramp();
void set_pwramp(int v);
void set_irq(int v);
void set_sysclk(int v);
void set_dclk(int v);
int get_data();
void set_data(int v);

int get_dacvalue();
void set_dacvalue(int v);
void set_dacinput(int v);
int get_dacclk2(); // 0 or 1
void set_dacclk2(int v);
int get_dacpwm(); // 0 or 1
void set_dacpwm(int v);
int get_dacconfig();
void set_dacconfig(int v);

pinconfig get_pinconfig();
// Writes every control; the precision label and crystal-capacitance controls of the
// physical-layer panel follow refosc. Runs no rules and refreshes no panel.
void set_pinconfig(int refosc, int vcocal, int pa, int lf, int vcomode, int antsel, int pwramp,
                   int irq, int sysclk, int dclk, int data, int dacconfig, int dacvalue);
