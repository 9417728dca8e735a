/* Special function registers of the QM2196 microcontroller that the firmware uses. */
#ifndef QM2196_H
#define QM2196_H

#include "libqmtypes.h"

#if defined SDCC
#define QM2196_SFR(name, addr) __sfr __at(addr) name
#elif defined __ICC8051__
#define QM2196_SFR(name, addr) __sfr __no_init volatile uint8_t name @addr
#else
/* Host builds (tests): plain memory, one copy shared by every unit. */
#define QM2196_SFR(name, addr) volatile uint8_t name __attribute__((weak))
#endif

/* Ports A, B, C and R (the radio's pins): output latch, direction (1: output), input.
 * On an input pin a 1 in the output latch switches the pull-up on. */
QM2196_SFR(PORTA, 0x80);
QM2196_SFR(PORTB, 0x88);
QM2196_SFR(PORTC, 0x90);
QM2196_SFR(PORTR, 0x8C);
QM2196_SFR(DIRA, 0x89);
QM2196_SFR(DIRB, 0x8A);
QM2196_SFR(DIRC, 0x8B);
QM2196_SFR(DIRR, 0x8E);
QM2196_SFR(PINA, 0xC8);
QM2196_SFR(PINB, 0xE8);
QM2196_SFR(PINC, 0xF8);
QM2196_SFR(PINR, 0x8D);

/* Alternate functions of port B: bit 6 passes the radio's PWRAMP pin through to PB2,
 * bit 7 its ANTSEL pin to PB3. */
QM2196_SFR(PALTRADIO, 0xC7);

/* Wake-up timer 0. WTCFG0: bits 2:0 clock source (CLKSRC_* of qmradio.h), bits 5:3
 * prescaler (1: clock undivided). WTCNT0L/WTCNT0H: the free-running 16-bit count; reading
 * WTCNT0L latches WTCNT0H. */
QM2196_SFR(WTCFG0, 0xF1);
QM2196_SFR(WTCNT0L, 0xF2);
QM2196_SFR(WTCNT0H, 0xF3);

#endif /* QM2196_H */
