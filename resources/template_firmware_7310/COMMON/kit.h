/* The demo kit around the controller: its LED and button, the radio's data pins and the
 * wake-up timer waits of the demo firmware. */
#ifndef KIT_H
#define KIT_H

#include "qm2196.h"

#define KIT_LED 0x01    /* PB0, lit when high */
#define KIT_BUTTON 0x02 /* PB1, low while pressed */

/* The radio's modem data clock and data pins on port R. */
#define KIT_RADIO_DCLK 0x01 /* PR0 */
#define KIT_RADIO_DATA 0x02 /* PR1 */

/* LED pin as output and dark, pull-up on the button. */
void kit_init(void);
/* on: 1 lit, 0 dark. */
void kit_led(uint8_t on);
void kit_led_toggle(void);
/* 1 while the button is held. */
uint8_t kit_button_pressed(void);

/* Wake-up timer 0 from a CLKSRC_* clock source with a prescaler code (1: undivided). */
void kit_wtimer0_setup(uint8_t clksrc, uint8_t prescaler);
/* Waits ticks periods of wake-up timer 0. */
void kit_wtimer0_wait(uint32_t ticks);

#endif /* KIT_H */
