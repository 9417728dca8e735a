/* Demo link, slave side: sets the radio up for reception in the project's mode and
 * toggles the LED once per listening period (wake-on-radio or synchronized mode) or once
 * a second (continuous reception).
 *
 * Reading frames out of the radio is the job of the radio driver that your application
 * adds: this skeleton has none. */
#include "../COMMON/easyqm7310.h"
#include "../COMMON/kit.h"
#include "../QM_Wave_Lore_output/configslave.h"

#if RADIO_MODE & QMRADIO_MODE_FLAG_WOR
#define LISTEN_PERIOD qmradio_wor_period
#elif RADIO_MODE & QMRADIO_MODE_FLAG_SYNC
#define LISTEN_PERIOD qmradio_sync_period
#else
#define LISTEN_PERIOD 640 /* 1 s of the low-power RC oscillator */
#endif

void main(void) {
    kit_init();
    kit_wtimer0_setup(WTIMER0_CLKSRC, WTIMER0_PRESCALER);

    qmradio_setup_pincfg1();
    qmradio_setup_pincfg2();
    qm7310_set_registers();
    qm7310_set_registers_rx();
#if RADIO_MODE & QMRADIO_MODE_FLAG_WOR
    qm7310_set_registers_rxwor();
#else
    qm7310_set_registers_rxcont();
#endif

    for (;;) {
        kit_led_toggle();
        kit_wtimer0_wait(LISTEN_PERIOD);
    }
}
