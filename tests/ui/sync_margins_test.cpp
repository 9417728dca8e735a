// The receive margins of the synchronized slave, from the template project: the formula's for
// the packet period in use, whichever path set that period, in every receive mode; typed by
// hand, kept until the period, the clock, its precision or the symbol rate changes; through
// Save and Open as saved.
#include "engine/compute_timing.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "support/user_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::Act;
using testsupport::kStarts;
using testsupport::Step;

const testsupport::Start& continuous = kStarts[0];
const testsupport::Start& synchronized = kStarts[2];

double shown(int control) {
    double v = 0;
    GetCtrlVal(SynctimingPnlNum, control, &v);
    return v;
}

// The margins, s, that the formula gives for the period in use, on whole ticks.
double formula_margin() {
    const double f = get_lpxoscfrequency();
    return granularize_time(compute_rxmargin(state_get_packetper(), f, get_lposc_ppm()), f);
}

double formula_margin_after_resync() {
    const double f = get_lpxoscfrequency();
    return granularize_time(
        compute_rxmargin_after_resync(state_get_packetper(), f, get_lposc_ppm()), f);
}

class SyncMargins : public testsupport::UserActionFixture {
  protected:
    void expect_formula_margins(const std::string& where) {
        EXPECT_EQ(get_rx_margin(), formula_margin()) << where;
        EXPECT_EQ(get_rx_margin_after_resync(), formula_margin_after_resync()) << where;
    }

    // Calculate and Save; Open of what was saved says nothing and saves the same bytes.
    testsupport::SavedFiles save_open_save() {
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        const testsupport::SavedFiles files = saved_files();
        open_project(ui_, files.front().second);
        EXPECT_THAT(std::exchange(ui_.messages, {}), IsEmpty()) << "reopening the saved project";
        calcregs();
        EXPECT_EQ(saveout(0), 0);
        EXPECT_THAT(differing_files(files, saved_files()), IsEmpty());
        show_panels();
        return files;
    }
};

std::string limited_to_74_307() {
    return "Warning: The packet period is longer than the firmware can count.\nIt has been "
           "limited to 74.307 s.";
}

// At 32768 Hz and 200 ppm the slave counts 74.307 s: typed once or twice beyond that, in the
// main panel or the timing panel, the margins are those of 74.307 s, and so is the window that
// the firmware gets.
TEST_F(SyncMargins, APeriodTypedTwiceBeyondTheLimitHasTheMarginsOfTheLimit) {
    const struct {
        const int* panel;
        int control;
        double first, second;
    } cases[] = {
        {&MainPnlNum, MAINPNL_PACKETGAP, 100, 200},
        {&MainPnlNum, MAINPNL_PACKETGAP, 86400, 87264},
        {&SynctimingPnlNum, SYNCTIMING_PACKETPER, 100, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        begin(synchronized);
        for (const double typed : {c.first, c.second}) {
            EXPECT_THAT(apply({c.panel, c.control, Act::Type, typed}),
                        ElementsAre(limited_to_74_307()));
            EXPECT_EQ(state_get_packetper(), 74.307);
            EXPECT_NEAR(shown(SYNCTIMING_RXMARGIN), 3.906, 0.0005);
            EXPECT_NEAR(shown(SYNCTIMING_RXMARGINRESYNC), 38.635, 0.0005);
            expect_formula_margins("typed " + std::to_string(typed));
        }
        const testsupport::SavedFiles files = save_open_save();
        EXPECT_THAT(generated("config.c"),
                    HasSubstr("qmradio_sync_slave_rxwindow[] = { 2811, 535, 1303 };"));
        EXPECT_NEAR(shown(SYNCTIMING_RXMARGIN), 3.906, 0.0005);
    }
}

// Continuous receive at 1 MHz and 3.653 kS/s: the period typed as 0.004 s is raised to what
// the packet needs, 0.058472 s, and a preamble of 552 bits raises it to 0.229291 s; the margins
// follow each raise, and the synchronized mode gets those of 0.229291 s: 1.031 ms.
TEST_F(SyncMargins, MarginsFollowThePeriodThatTheRulesRaiseInEveryMode) {
    begin(continuous);
    const Step steps[] = {
        {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 1e6},
        {&PhyPnlNum, PHY_BR, Act::Type, 3.653},
        {&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 0.004},
        {&FramingPnlNum, FRAMING_PREALEN, Act::Type, 552},
        {&MainPnlNum, MAINPNL_RXSYNC, Act::Click},
    };
    for (const Step& s : steps) {
        apply(s);
        expect_formula_margins(describe(s));
    }
    EXPECT_NEAR(state_get_packetper(), 0.229291, 5e-7);
    EXPECT_NEAR(shown(SYNCTIMING_RXMARGIN), 1.031, 0.0005);
    save_open_save();
    EXPECT_NEAR(shown(SYNCTIMING_RXMARGIN), 1.031, 0.0005);
}

// Margins typed by hand stay through other edits, a switch of mode and Save and Open; a change
// of the period, be it typed or raised by the rules, of the clock, its precision or the symbol
// rate gives them back to the formula.
TEST_F(SyncMargins, HandTypedMarginsStayUntilAnInputOfTheirFormulaChanges) {
    const Step other_edits[] = {
        {&SynctimingPnlNum, SYNCTIMING_IACQTO, Act::Type, 100},
        {&SynctimingPnlNum, SYNCTIMING_RXTALPRESTART, Act::Type, 2},
        {&MainPnlNum, MAINPNL_RXCONT, Act::Click},
        {&MainPnlNum, MAINPNL_RXSYNC, Act::Click},
    };
    const Step changes[] = {
        {&MainPnlNum, MAINPNL_PACKETGAP, Act::Type, 2},
        {&SynctimingPnlNum, SYNCTIMING_PACKETPER, Act::Type, 2},
        // 65535 bits at 10 kS/s need 7.9 s.
        {&FramingPnlNum, FRAMING_PREALEN, Act::Type, 65535},
        {&SynctimingPnlNum, SYNCTIMING_LPOSCFREQ, Act::Type, 32000},
        {&SynctimingPnlNum, SYNCTIMING_LPOSCPPM, Act::Type, 50},
        {&PhyPnlNum, PHY_BR, Act::Type, 20},
    };
    for (const Step& change : changes) {
        SCOPED_TRACE(describe(change));
        begin(synchronized);
        apply({&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::DoubleClick});
        apply({&SynctimingPnlNum, SYNCTIMING_RXMARGIN, Act::Type, 9});
        apply({&SynctimingPnlNum, SYNCTIMING_RXMARGINRESYNC, Act::Type, 90});
        const double margin = get_rx_margin();
        const double after_resync = get_rx_margin_after_resync();
        ASSERT_NE(margin, formula_margin());
        for (const Step& s : other_edits) {
            apply(s);
            show_panels();
        }
        save_open_save();
        EXPECT_EQ(get_rx_margin(), margin);
        EXPECT_EQ(get_rx_margin_after_resync(), after_resync);

        apply(change);
        expect_formula_margins("after the change");
    }
}

} // namespace
