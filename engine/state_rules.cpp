#include "engine/state_rules.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/applied_limits.h"
#include "engine/compute_current.h"
#include "engine/compute_defaults.h"
#include "engine/compute_filter.h"
#include "engine/compute_timing.h"
#include "engine/misc.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain_rx.h"
#include "engine/qm7310_plain_rxfe.h"
#include "engine/read_limits.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// All ones over the low n bytes; an address has at most 4.
uint32_t addr_bytes_mask(unsigned n) {
    if (n == 0) return 0;
    return 0xFFFFFFFFu >> (8 * (4 - std::min(n, 4u)));
}

// Timing code of a count; the count is truncated and saturates instead of wrapping.
uint8_t timing_code(double count) {
    return to_log_35(ui::convert_number<unsigned>(count));
}

} // namespace

void modified() {
    note_applied_limits(housekeeping_state());
    housekeeping_gui();
    call_hook(panel_hooks.set_wlstate, WlState::Modified);
}

AppliedLimits housekeeping_state() {
    forbid_lpxosc_if_not_present();
    force_txlpxosc_when_rxsync();
    channelstate_restrictions();
    fec_restrictions();
    update_br_wire();
    call_hook(panel_hooks.compute_xtalcap_pf);
    compute_fifs();
    decimation_setup(rx_filter_bandwidth(get_bw()));
    update_useinnerafcloop();
    compute_ppm();
    compute_rxstartup();
    if (!state_get_ack()) state_set_use_ackcounter(0);
    AppliedLimits limits = enforce_pn9_restrections();
    clear_unused_addr_mask();
    restrict_percounter_pos();
    blank_percounter_bytes();
    len_update();
    limits.add(limit_firmware_times());
    set_total_packetlen_ms(compute_total_packetlen_ms(0));
    limits.add(check_packetper());
    limits.add(limit_packet_period());
    follow_packet_period();
    limits.add(granularize_all_sync_times());
    limits.add(limit_resync_timeout());
    return limits;
}

void housekeeping_gui() {
    const PanelHooks& h = panel_hooks;
    for (auto refresh :
         {h.mode_housekeeping_gui, h.hwcfg_housekeeping_gui, h.pincfg_housekeeping_gui,
          h.phy_housekeeping_gui, h.wor_housekeeping_gui, h.rxstartup_housekeeping_gui,
          h.framing_housekeeping_gui, h.vcocal_housekeeping_gui, h.update_irx})
        call_hook(refresh);
    update_itx();
}

void forbid_lpxosc_if_not_present() {
    if (!hwcfg_is_minikit()) return;
    if (state_get_txmode() == TXMODE_PERIODIC_LPXOSC) state_set_txmode(TXMODE_PERIODIC);
    if (state_get_rxmode() == RXMODE_SYNC) state_set_rxmode(RXMODE_CONTINUOUS);
}

void force_txlpxosc_when_rxsync() {
    if (state_get_rxmode() == RXMODE_SYNC) state_set_txmode(TXMODE_PERIODIC_LPXOSC);
}

void channelstate_restrictions() {
    if (state_get_rxmode() != RXMODE_CONTINUOUS) set_phy_acq_channelstate(0);
    if (!get_phy_acq_channelstate()) return;
    const unsigned lo = max_unsigned_int(ui::convert_number<unsigned>(bits_to_ms(10, 0) + 0.5), 1);
    const unsigned hi = ui::convert_number<unsigned>(bits_to_ms(0x78000, 0));
    // Compared as unsigned: a negative period counts as too long.
    unsigned p = static_cast<unsigned>(get_phy_channelstate_per());
    if (p < lo) p = lo;
    if (p > hi) p = hi;
    set_phy_channelstate_per(static_cast<int>(std::min<unsigned>(p, INT_MAX)));
}

void fec_restrictions() {
    if (!get_phy_fec()) return;
    state_set_framingmode(FRAMINGMODE_HDLC);
    state_set_preamble_char(0x7E);
    set_encoding(0);
}

void compute_rxstartup() {
    const double k = get_timeconv();
    state_set_wakeupxoearly_B(1);
    state_set_tmgrxboost_B(timing_code(36 * k + 0.5));
    state_set_tmgrxsettle_B(timing_code(20 * k + 0.5));
    state_set_tmgrxoffsacq_B(timing_code(0 * k + 0.5));
    state_set_tmgrxcoarseagc_B(timing_code(149 * k + 0.5));
    // AFC settling in symbol periods; kept as a double so that nothing wraps.
    const double n =
        std::trunc(compute_afc_settling_time() * get_br() + 0.5) + (get_scram() ? 17 : 0);
    state_set_tmgrxrssi_unit(1);
    double agc = n;
    double preamble1 = 25;
    if (state_get_wor_trigger_on_energy(1)) {
        agc = std::trunc(80 * k + 0.5);
        preamble1 = 15 + n;
        state_set_tmgrxagc_unit(0);
    } else {
        state_set_tmgrxagc_unit(1);
    }
    state_set_tmgrxagc_B(timing_code(agc));
    state_set_tmgrxrssi_B(timing_code(3));
    state_set_tmgrxpa1_B(timing_code(preamble1));
}

AppliedLimits enforce_pn9_restrections() {
    const uint8_t mode = state_get_framingmode();
    AppliedLimits limits;
    if (is_lenpos_fixed(mode, state_get_crcmode())) {
        state_set_lenpos(0);
        // The address follows the length byte, as switching the address on puts it.
        if (state_get_len_byte_enabled() && state_get_address_enabled() &&
            state_get_addrpos() == 0) {
            state_set_addrpos(1);
            limits.add({"The address", "The length byte comes first in this framing.\nThe "
                                       "address has been moved after it, to byte 1."});
        }
    }
    if (!is_compat_framingmode(mode)) return limits;
    state_set_preamble_unenc(1);
    state_set_preamble_appendbits(0);
    state_set_preamble_appendpattern(0);
    state_set_sync_unenc(1);
    if (state_get_len_byte_enabled()) {
        state_set_lenbits(8);
        state_set_lenoffs(1);
    } else {
        state_set_lenbits(0);
    }
    state_set_crcinit(state_get_crcmode() == CRCMODE_CCITT ? 0 : 0xFFFFFFFF);
    set_encoding(mode == FRAMINGMODE_PN9_COMPAT ? ENC_INV : 0);
    return limits;
}

void clear_unused_addr_mask() {
    state_set_addr_mask(state_get_addr_mask() & addr_bytes_mask(state_get_addrlen()));
}

void restrict_percounter_pos() {
    const int last = static_cast<int>(state_get_payloadlen()) - 2;
    if (last >= 0) {
        if (state_get_counter_pos() > last) state_set_counter_pos(static_cast<uint8_t>(last));
        return;
    }
    // No room for the counter: it takes the whole payload, which it overwrites anyway.
    state_set_counter_pos(0);
    if (state_get_insert_counter()) {
        const uint8_t counter[2] = {};
        state_set_payload_and_len(counter, 2);
    }
}

void blank_percounter_bytes() {
    // counter_pos is a byte, so both bytes lie inside the payload array.
    static_assert(STATE_PAYLOAD_MAX > UINT8_MAX + 1);
    if (!state_get_insert_counter()) return;
    const unsigned pos = state_get_counter_pos();
    state.framing_part.payload[pos] = 0;
    state.framing_part.payload[pos + 1] = 0;
}

namespace {

// t (s) rounded up to a whole ns, which the state file holds (the period in ms with six
// decimals); a product a hair above a whole ns by rounding is taken as that ns.
double on_whole_ns(double t) {
    constexpr double ns_per_s = 1e9;
    return std::ceil(t * ns_per_s - 1e-6) / ns_per_s;
}

// What counts the limited times, in the warnings.
const char* const firmware = "the firmware";

// The longest packet period, s, that the panels take and that the firmware of the mode counts:
// in the synchronized mode the slave's ticks and deviation bound, for a periodic master its
// timer's ticks; by says which of them is the shorter.
enum class PeriodBound { Panels, SyncSlave, Master };
struct LongestPeriod {
    double s;
    PeriodBound by;
};
LongestPeriod longest_packet_period() {
    const LongestPeriod panels{gui_longest_mainpnl_packetper(), PeriodBound::Panels};
    LongestPeriod counted{std::numeric_limits<double>::infinity(), PeriodBound::Panels};
    if (state_get_rxmode() == RXMODE_SYNC)
        counted = {max_sync_packetperiod(get_lpxoscfrequency(), get_lposc_ppm()),
                   PeriodBound::SyncSlave};
    else if (state_get_txmode() != TXMODE_ONDEMAND)
        // Divided: the nearest double to the whole ms, as the state file reads it back.
        counted = {max_ms_in_periods(get_wtimer_frequency_master(), UINT32_MAX) / 1000.0,
                   PeriodBound::Master};
    return counted.s < panels.s ? counted : panels;
}

// The period that the exchange needs: 1.2 times the packet's air time, with acknowledgement
// and retransmissions.
double needed_packet_period() {
    double t = get_total_packetlen_ms();
    if (state_get_ack())
        t = (t + get_ack_delay_ms() + compute_ack_timeout_ms()) * (state_get_ack_nr_retx() + 1.0);
    return t * 0.001 * 1.2;
}

// The warning of an exchange that needs a longer period than the longest: what the exchange is,
// both periods, and what would make them meet. The same whether the rules moved the period or
// found it there; held says whether they moved it.
AppliedLimit exchange_longer_than_period(double needed, const LongestPeriod& longest, bool held) {
    const bool ack = state_get_ack() != 0;
    const int retx = state_get_ack_nr_retx();
    std::string exchange = "One packet";
    if (ack)
        exchange = "The exchange of a packet, its acknowledgement and " +
                   (retx == 0   ? std::string("no retransmission")
                    : retx == 1 ? std::string("1 retransmission")
                                : std::to_string(retx) + " retransmissions");
    std::string bound = "the longest that the panels take";
    std::string clock;
    if (longest.by == PeriodBound::SyncSlave) {
        bound = "the longest that the firmware counts at this LPXOSC clock and precision";
        clock = "; a slower or more precise LPXOSC lets the firmware count a longer period";
    } else if (longest.by == PeriodBound::Master) {
        bound = "the longest that the master's wake-up timer counts";
        if (get_wtimer_clksrc_master() == WTIMER_CLKSRC_LPXOSC)
            clock = "; a slower LPXOSC lets it count a longer period";
    }
    const std::string shorter = ack && retx > 0
                                    ? "A higher symbol rate, a shorter preamble or payload, or "
                                      "fewer retransmissions shorten the exchange"
                                    : std::string("A higher symbol rate or a shorter preamble or "
                                                  "payload shortens the ") +
                                          (ack ? "exchange" : "packet");
    return {PACKET_PERIOD_SETTING,
            exchange + " needs a period of " + seconds_text(needed) +
                ", but the packet period is held at " + seconds_text(longest.s) + ", " + bound +
                ". The link cannot work this way.\n" + shorter + clock + ".",
            held};
}

} // namespace

AppliedLimits check_packetper() {
    const double needed = needed_packet_period();
    const double requested = state_get_requested_packetper();
    if (!(needed > requested)) return {};
    const LongestPeriod longest = longest_packet_period();
    if (!(needed > longest.s)) {
        state_set_packetper(on_whole_ns(needed));
        return {};
    }
    // A requested period beyond the longest is held by limit_packet_period, which tells it.
    if (requested > longest.s) return {};
    state_set_packetper(longest.s);
    return exchange_longer_than_period(needed, longest, requested < longest.s);
}

AppliedLimits limit_packet_period() {
    const LongestPeriod longest = longest_packet_period();
    const double requested = state_get_requested_packetper();
    const double before = state_get_packetper();
    state_set_packetper_in_use(std::min(requested, longest.s));
    if (!(requested > longest.s)) return {};
    const bool moved = state_get_packetper() != before;
    const double needed = needed_packet_period();
    if (needed > longest.s) return exchange_longer_than_period(needed, longest, moved);
    // Told when the period in use moves to the limit. Longer than the panels take only comes
    // from the engine's own callers: held as typed.
    if (!moved || longest.by == PeriodBound::Panels) return {};
    return time_limit(PACKET_PERIOD_SETTING, firmware, seconds_text(longest.s));
}

void follow_packet_period() {
    set_sync_packetperiod(state_get_packetper());
}

AppliedLimits limit_resync_timeout() {
    const int set = get_resync_timeout_as_set();
    const int longest = state_get_rxmode() == RXMODE_SYNC
                            ? max_resync_timeout(state_get_packetper(), get_lpxoscfrequency())
                            : INT_MAX;
    const int before = get_resync_timeout();
    show_resync_timeout(std::min(set, longest));
    if (!(set > longest) || get_resync_timeout() == before) return {};
    return time_limit(RESYNC_TIMEOUT_SETTING, firmware,
                      std::to_string(longest) + " packet periods");
}

namespace {

// The channel-state period, wherever the firmware uses it: acquired in continuous receive, or
// the retry interval of listen before talk in every mode.
AppliedLimits limit_channelstate_per() {
    if (!phy_channelstate_in_use()) return {};
    const int ms = held_channelstate_per_ms(get_phy_channelstate_per());
    if (ms == get_phy_channelstate_per()) return {};
    set_phy_channelstate_per(ms);
    return time_limit(CHANNELSTATE_PERIOD_SETTING, firmware, std::to_string(ms) + " ms");
}

// The wake-up preamble is sent for a slave that wakes on radio alone.
AppliedLimits limit_wakeup_preamble_len() {
    if (state_get_rxmode() != RXMODE_WOR) return {};
    const int bits = state_get_preamble_len();
    const int unenc = state_get_preamble_unenc();
    if (wakeup_preamble_fits(state_get_wakeup_preamble_len_ms(), bits, unenc)) return {};
    const int ms = max_wakeup_preamble_len_ms(bits, unenc);
    state_set_wakeup_preamble_len_ms(ms);
    return time_limit(WAKEUP_PREAMBLE_SETTING, firmware, std::to_string(ms) + " ms");
}

} // namespace

AppliedLimits limit_firmware_times() {
    AppliedLimits limits = limit_channelstate_per();
    limits.add(limit_wakeup_preamble_len());
    return limits;
}

void address_enabled_sideeffects() {
    if (state_get_address_enabled()) {
        state_set_addrpos(state_get_len_byte_enabled() ? 1 : 0);
        state_set_addrlen(2);
    } else {
        state_set_addrlen(0);
        state_set_addrpos(0);
    }
    set_default_addr_mask(state_get_addrlen());
}

void set_default_addr_mask(unsigned n) {
    state_set_addr_mask(addr_bytes_mask(n));
}

unsigned max_unsigned_int(unsigned a, unsigned b) {
    return b > a ? b : a;
}
