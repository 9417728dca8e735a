/* Basic and regulatory tests: runs the test that basictests.h selects.
 *
 *   0  unmodulated carrier            1  the 32-bit pattern BASICTESTS_TXPATTERN
 *   2  pseudo-random bits (PN31)      3  receive 1010 and check the bits
 *   4, 6, 8  transmit PN17, PN15, PN9  5, 7, 9  receive them and check the bits
 *   10 receive, with the demodulated bits on the radio's DATA pin
 *
 * The bits pass the radio's DATA pin, clocked by its DCLK pin; a receive test checks
 * blocks of 10^BERDIGITS bits and lights the LED while the last block was free of errors.
 * Switching the radio into transmit or receive is the job of the radio driver that your
 * application adds: this skeleton has none. */
#include "../COMMON/easyqm7310.h"
#include "../COMMON/kit.h"
#include "../COMMON/qmradio.h"
#include "../QM_Wave_Lore_output/basictests.h"

#define TEST_TRANSMIT                                                                              \
    (BASICTESTS == 0 || BASICTESTS == 1 || BASICTESTS == 2 || BASICTESTS == 4 ||                   \
     BASICTESTS == 6 || BASICTESTS == 8)

/* Pin function codes: DCLK the modem data clock output, DATA the modem data. */
#define PINFUNC_DCLK_CLOCK 0x04
#define PINFUNC_DATA_MODEM 0x04

/* Pseudo-random sequences x^PN_BITS + x^PN_TAP + 1. */
#if BASICTESTS == 2
#define PN_BITS 31
#define PN_TAP 28
#elif BASICTESTS == 4 || BASICTESTS == 5
#define PN_BITS 17
#define PN_TAP 14
#elif BASICTESTS == 6 || BASICTESTS == 7
#define PN_BITS 15
#define PN_TAP 14
#elif BASICTESTS == 8 || BASICTESTS == 9
#define PN_BITS 9
#define PN_TAP 5
#endif

#if defined PN_BITS
#define PN_MASK ((1UL << PN_BITS) - 1)

/* The feedback bit of the register s and s shifted by one with bit appended. */
#define PN_FEEDBACK(s) ((uint8_t)(((s) >> (PN_BITS - 1)) ^ ((s) >> (PN_TAP - 1))) & 1)
#define PN_SHIFT(s, bit) ((((s) << 1) | (bit)) & PN_MASK)
#endif

#if TEST_TRANSMIT
static void put_bit(uint8_t bit) {
    while (PINR & KIT_RADIO_DCLK)
        ;
    if (bit)
        PORTR |= KIT_RADIO_DATA;
    else
        PORTR &= ~KIT_RADIO_DATA;
    /* The radio takes the bit on the rising edge. */
    while (!(PINR & KIT_RADIO_DCLK))
        ;
}

static void transmit(void) {
#if BASICTESTS == 0
    /* No deviation and constant data: the carrier alone. */
    QM7310_TXDEV2 = 0;
    QM7310_TXDEV1 = 0;
    QM7310_TXDEV0 = 0;
    for (;;)
        put_bit(1);
#elif BASICTESTS == 1
    uint8_t i;
    for (;;)
        for (i = 32; i; --i)
            put_bit((uint8_t)(((uint32_t)BASICTESTS_TXPATTERN >> (i - 1)) & 1));
#else
    uint32_t s = PN_MASK;
    for (;;) {
        uint8_t bit = PN_FEEDBACK(s);
        s = PN_SHIFT(s, bit);
        put_bit(bit);
    }
#endif
}
#elif BASICTESTS != 10
static uint8_t get_bit(void) {
    while (PINR & KIT_RADIO_DCLK)
        ;
    while (!(PINR & KIT_RADIO_DCLK))
        ;
    return (PINR & KIT_RADIO_DATA) != 0;
}

/* Self-synchronising: the expected bit follows from the bits received before it. */
static void check_bits(void) {
    uint32_t block = 1;
    uint32_t n;
    uint8_t i, error_seen;
#if defined PN_BITS
    uint32_t s = 0;
#else
    uint8_t previous;
#endif

    for (i = 0; i < BERDIGITS && i < 9; ++i)
        block *= 10;
        /* Fill the register from the first bits before checking. */
#if defined PN_BITS
    for (i = 0; i < PN_BITS; ++i)
        s = PN_SHIFT(s, get_bit());
#else
    previous = get_bit();
#endif
    for (;;) {
        error_seen = 0;
        for (n = 0; n < block; ++n) {
            uint8_t bit = get_bit();
#if defined PN_BITS
            if (bit != PN_FEEDBACK(s)) error_seen = 1;
            s = PN_SHIFT(s, bit);
#else
            if (bit == previous) error_seen = 1;
            previous = bit;
#endif
        }
        kit_led(!error_seen);
    }
}
#endif

void main(void) {
    kit_init();
    qmradio_setup_pincfg1();
    qmradio_setup_pincfg2();
    qm7310_set_registers();
    QM7310_PINFUNCDCLK = PINFUNC_DCLK_CLOCK;
    QM7310_PINFUNCDATA = PINFUNC_DATA_MODEM;

#if TEST_TRANSMIT
    qm7310_set_registers_tx();
    DIRR |= KIT_RADIO_DATA;
    transmit();
#else
    qm7310_set_registers_rx();
    qm7310_set_registers_rxcont_singleparamset();
    DIRR &= ~KIT_RADIO_DATA;
#if BASICTESTS == 10
    kit_led(1);
    for (;;)
        ;
#else
    check_bits();
#endif
#endif
}
