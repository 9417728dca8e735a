/* VCO calibration: steps the radio's frequency word from freqstart to freqend in steps of
 * freqinc (register units) and toggles the LED at every step.
 *
 * Tuning the PLL to each step and measuring the VCO there is the job of the radio driver
 * that your application adds: this skeleton has none. */
#include "../COMMON/easyqm7310.h"
#include "../COMMON/kit.h"
#include "../COMMON/qmradio.h"

extern const uint32_t __code freqinc;
extern const uint32_t __code freqstart;
extern const uint32_t __code freqend;

#define STEP_TICKS 64 /* 0.1 s of the low-power RC oscillator */

/* The frequency word of the current step, for the debugger. */
static volatile uint32_t __xdata frequency;

void main(void) {
    kit_init();
    kit_wtimer0_setup(CLKSRC_LPOSC, 1);

    qmradio_setup_pincfg1();
    qmradio_setup_pincfg2();
    qm7310_set_registers();
    qm7310_set_registers_tx();

    for (;;)
        for (frequency = freqstart; frequency <= freqend; frequency += freqinc) {
            kit_led_toggle();
            kit_wtimer0_wait(STEP_TICKS);
        }
}
