#include "engine/compute_timing.h"

#include "engine/qm7310_plain.h"
#include "engine/radio_fixture.h"
#include "engine/settings_phy.h"
#include "engine/settings_timing.h"
#include "engine/state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int reg_freqgaind = 0x12A;
const char* const framing_message = "compute_total_packetlen_ms:: framing mode not implemented\n";

// The radio fixture with FSK at 10 kS/s, 10 kbit/s on the wire, no encoding or FEC, 48 MHz.
class PacketTimingTest : public testsupport::RadioFixture {
  protected:
    void SetUp() override {
        testsupport::RadioFixture::SetUp();
        set_xtal_frequency(48e6);
        rates(8, 10000.0, 10000.0);
        set_encoding(0);
        set_phy_fec(0);
    }
    static void rates(int code, double br, double br_wire) {
        modulation(code);
        set_br(br);
        set_br_wire(br_wire);
    }
    // As the extended mode does, so that a zero rate reaches the computations.
    static void lift_rate_range() { SetCtrlAttribute(PhyPnlNum, PHY_BR, ATTR_CHECK_RANGE, 0); }
    // A packet of the worked example: 32-bit preamble and sync word, 3-byte MAC header,
    // CRC-16, 10 bytes of payload, no address.
    static void example_packet(uint8_t framingmode) {
        state_set_framingmode(framingmode);
        state_set_preamble_len(32);
        state_set_preamble_unenc(0);
        state_set_preamble_appendbits(0);
        state_set_syncword_len(32);
        state_set_sync_unenc(0);
        state_set_maclen(3);
        state_set_crcmode(2);
        state_set_address_enabled(0);
        const uint8_t payload[10] = {};
        state_set_payload_and_len(payload, 10);
        state_set_rxmode(0);
    }
};

struct RateCase {
    int modulation;
    unsigned encoding;
    int fec;
    int bits, unenc;
    double ms;
};

class BitsToMsTest : public PacketTimingTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(BitsToMsTest, BothDirections) {
    const RateCase& c = GetParam();
    rates(c.modulation, 10000.0, 10000.0);
    set_encoding(c.encoding);
    set_phy_fec(c.fec);
    EXPECT_DOUBLE_EQ(bits_to_ms(c.bits, c.unenc), c.ms);
    EXPECT_DOUBLE_EQ(ms_to_bits(c.ms, c.unenc), c.bits);
}

// FEC and Manchester together halve the rate once. 1000 x 3,000,000 does not wrap.
INSTANTIATE_TEST_SUITE_P(
    Rates, BitsToMsTest,
    ::testing::Values(RateCase{8, 0, 0, 8, 0, 0.8}, RateCase{8, ENC_MANCH, 0, 8, 0, 1.6},
                      RateCase{8, ENC_MANCH, 0, 8, 1, 0.8}, RateCase{11, 0, 0, 8, 0, 0.4},
                      RateCase{8, ENC_MANCH, 1, 8, 0, 1.6}, RateCase{8, 0, 1, 8, 1, 1.6},
                      RateCase{11, ENC_MANCH, 1, 8, 0, 0.8}, RateCase{8, ENC_SCRAM, 0, 8, 0, 0.8},
                      RateCase{8, 0, 0, 3000000, 0, 300000.0}));

TEST_F(PacketTimingTest, ZeroSymbolRateGivesFiniteTimes) {
    lift_rate_range();
    set_br(0.0);
    set_br_wire(0.0);
    example_packet(3);
    EXPECT_EQ(bits_to_ms(8, 0), 0.0);
    EXPECT_EQ(compute_total_packetlen_ms(0), 0.0);
    EXPECT_EQ(get_dt_timestamp(), 0.0);
    EXPECT_EQ(compute_min_preamble_len(), 10);
    EXPECT_DOUBLE_EQ(compute_rxmargin(1.0, 32768.0, 50.0), 0.00041);
}

TEST(TimerPeriods, RoundedUpToWholePeriods) {
    const struct {
        double t, f;
        uint32_t periods;
        double granular;
    } cases[] = {
        {0.001, 640.0, 1, 0.0015625},
        {3.0, 32768.0, 98304, 3.0},
        {0.0015, 32768.0, 50, 50 / 32768.0},
        {0.0, 640.0, 0, 0.0},
        {-1.0, 640.0, 0, 0.0},
        {1e10, 32768.0, UINT32_MAX, UINT32_MAX / 32768.0},
        // No timer clock: nothing to round to.
        {0.001, 0.0, 0, 0.001},
        {0.001, -640.0, 0, 0.001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_to_periods(c.t, c.f), c.periods) << c.t << " " << c.f;
        EXPECT_DOUBLE_EQ(granularize_time(c.t, c.f), c.granular) << c.t << " " << c.f;
    }
}

// Timer clocks across the range the timing panel offers, with a pseudo-random spread; the
// same on every run.
std::vector<double> timer_clocks() {
    std::vector<double> f = {640.0,   1000.0,  1024.0,  10000.0,  32000.0,
                             32768.0, 32768.5, 40000.0, 999999.9, 1e6};
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> log_hz(std::log(1000.0), std::log(1e6));
    for (int i = 0; i < 40; ++i) {
        const double hz = std::exp(log_hz(gen));
        f.push_back(hz);
        f.push_back(std::round(hz));
    }
    return f;
}

// A count of whole periods gives back that count, also after the time has been through ms
// as the panels show it; and rounding a rounded time changes nothing.
TEST(TimerPeriods, WholePeriodsStayWhole) {
    std::mt19937_64 gen(2);
    std::uniform_int_distribution<uint32_t> count(0, UINT32_MAX);
    for (const double f : timer_clocks()) {
        const uint32_t fixed[] = {0, 1, 2, 9, 51, 52, 1000, 98304, UINT32_MAX - 1, UINT32_MAX};
        std::vector<uint32_t> counts(std::begin(fixed), std::end(fixed));
        for (int i = 0; i < 200; ++i)
            counts.push_back(count(gen) >> (i % 32));
        for (const uint32_t n : counts) {
            const double t = n / f;
            const double through_ms = t * 1000.0 * 0.001;
            ASSERT_EQ(time_to_periods(t, f), n) << n << " periods of " << f << " Hz";
            ASSERT_EQ(time_to_periods(through_ms, f), n) << n << " periods of " << f << " Hz";
            const double g = granularize_time(through_ms, f);
            ASSERT_EQ(granularize_time(g, f), g) << n << " periods of " << f << " Hz";
            ASSERT_EQ(granularize_time(g * 1000.0 * 0.001, f), g) << n << " of " << f << " Hz";
        }
    }
}

// A time one ulp above a period boundary is that boundary; a hundredth of a period above it
// is the next period.
TEST(TimerPeriods, OnlyFarLessThanAPeriodCountsAsWhole) {
    for (const double f : timer_clocks()) {
        for (const uint32_t n : {1u, 9u, 1000u, 1u << 20, UINT32_MAX - 1}) {
            EXPECT_EQ(time_to_periods((n + 1e-2) / f, f), n + 1) << n << " of " << f << " Hz";
            EXPECT_EQ(time_to_periods(std::nextafter(n / f, HUGE_VAL), f), n) << n << " " << f;
        }
    }
}

// A time as the state file keeps it, "%f" in seconds, read back.
double six_decimals(double t) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", t);
    return std::strtod(text, nullptr);
}

// Up to 1 MHz a period is at least 1 us, so a time on whole periods, kept to six decimals of
// a second, has exactly one period within half a microsecond: it goes back onto it, and its
// text stays the same.
TEST(TimerPeriods, TimeKeptToSixDecimalsGoesBackOntoItsPeriod) {
    std::mt19937_64 gen(4);
    std::uniform_int_distribution<uint32_t> count(0, UINT32_MAX);
    for (const double f : timer_clocks()) {
        const uint32_t fixed[] = {0, 1, 2, 10, 43, 50, 98304, UINT32_MAX - 1, UINT32_MAX};
        std::vector<uint32_t> counts(std::begin(fixed), std::end(fixed));
        for (int i = 0; i < 200; ++i)
            counts.push_back(count(gen) >> (i % 32));
        for (const uint32_t n : counts) {
            const double read = six_decimals(n / f);
            const double back = granularize_time(read, f, 0.5e-6);
            ASSERT_EQ(back, n / f) << n << " periods of " << f << " Hz";
            ASSERT_EQ(six_decimals(back), read) << n << " periods of " << f << " Hz";
            ASSERT_FALSE(exceeds_timer(read, f, 0.5e-6)) << n << " periods of " << f << " Hz";
        }
    }
}

TEST(TimerPeriods, TimeWithinTheToleranceOfAPeriodIsThatPeriod) {
    const struct {
        double t, f, tolerance;
        double periods;
        bool exceeds;
    } cases[] = {
        // 50.004 periods: the template's crystal prestart of 50 periods.
        {0.001526, 32768.0, 0.5e-6, 50, false},
        {0.001526, 32768.0, 0.0, 51, false},
        {0.000305, 32768.0, 0.5e-6, 10, false}, // 9.994
        // 49.152 periods, 4.6 us from the nearest: rounded up.
        {0.0015, 32768.0, 0.5e-6, 50, false},
        {0.003, 1000.0, 0.5e-6, 3, false},
        {0.00005, 1e6, 0.5e-6, 50, false},
        // Above 1 MHz a period is shorter than the window: the nearest one, below or above.
        {0.0000011, 3e6, 0.5e-6, 3, false},
        {0.0000016, 3e6, 0.5e-6, 5, false},
        // The last count the timer holds, within the tolerance.
        {4294.9672953, 1e6, 0.5e-6, UINT32_MAX, false},
        {4294.9672953, 1e6, 0.0, UINT32_MAX, true},
        {86400.0, 1e6, 0.5e-6, UINT32_MAX, true},
        {-0.000001, 1e6, 0.5e-6, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(granularize_time(c.t, c.f, c.tolerance), c.periods / c.f)
            << c.t << " at " << c.f << " Hz within " << c.tolerance;
        EXPECT_EQ(exceeds_timer(c.t, c.f, c.tolerance), c.exceeds)
            << c.t << " at " << c.f << " Hz within " << c.tolerance;
    }
    EXPECT_EQ(granularize_time(0.001526, 0.0, 0.5e-6), 0.001526);
}

TEST(TimerPeriods, LongerThanTheTimerCountsIsLimitedToItsLongestTime) {
    const struct {
        double t, f;
        bool exceeds;
    } cases[] = {
        {86400.0, 1e6, true},
        {UINT32_MAX / 1e6, 1e6, false},
        {(UINT32_MAX + 1.0) / 1e6, 1e6, true},
        {86400.0, 32768.0, false},
        {1e300, 1000.0, true},
        {1e308, 1e6, true}, // beyond the largest double
        {-1e300, 1000.0, false},
        {1e300, 0.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exceeds_timer(c.t, c.f), c.exceeds) << c.t << " " << c.f;
        if (c.exceeds) {
            EXPECT_EQ(granularize_time(c.t, c.f), timer_max_time(c.f)) << c.t << " " << c.f;
            EXPECT_EQ(time_to_periods(c.t, c.f), UINT32_MAX) << c.t << " " << c.f;
        }
    }
    EXPECT_DOUBLE_EQ(timer_max_time(1e6), 4294.967295);
}

struct PacketCase {
    uint8_t framingmode;
    int fec;
    double br_wire;
    int rxmode, minimal;
    double ms;
    bool message;
};

class PacketLenTest : public PacketTimingTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(PacketLenTest, AirTime) {
    const PacketCase& c = GetParam();
    example_packet(c.framingmode);
    set_phy_fec(c.fec);
    set_br_wire(c.br_wire);
    state_set_rxmode(c.rxmode);
    state_set_wakeup_preamble_len_ms(50);
    ::testing::internal::CaptureStdout();
    EXPECT_DOUBLE_EQ(compute_total_packetlen_ms(c.minimal), c.ms);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message ? framing_message : "");
}

// 3.2 ms preamble + 122 bits + 3.2 ms sync word; HDLC: 154 bits, no sync word; mode 11: 16
// bits more. FEC halves the rate and adds 4 bits. The shortest packet has no payload here and
// no wake-up preamble.
INSTANTIATE_TEST_SUITE_P(Framings, PacketLenTest,
                         ::testing::Values(PacketCase{3, 0, 10000.0, 0, 0, 18.6, false},
                                           PacketCase{2, 0, 10000.0, 0, 0, 18.6, false},
                                           PacketCase{19, 0, 10000.0, 0, 0, 18.6, false},
                                           PacketCase{11, 0, 10000.0, 0, 0, 20.2, false},
                                           PacketCase{0, 0, 10000.0, 0, 0, 15.4, true},
                                           PacketCase{4, 0, 10000.0, 0, 0, 15.4, true},
                                           PacketCase{5, 0, 10000.0, 0, 0, 15.4, true},
                                           PacketCase{3, 1, 5000.0, 0, 0, 38.0, false},
                                           PacketCase{3, 0, 10000.0, 1, 0, 68.6, false},
                                           PacketCase{3, 0, 10000.0, 1, 1, 10.6, false}));

TEST_F(PacketTimingTest, PreambleAndSyncDurations) {
    example_packet(3);
    set_encoding(ENC_MANCH);
    set_br_wire(5000.0);
    state_set_preamble_unenc(1);
    state_set_preamble_appendbits(4);
    EXPECT_DOUBLE_EQ(get_preamble_len_ms(0), 3.2 + 0.8);
    EXPECT_DOUBLE_EQ(get_synclen_ms(), 6.4);
    state_set_sync_unenc(1);
    EXPECT_DOUBLE_EQ(get_synclen_ms(), 3.2);
    set_encoding(0);
    EXPECT_DOUBLE_EQ(get_synclen_ms(), 6.4); // unencoded means nothing without Manchester
}

struct PreambleCase {
    int modulation;
    double halfdev;
    unsigned encoding;
    int fec, preamble_unenc;
    int bits;
};

class MinPreambleTest : public PacketTimingTest,
                        public ::testing::WithParamInterface<PreambleCase> {};

// The AFC settles in 2.225 ms (22 symbols at 10 kS/s) in every case: FREQGAIND fixed at 8 and
// a tolerance of 666.66 Hz against a 17.366 kHz range.
TEST_P(MinPreambleTest, Bits) {
    const PreambleCase& c = GetParam();
    rates(c.modulation, 10000.0, 10000.0);
    set_halfdev(c.halfdev);
    set_encoding(c.encoding);
    set_phy_fec(c.fec);
    state_set_preamble_unenc(c.preamble_unenc);
    state_set_maxafc_outer(17366.0);
    qm7310_regs[reg_freqgaind].xpertvalue = 8;
    qm7310_regs[reg_freqgaind].usexpertvalue = 1;
    EXPECT_EQ(compute_min_preamble_len(), c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MinPreambleTest,
    ::testing::Values(PreambleCase{10, 3333.3, 0, 0, 0, 32}, PreambleCase{10, 3333.3, 0, 1, 0, 88},
                      PreambleCase{11, 6666.6, ENC_SCRAM, 0, 0, 128},
                      PreambleCase{10, 3333.3, ENC_SCRAM, 0, 0, 49},
                      PreambleCase{10, 3333.3, ENC_MANCH, 0, 0, 16},
                      PreambleCase{10, 3333.3, ENC_MANCH, 0, 1, 32},
                      PreambleCase{10, 3333.3, ENC_MANCH | ENC_SCRAM, 0, 0, 33}));

TEST_F(PacketTimingTest, HugeSettlingTimeSaturatesMinPreamble) {
    rates(10, 10000.0, 10000.0);
    set_halfdev(3333.3);
    state_set_maxafc_outer(17366.0);
    qm7310_regs[reg_freqgaind].xpertvalue = 200;
    qm7310_regs[reg_freqgaind].usexpertvalue = 1;
    set_phy_fec(1);
    EXPECT_EQ(compute_min_preamble_len(), INT_MAX);
}

TEST_F(PacketTimingTest, MinPayloadLen) {
    const struct {
        int address_enabled;
        uint8_t addrpos, addrlen, maclen, crcmode;
        int expected;
    } cases[] = {{1, 1, 2, 3, 2, 1}, {1, 1, 2, 3, 0, 0}, {0, 1, 2, 3, 2, 0}, {1, 0, 2, 3, 2, 0}};
    for (const auto& c : cases) {
        state_set_address_enabled(c.address_enabled);
        state_set_addrpos(c.addrpos);
        state_set_addrlen(c.addrlen);
        state_set_maclen(c.maclen);
        state_set_crcmode(c.crcmode);
        EXPECT_EQ(get_minpayloadlen(), c.expected) << int{c.addrpos} << int{c.crcmode};
    }
}

TEST_F(PacketTimingTest, AckTimeoutAndTimestamp) {
    example_packet(3);
    // 1 ms delay + 1.1 x 10.6 ms shortest packet + 4 ms for 40 bits + 1.5 ms.
    EXPECT_DOUBLE_EQ(compute_ack_timeout_ms(), 18.16);
    EXPECT_DOUBLE_EQ(get_dt_timestamp(), 0.0064 + 19 / 10000.0);
    state_set_framingmode(2);
    EXPECT_DOUBLE_EQ(get_dt_timestamp(), 0.0032 + 27 / 10000.0);
}

TEST_F(PacketTimingTest, FramingModeDefaults) {
    const struct {
        uint8_t mode;
        uint32_t syncword;
        uint8_t addrlen, maclen;
        int msb_first;
    } cases[] = {{19, 0x930B51DE, 1, 2, 1}, {11, 0x930B51DE, 1, 2, 1}, {3, 0x33553355, 2, 3, 0}};
    for (const auto& c : cases) {
        state_set_framingmode(c.mode);
        state_set_syncword_len(16);
        state_set_len_byte_enabled(0);
        state_set_crc_skip_first(1);
        state_set_crcmode(6);
        state_set_crcinit(0);
        set_framingmode_default();
        EXPECT_EQ(state_get_syncword_len(), 32);
        EXPECT_EQ(state_get_syncword_as_uint(), c.syncword);
        EXPECT_EQ(state_get_len_byte_enabled(), 1);
        EXPECT_EQ(state_get_addrlen(), c.addrlen);
        EXPECT_EQ(state_get_maclen(), c.maclen);
        EXPECT_EQ(state_get_msb_first(), c.msb_first);
        EXPECT_EQ(state_get_crc_skip_first(), 0);
        EXPECT_EQ(state_get_crcmode(), 2);
        EXPECT_EQ(state_get_crcinit(), 0xFFFFFFFFu);
    }
}

TEST_F(PacketTimingTest, WakeupTimerClocks) {
    set_lpxoscfrequency(32768.0);
    const struct {
        int txmode, rxmode;
        const char* master;
        double master_hz;
        const char* slave;
        double slave_hz;
    } cases[] = {
        {1, 2, "CLKSRC_LPXOSC", 32768.0, "CLKSRC_LPXOSC", 32768.0},
        {0, 0, "CLKSRC_LPOSC", 640.0, "CLKSRC_LPOSC", 640.0},
        {2, 1, "CLKSRC_LPOSC", 640.0, "CLKSRC_LPOSC", 640.0},
    };
    for (const auto& c : cases) {
        state_set_txmode(c.txmode);
        state_set_rxmode(c.rxmode);
        EXPECT_EQ(get_wtimer_clksrcname_master(), c.master);
        EXPECT_EQ(get_wtimer_frequency_master(), c.master_hz);
        EXPECT_EQ(get_wtimer_clksrcname_slave(), c.slave);
        EXPECT_EQ(get_wtimer_frequency_slave(), c.slave_hz);
    }
    EXPECT_EQ(get_clksrcname(2), "CLKSRC_NOT_IMPLEMENTED_IN_WAVELORE");
    EXPECT_EQ(get_wtimer_frequency(2), 0.0);
}

TEST_F(PacketTimingTest, SyncReceiveMargins) {
    const struct {
        double br, t, f;
        double margin, after_resync;
    } cases[] = {
        {10000.0, 1.0, 32768.0, 0.00041, 0.0016},
        // Three symbol periods exceed both constants.
        {1000.0, 1.0, 32768.0, 0.00311, 0.0033},
        // Six wraps of the 16-bit timer.
        {10000.0, 10.0, 32768.0, 0.0004 + 0.0001 * std::sqrt(6.0), 0.0035},
        {10000.0, 1.0, 0.0, 0.00031, 0.0014},
    };
    for (const auto& c : cases) {
        set_br(c.br);
        EXPECT_DOUBLE_EQ(compute_rxmargin(c.t, c.f, 50.0), c.margin) << c.br << " " << c.t;
        EXPECT_DOUBLE_EQ(compute_rxmargin_after_resync(c.t, c.f, 50.0), c.after_resync)
            << c.br << " " << c.t;
    }
}

TEST_F(PacketTimingTest, SyncMarginsAreTheirFormulasRoundedToTimerTicks) {
    state_set_packetper(1.0);
    set_lposc_ppm(50.0);
    set_lpxoscfrequency(32768.0);
    update_sync_rxmargins();
    EXPECT_TRUE(granularize_all_sync_times().empty());
    EXPECT_DOUBLE_EQ(get_rx_margin(), 14 / 32768.0);
    EXPECT_DOUBLE_EQ(get_rx_margin_after_resync(), 53 / 32768.0);
}

// The margins of the longest period and the least precise clock that the panels take, 1992 s
// after re-synchronization, are held to the 10000 ms that their control holds: told in the
// synchronized mode, where the slave counts them, once, when the panel's value moves there.
TEST_F(PacketTimingTest, SyncMarginsBeyondTheirControlAreHeldAndToldInTheSyncMode) {
    state_set_packetper(86400.0);
    set_lpxoscfrequency(1e6);
    set_lposc_ppm(10000.0);
    update_sync_rxmargins();
    for (const int rxmode : {RXMODE_CONTINUOUS, RXMODE_SYNC}) {
        SCOPED_TRACE(rxmode);
        state_set_rxmode(rxmode);
        set_rx_margin(0.001);
        set_rx_margin_after_resync(0.001);
        update_sync_rxmargins();
        const AppliedLimits limits = granularize_all_sync_times();
        EXPECT_EQ(get_rx_margin(), 10.0);
        EXPECT_EQ(get_rx_margin_after_resync(), 10.0);
        if (rxmode != RXMODE_SYNC) {
            EXPECT_TRUE(limits.empty()) << limits.text();
            continue;
        }
        ASSERT_EQ(limits.items().size(), 2u);
        EXPECT_EQ(limits.items()[1].message,
                  "The RX margin after re-synchronization that the packet period, the LPXOSC "
                  "and the symbol rate give, 1991677.300 ms, is longer than the timing panel "
                  "holds (0 to 10000 ms).\nIt has been limited to 10000.000 ms.");
        EXPECT_TRUE(granularize_all_sync_times().empty());
    }
}

// The longest setting whose count fits its constant, at the exact boundary: it fits, one
// more does not. The search ends for any clock or rate a file can hold.
TEST_F(PacketTimingTest, LongestSettingsThatFitEndAtTheirExactBoundary) {
    // The wake-up preamble and the preamble in 65535 blocks of 256 bits and 255 bits: 200 bits
    // a ms at 200 kS/s. Beside 215 preamble bits 83885 ms fill the counter to its last bit;
    // beside 216 bits they pass it by one.
    rates(8, 200000.0, 200000.0);
    EXPECT_EQ(max_wakeup_preamble_len_ms(215, 1), 83885);
    EXPECT_TRUE(wakeup_preamble_fits(83885, 215, 1));
    EXPECT_FALSE(wakeup_preamble_fits(83886, 215, 1));
    EXPECT_EQ(max_wakeup_preamble_len_ms(216, 1), 83884);
    EXPECT_TRUE(wakeup_preamble_fits(83884, 216, 1));
    EXPECT_FALSE(wakeup_preamble_fits(83885, 216, 1));

    // Whole ms of a timer's ticks within a count.
    const struct {
        double f;
        uint32_t max;
        int ms;
    } periods[] = {
        {32768.0, UINT16_MAX, 1999},      // the channel-state period on a watch crystal
        {1e6, UINT16_MAX, 65},            // and on a 1 MHz clock
        {640.0, UINT16_MAX, 102398},      // the 640 Hz oscillator
        {32768.0, UINT32_MAX, 131071999}, // a periodic master's timer
        {0.0, UINT16_MAX, INT_MAX},       // no clock: no tick to count
        {1e-300, UINT16_MAX, INT_MAX},    // a clock of almost nothing
        {1e300, UINT16_MAX, 0},           // not even 1 ms fits
    };
    for (const auto& c : periods) {
        SCOPED_TRACE(std::to_string(c.f) + " Hz");
        EXPECT_EQ(max_ms_in_periods(c.f, c.max), c.ms);
        if (c.ms < INT_MAX && c.ms > 0 && c.max == UINT16_MAX) {
            EXPECT_LE(time_to_periods(c.ms * 0.001, c.f), c.max);
            EXPECT_GT(time_to_periods((c.ms + 1) * 0.001, c.f), c.max);
        }
    }

    // The synchronized period in whole ms: the drift of 2 * ppm, 32-fold in ticks, plus 1600
    // within the slave's int16_t.
    const struct {
        double f, ppm, s;
    } sync[] = {
        {32768.0, 200.0, 74.307},
        {32768.0, 400.0, 37.153},
        {1e6, 200.0, 2.434},
        {1e6, 0.0, 4294.967}, // without drift the 2^32 ticks bound it
    };
    for (const auto& c : sync) {
        SCOPED_TRACE(std::to_string(c.f) + " Hz " + std::to_string(c.ppm) + " ppm");
        EXPECT_DOUBLE_EQ(max_sync_packetperiod(c.f, c.ppm), c.s);
        EXPECT_TRUE(sync_packetperiod_fits(c.s, c.f, c.ppm));
        EXPECT_FALSE(sync_packetperiod_fits(c.s + 0.001, c.f, c.ppm));
    }
    EXPECT_EQ(max_sync_packetperiod(0.0, 200.0), std::numeric_limits<double>::infinity());
    // Once a search that never ended: such a clock counts no tick in any period, and the
    // search ends at the longest whole ms it tries.
    for (const double f : {1e-300, 4.9e-324})
        EXPECT_EQ(max_sync_packetperiod(f, 200.0), INT_MAX / 1000.0) << f;

    // The re-synchronization window, period times time-out, in 2^32 - 1 ticks.
    const struct {
        double period, f;
        int timeout;
    } windows[] = {
        {600.0, 32768.0, 218},
        {600.0, 20.0 * 1e3, 357},
        {1.0, 1e6, 4294},
        {0.0, 32768.0, INT_MAX},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(std::to_string(c.period) + " s at " + std::to_string(c.f) + " Hz");
        EXPECT_EQ(max_resync_timeout(c.period, c.f), c.timeout);
        if (c.timeout < INT_MAX) {
            EXPECT_FALSE(exceeds_timer(c.period * c.timeout, c.f));
            EXPECT_TRUE(exceeds_timer(c.period * (c.timeout + 1), c.f));
        }
    }
}

} // namespace
