#pragma once
// What a user types and clicks on the mode, timing, PHY, framing and wake-on-radio panels, as
// steps that a test draws at random and replays, and a project fixture that applies them from a
// receive mode of the template project and keeps what Save wrote.
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/ui/model.h"
#include "platform/ui/uir.h"
#include "support/accepting_frontend.h"
#include "support/project_fixture.h"
#include "ui/gui_newprojectpnl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

enum class Act { Type, Click, DoubleClick };

// One user action on a control of a panel, by the panel's handle.
struct Step {
    const int* panel;
    int control;
    Act act;
    double value = 0; // typed; an int control takes it as an int
};

// The receive modes that the steps start from, by their boxes on the main panel; the
// synchronized mode brings the LPXOSC-timed transmit that the rules force.
struct Start {
    const char* name;
    int rx_box;
};
inline const Start kStarts[] = {
    {"continuous", MAINPNL_RXCONT},
    {"wake-on-radio", MAINPNL_WOR},
    {"synchronized", MAINPNL_RXSYNC},
};

// Draws from the raw numbers of the engine, which are the same with every standard library.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : gen_(seed) {}
    std::size_t below(std::size_t n) { return gen_() % n; }
    double unit() { return gen_() / 4294967295.0; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

  private:
    std::mt19937 gen_;
};

inline const uir::Control& def_of(const Step& s) {
    return ui::find_control(*s.panel, s.control)->def;
}

inline bool takes_int(const Step& s) {
    return def_of(s).type != uir::ValueType::Double;
}

// The shortest text that reads back as v.
inline std::string number_text(double v) {
    std::array<char, 32> chars{};
    return std::string(chars.data(), std::to_chars(chars.begin(), chars.end(), v).ptr);
}

inline std::string describe(const Step& s) {
    const std::string& name = def_of(s).constant;
    switch (s.act) {
    case Act::Type:
        return name + " typed " + number_text(s.value);
    case Act::Click:
        return name + " clicked";
    case Act::DoubleClick:
        return name + " double-clicked";
    }
    return name;
}

// What the user can do with the control now: its panel and the control shown and not dimmed,
// and for typing, not an indicator.
inline bool can_do(const int* panel, int control, Act act) {
    int shown = 0, visible = 0, dimmed = 1, mode = VAL_INDICATOR;
    GetPanelAttribute(*panel, ATTR_VISIBLE, &shown);
    GetCtrlAttribute(*panel, control, ATTR_VISIBLE, &visible);
    GetCtrlAttribute(*panel, control, ATTR_DIMMED, &dimmed);
    GetCtrlAttribute(*panel, control, ATTR_CTRL_MODE, &mode);
    return shown && visible && !dimmed && (act != Act::Type || mode == VAL_HOT);
}

// A value for the control, as typed: mostly within its range, drawn evenly over the decades of a
// wide one and with a few digits after the point, sometimes at its ends, and sometimes beyond
// them, which a control that checks its range holds and the rules limit in the others.
inline double typed_value(Dice& dice, const Step& s) {
    double lo = 0, hi = 0;
    GetCtrlAttribute(*s.panel, s.control, ATTR_MIN_VALUE, &lo);
    GetCtrlAttribute(*s.panel, s.control, ATTR_MAX_VALUE, &hi);
    const double span = std::max(hi - lo, 1.0);
    double v = 0;
    switch (dice.below(10)) {
    case 0:
        v = lo;
        break;
    case 1:
        v = hi;
        break;
    case 2:
        v = lo - span * dice.unit();
        break;
    case 3:
        v = hi + span * dice.unit();
        break;
    default: {
        const double floor = std::max(lo, hi * 1e-6);
        v = lo >= 0 && hi > 1000 * floor && dice.below(2)
                ? std::exp(dice.between(std::log(floor), std::log(hi)))
                : dice.between(lo, hi);
    }
    }
    const int digits = takes_int(s) ? 0 : static_cast<int>(dice.below(def_of(s).precision + 2));
    const double scale = std::pow(10.0, digits);
    v = std::round(v * scale) / scale;
    // Typed into the packet period this number switches the extended mode on.
    if (s.control == MAINPNL_PACKETGAP && v == 9813.0) v = 9812.0;
    return v;
}

// The lines of b that differ from those of a, numbered from 1.
inline std::vector<std::string> differing_lines(const std::string& a, const std::string& b) {
    std::istringstream in_a(a), in_b(b);
    std::vector<std::string> diff;
    std::string la, lb;
    for (int n = 1; in_a || in_b; ++n) {
        const bool got_a = static_cast<bool>(std::getline(in_a, la));
        const bool got_b = static_cast<bool>(std::getline(in_b, lb));
        if (!got_a) la = "(none)";
        if (!got_b) lb = "(none)";
        if ((got_a || got_b) && la != lb)
            diff.push_back(std::to_string(n) + ": " + la + "  ->  " + lb);
    }
    return diff;
}

// The state file and the six generated files, by name, as Save wrote them.
using SavedFiles = std::vector<std::pair<std::string, std::string>>;

class UserActionFixture : public ProjectFixture {
  protected:
    void TearDown() override {
        RecordProperty("warnings", warnings_);
        ProjectFixture::TearDown();
    }

    // The template project in the start's receive mode, with the panels of the steps open.
    void begin(const Start& start) {
        trace_.clear();
        open_project(ui_, template_state_);
        EXPECT_THAT(std::exchange(ui_.messages, {}), ::testing::IsEmpty())
            << "opening the template";
        show_panels();
        apply({&MainPnlNum, start.rx_box, Act::Click});
    }

    static void show_panels() {
        for (const int panel : {PhyPnlNum, FramingPnlNum, SynctimingPnlNum})
            DisplayPanel(panel);
    }

    // The action, and what it said: warnings only, at most one.
    std::vector<std::string> apply(const Step& s) {
        trace_.push_back(describe(s));
        switch (s.act) {
        case Act::Type:
            if (takes_int(s))
                ui_.commit_value(*s.panel, s.control, static_cast<int>(s.value));
            else
                ui_.commit_value(*s.panel, s.control, s.value);
            break;
        case Act::Click:
            ui_.click(*s.panel, s.control);
            break;
        case Act::DoubleClick:
            ui_.double_click(*s.panel, s.control);
            break;
        }
        const std::vector<std::string> said = std::exchange(ui_.messages, {});
        EXPECT_LE(said.size(), 1u) << "one action, one message";
        for (const std::string& m : said) {
            EXPECT_EQ(m.rfind("Warning: ", 0), 0u) << m;
            ++warnings_;
        }
        return said;
    }

    SavedFiles saved_files() const {
        SavedFiles files = {{STATE_FILE_NAME, project_dir_.text_of(STATE_FILE_NAME).value_or("")}};
        for (const char* name : CODE_SNIPPETS_FILES)
            files.emplace_back(name, generated(name));
        return files;
    }

    // The lines in which each file of b differs from that of a, under its name.
    static std::vector<std::string> differing_files(const SavedFiles& a, const SavedFiles& b) {
        std::vector<std::string> diff;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (const std::string& line : differing_lines(a[i].second, b[i].second))
                diff.push_back(a[i].first + " " + line);
        return diff;
    }

    // The steps applied so far, one a line.
    std::string trace_text() const {
        std::string text;
        for (const std::string& t : trace_)
            text += "\n  " + t;
        return text;
    }

    // The failed checks of the test so far.
    static int failures() {
        const ::testing::TestResult& r =
            *::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < r.total_part_count(); ++i)
            n += r.GetTestPartResult(i).failed();
        return n;
    }

    AcceptingFrontEnd ui_;
    std::vector<std::string> trace_; // the steps since begin
    int warnings_ = 0;
};

} // namespace testsupport
