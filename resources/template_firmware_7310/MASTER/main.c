/* Demo link, master side: assembles the demo packet for the slave once per packet period
 * (or per button press with TX_ON_DEMAND) and toggles the LED for every packet.
 *
 * The frame is left ready in pkt (pkt_len bytes, in on-air bit order) for the radio driver
 * that your application adds: this skeleton has none. */
#include "../COMMON/easyqm7310.h"
#include "../COMMON/kit.h"
#include "../QM_Wave_Lore_output/configmaster.h"

/* MAC header (at most 255 bytes), payload and CRC: at most 4 bytes, or 2 per block in the
 * Wireless M-Bus formats, whose frames of at most 256 bytes have at most 17 blocks. */
#define PKT_MAX (255 + sizeof(demo_packet) + 2 * 17)

static uint8_t __xdata pkt[PKT_MAX];
static uint16_t __xdata pkt_len;

/* The header fields, the payload with the packet counter (high byte first) and, when the
 * firmware makes the CRC, the CRC; returns the frame length. */
static uint16_t build_frame(uint16_t counter) {
    uint8_t __xdata* payload = pkt + qmradio_framing_maclen;
    uint16_t len = qmradio_framing_maclen + sizeof(demo_packet);
    uint16_t i;

    for (i = 0; i < qmradio_framing_maclen; ++i)
        pkt[i] = 0;
    for (i = 0; i < qmradio_framing_addrlen; ++i) {
        pkt[qmradio_framing_destaddrpos + i] = remoteaddr.addr[i];
        if (qmradio_framing_sourceaddrpos != 0xFF)
            pkt[qmradio_framing_sourceaddrpos + i] = localaddr.addr[i];
    }
    /* The CRC routines of config.c (Wireless M-Bus, compatibility modes) take the length
     * byte as the count of the bytes after it; the radio takes it with the length offset. */
    if (qmradio_framing_lenmask)
        pkt[qmradio_framing_lenpos] =
            (uint8_t)(qmradio_framing_swcrclen ? len - 1 - qmradio_framing_lenpos
                                               : len - qmradio_framing_lenoffs) &
            qmradio_framing_lenmask;

    for (i = 0; i < sizeof(demo_packet); ++i)
        payload[i] = demo_packet[i];
    if (framing_insert_counter && framing_counter_pos + 2 <= sizeof(demo_packet)) {
        payload[framing_counter_pos] = (uint8_t)(counter >> 8);
        payload[framing_counter_pos + 1] = (uint8_t)counter;
    }

    if (qmradio_framing_swcrclen) len = qmradio_framing_append_crc(pkt, len);
    qmradio_byteconv_buffer(pkt, len);
    return len;
}

static void wait_for_next_packet(void) {
#if defined TX_ON_DEMAND
    while (!kit_button_pressed())
        ;
    while (kit_button_pressed())
        ;
#elif defined WTIMER0_PERIOD
    kit_wtimer0_wait(WTIMER0_PERIOD);
#else
    /* Synchronized mode: the slot period on the crystal oscillator. */
    kit_wtimer0_wait(qmradio_sync_period);
#endif
}

void main(void) {
    uint16_t counter = 0;

    kit_init();
    kit_wtimer0_setup(WTIMER0_CLKSRC, WTIMER0_PRESCALER);

    qmradio_setup_pincfg1();
    qmradio_setup_pincfg2();
    qm7310_set_registers();
    qm7310_set_registers_tx();

    for (;;) {
        pkt_len = build_frame(counter++);
        kit_led_toggle();
        wait_for_next_packet();
    }
}
