// Random sequences of what a user types and clicks on the mode, timing, PHY, framing and
// wake-on-radio panels, from each receive mode. After each action the rules have settled: a
// second pass changes neither the settings record nor a panel and holds nothing, telling at
// most what stands (an exchange that the period cannot fit), which the action told if it told
// anything; the action has said its limits in at most one warning. After each sequence the
// project saves, opens again telling only what stands, stays saved and saves the same bytes,
// and every constant it generates fits its type.
#include "engine/applied_limits.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/fileio.h"
#include "support/panel_snapshot.h"
#include "support/user_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::IsEmpty;
using testsupport::Act;
using testsupport::Dice;
using testsupport::differing_lines;
using testsupport::kStarts;
using testsupport::panel_snapshot;
using testsupport::Start;
using testsupport::Step;

// What a random sequence may do, and how often, against the others that the panels allow then.
struct Choice {
    const int* panel;
    int control;
    Act act;
    int weight;
};
const Choice kChoices[] = {
    {&SynctimingPnlNum, SYNCTIMING_PACKETPER, Act::Type, 4},
    {&SynctimingPnlNum, SYNCTIMING_IACQTO, Act::Type, 3},
    {&SynctimingPnlNum, SYNCTIMING_REACQN, Act::Type, 2},
    {&SynctimingPnlNum, SYNCTIMING_REACQTO, Act::Type, 3},
    {&SynctimingPnlNum, SYNCTIMING_REACQPAUSE, Act::Type, 3},
    {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 5},
    {&SynctimingPnlNum, SYNCTIMING_LPOSCPPM, Act::Type, 4},
    {&SynctimingPnlNum, SYNCTIMING_PUDELAY, Act::Type, 3},
    {&SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, Act::Type, 2},
    {&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::DoubleClick, 1},
    {&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::Type, 2},
    {&SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, Act::Type, 2},
    {&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 5},
    {&MainPnlNum, MAINPNL_ACK, Act::Click, 2},
    {&MainPnlNum, MAINPNL_ACKNRRETX, Act::Type, 3},
    {&MainPnlNum, MAINPNL_RXCONT, Act::Click, 1},
    {&MainPnlNum, MAINPNL_WOR, Act::Click, 1},
    {&MainPnlNum, MAINPNL_RXSYNC, Act::Click, 1},
    {&MainPnlNum, MAINPNL_TX_PERIODIC, Act::Click, 1},
    {&MainPnlNum, MAINPNL_TX_PERIODICX, Act::Click, 1},
    {&MainPnlNum, MAINPNL_TX_ONDEMAND, Act::Click, 1},
    {&MainPnlNum, MAINPNL_WORBUT, Act::Click, 1},
    {&PhyPnlNum, PHY_BR, Act::Type, 4},
    {&FramingPnlNum, FRAMING_PREALEN, Act::Type, 3},
    {&FramingPnlNum, FRAMING_WORPREALENMS, Act::Type, 3},
    {&WORPnlNum, WORPNL_WORPER, Act::Type, 3},
};

constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5};
constexpr int kActionsPerSequence = 40;

using Bytes = std::vector<unsigned char>;
Bytes bytes_of_state() {
    Bytes b(sizeof state);
    std::memcpy(b.data(), &state, sizeof state);
    return b;
}

// The offsets of the settings record at which b differs from a.
std::vector<std::size_t> differing_bytes(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> diff;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) diff.push_back(i);
    return diff;
}

bool can_do(const Choice& c) {
    return testsupport::can_do(c.panel, c.control, c.act);
}

class ActionSequences : public testsupport::UserActionFixture {
  protected:
    // Margins unlocked in an earlier sequence stay so: the steps say it, to be replayed.
    void begin(const Start& start) {
        UserActionFixture::begin(start);
        if (can_do({&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::Type, 0}))
            apply({&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::DoubleClick});
    }

    // One of the actions that the panels allow now, drawn by weight.
    Step draw(Dice& dice) {
        std::vector<const Choice*> open;
        int total = 0;
        for (const Choice& c : kChoices)
            if (can_do(c)) {
                open.push_back(&c);
                total += c.weight;
            }
        int pick = static_cast<int>(dice.below(static_cast<std::size_t>(total)));
        const Choice* c = open.front();
        for (const Choice* o : open) {
            c = o;
            if ((pick -= o->weight) < 0) break;
        }
        Step s{c->panel, c->control, c->act};
        if (s.act == Act::Type) s.value = typed_value(dice, s);
        return s;
    }

    // A second pass of the rules and of the panels' refresh changes nothing and holds nothing;
    // what it tells as it stands an action that said something said too (an action that runs
    // no rule, as unlocking a margin, says nothing).
    void expect_rules_settled() {
        const Bytes settings = bytes_of_state();
        const std::string panels = panel_snapshot();
        const AppliedLimits again = housekeeping_state();
        housekeeping_gui();
        EXPECT_FALSE(again.held()) << again.text();
        if (!again.empty() && !said_.empty()) {
            EXPECT_THAT(said_, ::testing::HasSubstr(again.text()));
        }
        EXPECT_THAT(differing_bytes(settings, bytes_of_state()), IsEmpty())
            << "offsets of the settings record that a second pass changed";
        EXPECT_THAT(differing_lines(panels, panel_snapshot()), IsEmpty())
            << "panel lines that a second pass changed";
    }

    void expect_saved(const testsupport::SavedFiles& files, const char* how) {
        EXPECT_EQ(saveout(0), 0) << how;
        EXPECT_THAT(differing_files(files, saved_files()), IsEmpty()) << how;
    }

    // Calculate and Save; every constant in its type; Open of what was saved says only what
    // the rules tell of it as it stands and leaves it saved, and Save, before and after
    // Calculate, writes the same bytes.
    void expect_save_open_save_identical() {
        calcregs();
        ASSERT_EQ(saveout(0), 0);
        expect_constants_in_their_types();
        const auto files = saved_files();
        const AppliedLimits standing = housekeeping_state();
        open_project(ui_, files.front().second);
        EXPECT_EQ(std::exchange(ui_.messages, {}),
                  standing.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{"Warning: " + standing.text()})
            << "reopening the saved project";
        EXPECT_EQ(wlstate, WlState::Saved);
        expect_saved(files, "saved as opened");
        calcregs();
        expect_saved(files, "saved after Calculate");
    }

    // The steps, each followed by the check of the rules; then the checks of Save and Open.
    // A failure names the steps that led to it, and ends the sequence.
    template <class Next> void run(const Start& start, int steps, Next next) {
        const int failures_before = failures();
        const auto failed_here = [&](const char* what) {
            if (failures() == failures_before) return false;
            ADD_FAILURE() << what << " from " << start.name << ", after:" << trace_text();
            return true;
        };
        begin(start);
        for (int i = 0; i < steps; ++i) {
            const std::vector<std::string> said = apply(next(i));
            said_ = said.empty() ? "" : said.front();
            expect_rules_settled();
            if (failed_here("the rules")) return;
        }
        expect_save_open_save_identical();
        failed_here("save and open");
    }

    std::string said_; // the message of the last action; "" for none
};

TEST_F(ActionSequences, RandomSequencesLeaveSettledRulesAndAProjectThatReopensAsSaved) {
    for (const Start& start : kStarts)
        for (const std::uint32_t seed : kSeeds) {
            SCOPED_TRACE(std::string(start.name) + ", seed " + std::to_string(seed));
            Dice dice(seed);
            run(start, kActionsPerSequence, [&](int) { return draw(dice); });
        }
    // The sequences reach the limits that the rules apply.
    EXPECT_GT(warnings_, 0);
}

// Sequences that the random ones found, each ending in a project that did not open or save as
// it was saved.
TEST_F(ActionSequences, FoundSequencesLeaveSettledRulesAndAProjectThatReopensAsSaved) {
    const Start& continuous = kStarts[0];
    const Start& wake_on_radio = kStarts[1];
    const Start& synchronized = kStarts[2];
    const struct {
        const Start& start;
        std::vector<Step> steps;
    } found[] = {
        // The rules set the decimation filter up for a bandwidth beyond what the register
        // computation takes: Open changed the registers that Save had written.
        {continuous, {{&PhyPnlNum, PHY_BR, Act::Type, 2000}}},
        // Open left the timing panel's period at its set-up 1 s, so the rules took the read
        // period for a change and computed the typed margins anew.
        {synchronized,
         {{&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 2.5},
          {&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::DoubleClick},
          {&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::Type, 5}}},
        // The period limited to 11.120 s read back an ulp above it (ms times 0.001), and Open
        // limited it again with a warning.
        {synchronized,
         {{&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 19729.26},
          {&SynctimingPnlNum, SYNCTIMING_LPOSCPPM, Act::Type, 2219.6},
          {&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 38}}},
        // A typed period read back an ulp off (61940015.1 ms / 1000), which the time-out's
        // 255 periods carried into the printed window.
        {continuous,
         {{&MainPnlNum, MAINPNL_TX_ONDEMAND, Act::Click},
          {&SynctimingPnlNum, SYNCTIMING_REACQTO, Act::Type, 255},
          {&SynctimingPnlNum, SYNCTIMING_PACKETPER, Act::Type, 61940.0151}}},
        // The longest period of the LPXOSC-timed master (5295.172 s at 811110 Hz) computed an
        // ulp above what the file reads back: a warning on Open.
        {continuous,
         {{&MainPnlNum, MAINPNL_TX_PERIODICX, Act::Click},
          {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 811110},
          {&MainPnlNum, MAINPNL_ACK, Act::Click},
          {&MainPnlNum, MAINPNL_ACKNRRETX, Act::Type, 255},
          {&FramingPnlNum, FRAMING_PREALEN, Act::Type, 65535},
          {&PhyPnlNum, PHY_BR, Act::Type, 0.1}}},
        // The period that the acknowledged exchange needs, finer than the file's ns: read back
        // a fraction of a ns off, it moved the re-synchronization window by a tick of 1 MHz.
        {wake_on_radio,
         {{&MainPnlNum, MAINPNL_ACK, Act::Click},
          {&PhyPnlNum, PHY_BR, Act::Type, 1727.562904},
          {&MainPnlNum, MAINPNL_ACKNRRETX, Act::Type, 4},
          {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 1e6},
          {&SynctimingPnlNum, SYNCTIMING_REACQTO, Act::Type, 175}}},
        // 8.171 kS/s gave 8171.000000000001 S/s and a bandwidth a hair above 12256.5 Hz, where
        // the file reads back 12256.5: the printed 12.257 kHz became 12.256 kHz.
        {continuous, {{&PhyPnlNum, PHY_BR, Act::Type, 8.171}}},
    };
    for (const auto& f : found)
        run(f.start, static_cast<int>(f.steps.size()), [&](int i) { return f.steps[i]; });
}

} // namespace
