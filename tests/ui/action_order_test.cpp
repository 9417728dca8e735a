// The same typed settings in two random orders, from each receive mode and across a switch of
// mode, give the same state file and the same generated files. The one difference allowed is
// the packet period's own: a period that the rules raised to what the exchange needed stays
// raised when the exchange later needs less, so an order that raised it above what the other
// ended with keeps the larger period. Typed at the end of both orders, that larger period then
// gives the same files again.
//
// Settings that replace others by design stay out of the same set: a new symbol rate in wake on
// radio computes the preamble length anew, a new wake-on-radio period the wake-up preamble, and
// a change of the period, the clock or the rate the margins typed by hand, which are not typed.
#include "engine/state.h"
#include "platform/ui/values.h"
#include "support/user_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::IsEmpty;
using testsupport::Act;
using testsupport::Dice;
using testsupport::kStarts;
using testsupport::SavedFiles;
using testsupport::Start;
using testsupport::Step;

constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A control whose value the orders type.
struct Typed {
    const int* panel;
    int control;
};
const Typed kTimingAndPhy[] = {
    {&SynctimingPnlNum, SYNCTIMING_IACQTO},    {&SynctimingPnlNum, SYNCTIMING_REACQN},
    {&SynctimingPnlNum, SYNCTIMING_REACQTO},   {&SynctimingPnlNum, SYNCTIMING_REACQPAUSE},
    {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ}, {&SynctimingPnlNum, SYNCTIMING_LPOSCPPM},
    {&SynctimingPnlNum, SYNCTIMING_PUDELAY},   {&SynctimingPnlNum, SYNCTIMING_RXTALPRESTART},
};
// The packet period, typed on one panel or the other.
const Typed kPeriods[] = {
    {&MainPnlNum, MAINPNL_PACKETGAP},
    {&SynctimingPnlNum, SYNCTIMING_PACKETPER},
};
const Typed kRate = {&PhyPnlNum, PHY_BR};
const Typed kPreamble = {&FramingPnlNum, FRAMING_PREALEN};
const Typed kRetransmissions = {&MainPnlNum, MAINPNL_ACKNRRETX};
const Typed kWorPeriod = {&WORPnlNum, WORPNL_WORPER};
const Typed kWakeupPreamble = {&FramingPnlNum, FRAMING_WORPREALENMS};

// From one receive mode, and to another one where the orders switch.
struct Case {
    const Start& from;
    const Start* to; // nullptr: no switch
    bool ack;        // acknowledgement on before the orders, with its retransmissions typed
    std::uint32_t seed;
    bool involves(int rx_box) const {
        return from.rx_box == rx_box || (to && to->rx_box == rx_box);
    }
    std::string name() const {
        return std::string(from.name) + (to ? std::string(" to ") + to->name : "") +
               (ack ? ", acknowledged" : "") + ", seed " + std::to_string(seed);
    }
};

// What an order left.
struct Outcome {
    SavedFiles files;
    double period;       // s
    bool raised;         // the rules raised the period that the user set
    std::string applied; // the steps, one a line
};

bool types_period(const Step& s) {
    return std::ranges::any_of(kPeriods, [&](const Typed& t) {
        return s.act == Act::Type && s.panel == t.panel && s.control == t.control;
    });
}

class ActionOrders : public testsupport::UserActionFixture {
  protected:
    // The wake-on-radio panel open as well, in the mode that shows it.
    void begin(const Start& start) {
        UserActionFixture::begin(start);
        DisplayPanel(WORPnlNum);
    }

    // The typed settings of the case: each control with a chance of two in three, and the
    // switch of mode. Drawn with the template open in the case's first mode, whose controls give
    // the ranges.
    std::vector<Step> draw_settings(const Case& c, Dice& dice) {
        begin(c.from);
        std::vector<Typed> typed(std::begin(kTimingAndPhy), std::end(kTimingAndPhy));
        typed.push_back(kPeriods[dice.below(2)]);
        if (c.ack) typed.push_back(kRetransmissions);
        // A new rate in wake on radio computes the preamble length anew.
        const bool wake_on_radio = c.involves(MAINPNL_WOR);
        if (!wake_on_radio || dice.below(2))
            typed.push_back(kRate);
        else
            typed.push_back(kPreamble);
        if (!wake_on_radio) typed.push_back(kPreamble);
        // Only wake on radio shows the wake-on-radio period and the wake-up preamble, which a new
        // period gives its default.
        if (wake_on_radio && !c.to) typed.push_back(dice.below(2) ? kWakeupPreamble : kWorPeriod);
        std::vector<Step> settings;
        for (const Typed& t : typed) {
            if (dice.below(3) == 0) continue;
            Step s{t.panel, t.control, Act::Type};
            s.value = typed_value(dice, s);
            settings.push_back(s);
        }
        if (c.to) settings.push_back({&MainPnlNum, c.to->rx_box, Act::Click});
        return settings;
    }

    static std::vector<Step> shuffled(std::vector<Step> steps, Dice& dice) {
        for (std::size_t i = steps.size(); i > 1; --i)
            std::swap(steps[i - 1], steps[dice.below(i)]);
        return steps;
    }

    // The steps from the template in the case's first mode, then Calculate and Save.
    Outcome run(const Case& c, const std::vector<Step>& order) {
        begin(c.from);
        if (c.ack) apply({&MainPnlNum, MAINPNL_ACK, Act::Click});
        // What the user set of the period: the template's, or what typing it stores.
        double set = state_get_requested_packetper();
        for (const Step& s : order) {
            EXPECT_TRUE(testsupport::can_do(s.panel, s.control, s.act))
                << describe(s) << " cannot be done, after:" << trace_text();
            apply(s);
            if (types_period(s)) {
                const double held = ui::held_in_range(*s.panel, s.control, s.value);
                set = held > 0 ? held : 1.0;
            }
        }
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        return {saved_files(), state_get_packetper(), state_get_requested_packetper() > set,
                trace_text()};
    }

    // Both orders give the same files; where their periods differ, only because one raised its
    // period above the other's, both give the same files with the larger period typed after.
    void expect_same_project(const Case& c, const std::vector<Step>& a,
                             const std::vector<Step>& b) {
        const Outcome first = run(c, a);
        const Outcome second = run(c, b);
        if (first.period == second.period) {
            EXPECT_THAT(differing_files(first.files, second.files), IsEmpty())
                << "first order:" << first.applied << "\nsecond order:" << second.applied;
            return;
        }
        const Outcome& larger = first.period > second.period ? first : second;
        EXPECT_TRUE(larger.raised)
            << "periods " << first.period << " s and " << second.period
            << " s, the larger not raised by the exchange; first order:" << first.applied
            << "\nsecond order:" << second.applied;
        const Step period{&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, larger.period};
        std::vector<Step> a_then(a), b_then(b);
        a_then.push_back(period);
        b_then.push_back(period);
        const Outcome first_then = run(c, a_then);
        const Outcome second_then = run(c, b_then);
        EXPECT_EQ(first_then.period, larger.period);
        EXPECT_EQ(second_then.period, larger.period);
        EXPECT_THAT(differing_files(first_then.files, second_then.files), IsEmpty())
            << "first order:" << first_then.applied << "\nsecond order:" << second_then.applied;
    }
};

TEST_F(ActionOrders, TwoOrdersOfTheSameSettingsGiveTheSameProject) {
    for (const std::uint32_t seed : kSeeds)
        for (const Start& from : kStarts)
            for (const Start* to :
                 {static_cast<const Start*>(nullptr), &kStarts[0], &kStarts[1], &kStarts[2]}) {
                if (to == &from) continue;
                const Case c{from, to, seed % 2 == 0, seed};
                SCOPED_TRACE(c.name());
                Dice dice(seed * 7919 + static_cast<std::uint32_t>(from.rx_box * 31) +
                          static_cast<std::uint32_t>(to ? to->rx_box : 0));
                const std::vector<Step> settings = draw_settings(c, dice);
                expect_same_project(c, shuffled(settings, dice), shuffled(settings, dice));
            }
}

// Orders that the random ones found giving other files, each the same settings in the order
// that gave one file and in the order that gave the other.
TEST_F(ActionOrders, FoundOrdersGiveTheSameProject) {
    const Start& continuous = kStarts[0];
    const Start& synchronized = kStarts[2];
    const Step prestart{&SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, Act::Type, 1.5};
    const Step one_mhz{&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 1e6};
    const Step to_continuous{&MainPnlNum, MAINPNL_RXCONT, Act::Click};
    const Step to_synchronized{&MainPnlNum, MAINPNL_RXSYNC, Act::Click};
    const Step rate{&PhyPnlNum, PHY_BR, Act::Type, 3.653};
    const Step short_period{&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 0.004};
    const Step preamble{&FramingPnlNum, FRAMING_PREALEN, Act::Type, 552};
    const Step long_period{&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 100};
    const Step timeout{&SynctimingPnlNum, SYNCTIMING_IACQTO, Act::Type, 86400};
    const Step ppm{&SynctimingPnlNum, SYNCTIMING_LPOSCPPM, Act::Type, 20};
    const Step period_600{&SynctimingPnlNum, SYNCTIMING_PACKETPER, Act::Type, 600};
    const Step resync_timeout{&SynctimingPnlNum, SYNCTIMING_REACQTO, Act::Type, 255};
    const struct {
        const Start& from;
        std::vector<Step> first, second;
    } found[] = {
        // The prestart time rounded at 1 MHz from the 50 ticks of 32768 Hz that 1.5 ms showed:
        // 1526 ticks instead of 1500.
        {synchronized, {prestart, one_mhz}, {one_mhz, prestart}},
        // The margins of continuous receive stayed those of the period before the rules raised
        // it, and the synchronized mode kept them: 0.922 ms instead of 1.031 ms.
        {continuous,
         {one_mhz, rate, short_period, preamble, to_synchronized},
         {to_synchronized, one_mhz, rate, short_period, preamble}},
        // The period limited to the 74.307 s that the synchronized slave counts stayed so in
        // continuous receive, which counts the 100 s typed.
        {synchronized, {long_period, to_continuous}, {to_continuous, long_period}},
        // So did the power-up time-out limited to the 4294.967 s of 1 MHz ticks,
        {synchronized, {one_mhz, timeout, to_continuous}, {to_continuous, one_mhz, timeout}},
        // and the re-synchronization time-out limited to 218 periods of 600 s at 20 ppm.
        {synchronized,
         {ppm, period_600, resync_timeout, to_continuous},
         {to_continuous, ppm, period_600, resync_timeout}},
    };
    for (const auto& f : found) {
        const Case c{f.from, nullptr, false, 0};
        expect_same_project(c, f.first, f.second);
    }
}

} // namespace
