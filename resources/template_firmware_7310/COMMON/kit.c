/*
 * Drives the kit LED and button on port B and waits by polling the count of wake-up timer 0; call
 * kit_init before the LED and button routines.
 */
#include "kit.h"

void kit_init(void) {
    /* The latch is set first, so the LED pin becomes an output already dark, and the 1 on the
       button's input pin switches its pull-up on. */
    PORTB = (PORTB & ~KIT_LED) | KIT_BUTTON;
    DIRB = (DIRB | KIT_LED) & ~KIT_BUTTON;
}

void kit_led(uint8_t on) {
    if (on)
        PORTB |= KIT_LED;
    else
        PORTB &= ~KIT_LED;
}

void kit_led_toggle(void) {
    PORTB ^= KIT_LED;
}

uint8_t kit_button_pressed(void) {
    return !(PINB & KIT_BUTTON);
}

void kit_wtimer0_setup(uint8_t clksrc, uint8_t prescaler) {
    WTCFG0 = (uint8_t)((clksrc & 0x07) | ((prescaler & 0x07) << 3));
}

static uint16_t wtimer0_count(void) {
    uint8_t low = WTCNT0L; /* latches the high byte */
    return ((uint16_t)WTCNT0H << 8) | low;
}

void kit_wtimer0_wait(uint32_t ticks) {
    uint16_t last = wtimer0_count();
    while (ticks) {
        uint16_t now = wtimer0_count();
        /* The unsigned difference stays right across the counter's wrap-around. */
        uint16_t elapsed = now - last;
        last = now;
        ticks = elapsed >= ticks ? 0 : ticks - elapsed;
    }
}
