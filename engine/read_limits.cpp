#include "engine/read_limits.h"

#include "engine/settings_phy.h"
#include "engine/state.h"
#include "platform/ui/userint.h"
#include "platform/ui/values.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <cstdio>
#include <limits>

namespace {

// "%.*f" of any double: up to 309 digits, sign, point, the decimals and the end.
std::string number_text(double v, int decimals, const char* unit) {
    char text[std::numeric_limits<double>::max_exponent10 + 32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text + std::string(unit);
}

struct ReadHeld {
    ReadSetting setting;
    HeldSetting held;
    double (*now)();
};
const ReadHeld read_held[] = {
    {ReadSetting::PacketPeriod,
     {PACKET_PERIOD_SETTING, "the main panel", &MainPnlNum, MAINPNL_PACKETGAP, " s", 3},
     state_get_packetper},
    {ReadSetting::WorPeriod,
     {"The wake-on-radio period", "the Wake on Radio panel", &WORPnlNum, WORPNL_WORPER, " ms", 0},
     [] { return 1.0 * state_get_worper(); }},
    {ReadSetting::ChannelStatePeriod,
     {CHANNELSTATE_PERIOD_SETTING, "the physical-layer panel", &PhyPnlNum, PHY_CHNSTATEPER, " ms",
      0},
     [] { return 1.0 * get_phy_channelstate_per(); }},
    {ReadSetting::WakeupPreamble,
     {WAKEUP_PREAMBLE_SETTING, "the framing panel", &FramingPnlNum, FRAMING_WORPREALENMS, " ms", 0},
     [] { return 1.0 * state_get_wakeup_preamble_len_ms(); }},
    {ReadSetting::LenPos,
     {"The position of the length byte", "the framing panel", &FramingPnlNum, FRAMING_LENPOS, "",
      0},
     [] { return 1.0 * state_get_lenpos(); }},
    {ReadSetting::LenBits,
     {"The width of the length byte", "the framing panel", &FramingPnlNum, FRAMING_LENBITS, " bits",
      0},
     [] { return 1.0 * state_get_lenbits(); }},
};

} // namespace

std::string held_range_text(int panel, int control, const char* unit) {
    double min = 0, max = 0;
    GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, &min);
    GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, &max);
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g", min, max);
    return text + std::string(unit);
}

AppliedLimits read_value_held(const HeldSetting& s, double read, double now) {
    if (ui::held_in_range(*s.panel, s.control, read) == read) return {};
    return AppliedLimit{
        s.what, std::string(s.what) + " of the project lies beyond what " + s.holder + " holds (" +
                    held_range_text(*s.panel, s.control, s.unit) + ").\nIt has been limited to " +
                    number_text(now, s.decimals, s.unit) + "."};
}

AppliedLimits read_setting_held(ReadSetting setting, double read) {
    for (const ReadHeld& r : read_held)
        if (r.setting == setting) return read_value_held(r.held, read, r.now());
    return {};
}
