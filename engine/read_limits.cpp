/*
 * Reports when a number read from a state file lies outside the range of the numeric control for
 * its setting, and builds the warning text for it. read_setting_held looks up the setting in
 * read_held and divides the read number into the control's unit. It takes the setting's present
 * value from a state getter or, where there is none, from the control, and passes both to
 * read_value_held. That function returns one AppliedLimit naming the setting, its panel, the
 * control's range and the present value, or nothing when the range keeps the number unchanged.
 * Panel handles are read through pointers only when a warning is made.
 */
#include "engine/read_limits.h"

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
    // The unit follows the number directly, so it carries its own leading space; "" leaves a bare
    // count. For example, 0.25 with 3 decimals and " s" gives "0.250 s".
    return text + std::string(unit);
}

// A setting of the main panel, the physical-layer panel, the framing panel or the timing
// panel.
constexpr HeldSetting main_panel(const char* what, int control, const char* unit, int decimals) {
    return {what, "the main panel", &MainPnlNum, control, unit, decimals};
}
constexpr HeldSetting phy_panel(const char* what, int control, const char* unit, int decimals) {
    return {what, "the physical-layer panel", &PhyPnlNum, control, unit, decimals};
}
// Framing settings are whole bits, bytes or positions, so their decimals are always 0.
constexpr HeldSetting framing_panel(const char* what, int control, const char* unit) {
    return {what, "the framing panel", &FramingPnlNum, control, unit, 0};
}
constexpr HeldSetting timing_panel(const char* what, int control, const char* unit, int decimals) {
    return {what, "the timing panel", &SynctimingPnlNum, control, unit, decimals};
}

// Ties a ReadSetting to the control that holds it. per_unit converts the setter's unit into the
// control's unit.
struct ReadHeld {
    ReadSetting setting;
    HeldSetting held;
    // What the setting is now, in the control's unit, where the record keeps it; none for a
    // setting that its control is.
    double (*now)() = nullptr;
    double per_unit = 1; // units of the setter per unit of the control: 1e6 Hz a MHz
};
// Searched linearly by read_setting_held, and the first match wins. A ReadSetting with no entry
// here never yields a warning. Entries with a null now are read back from their control, and
// per_unit stays 1 where setter and control share a unit.
const ReadHeld read_held[] = {
    {ReadSetting::PacketPeriod, main_panel(PACKET_PERIOD_SETTING, MAINPNL_PACKETGAP, " s", 3),
     state_get_packetper},
    {ReadSetting::WorPeriod,
     {"The wake-on-radio period", "the Wake on Radio panel", &WORPnlNum, WORPNL_WORPER, " ms", 0},
     [] { return 1.0 * state_get_worper(); }},
    {ReadSetting::AckRetransmissions,
     main_panel("The maximum number of retransmissions", MAINPNL_ACKNRRETX, "", 0),
     [] { return 1.0 * state_get_ack_nr_retx(); }},
    {ReadSetting::Carrier, phy_panel("The carrier frequency", PHY_FREQ, " MHz", 4), nullptr, 1e6},
    {ReadSetting::CrystalFrequency, phy_panel("The crystal frequency", PHY_FXTAL, " MHz", 4),
     nullptr, 1e6},
    {ReadSetting::SymbolRate, phy_panel("The symbol rate", PHY_BR, " kS/s", 3), nullptr, 1e3},
    {ReadSetting::TransmitPower, phy_panel("The transmit power", PHY_TXPWR, " dBm", 1)},
    {ReadSetting::CrystalCapacitance,
     phy_panel("The crystal capacitance (XTALCAP)", PHY_XTALCAP, "", 0)},
    {ReadSetting::Channels, phy_panel("The number of channels", PHY_NRCHANNELS, "", 0)},
    {ReadSetting::ChannelStatePeriod,
     phy_panel(CHANNELSTATE_PERIOD_SETTING, PHY_CHNSTATEPER, " ms", 0)},
    {ReadSetting::BusyThreshold, phy_panel("The busy threshold", PHY_CHANBUSYTHR, " dBm", 0)},
    {ReadSetting::LbtRetries,
     phy_panel("The maximum number of listen-before-talk retries", PHY_LBTRETRIES, "", 0)},
    {ReadSetting::PreambleLength, framing_panel("The preamble length", FRAMING_PREALEN, " bits"),
     [] { return 1.0 * state_get_preamble_len(); }},
    {ReadSetting::PreambleAppendBits,
     framing_panel("The number of appended preamble bits", FRAMING_PREAAPPENDBITS, " bits"),
     [] { return 1.0 * state_get_preamble_appendbits(); }},
    {ReadSetting::WakeupPreamble,
     framing_panel(WAKEUP_PREAMBLE_SETTING, FRAMING_WORPREALENMS, " ms"),
     [] { return 1.0 * state_get_wakeup_preamble_len_ms(); }},
    {ReadSetting::SyncWordLength, framing_panel("The sync word length", FRAMING_SYNCLEN, " bits"),
     [] { return 1.0 * state_get_syncword_len(); }},
    {ReadSetting::LenPos, framing_panel("The position of the length byte", FRAMING_LENPOS, ""),
     [] { return 1.0 * state_get_lenpos(); }},
    {ReadSetting::LenBits, framing_panel("The width of the length byte", FRAMING_LENBITS, " bits"),
     [] { return 1.0 * state_get_lenbits(); }},
    {ReadSetting::AddressLength, framing_panel("The address length", FRAMING_ADDRLEN, " bytes"),
     [] { return 1.0 * state_get_addrlen(); }},
    {ReadSetting::CounterPosition,
     framing_panel("The position of the packet counter", FRAMING_COUNTERPOS, ""),
     [] { return 1.0 * state_get_counter_pos(); }},
    {ReadSetting::MacLength, framing_panel("The MAC header length", FRAMING_MACLEN, " bytes"),
     [] { return 1.0 * state_get_maclen(); }},
    {ReadSetting::AckCounterPosition,
     framing_panel("The position of the sequence number", FRAMING_ACKCOUNTERPOS, ""),
     [] { return 1.0 * state_get_ackcounterpos(); }},
    {ReadSetting::SenderAddressPosition,
     framing_panel("The position of the sender's address", FRAMING_SENDERADDRPOS, ""),
     [] { return 1.0 * state_get_senderaddrpos(); }},
    {ReadSetting::LpxoscFrequency,
     timing_panel("The LPXOSC frequency", SYNCTIMING_LPOSCFREQ, " Hz", 1)},
    {ReadSetting::LpxoscPrecision,
     timing_panel("The LPXOSC precision", SYNCTIMING_LPOSCPPM, " ppm", 1)},
    {ReadSetting::ResyncAfterLostPackets,
     timing_panel("The number of lost packets before re-synchronization", SYNCTIMING_REACQN,
                  " packets", 0)},
};

// The number that the control holds, as a double.
double control_value(const HeldSetting& s) {
    // Serves settings kept only in their control. After the setter has taken the read number, the
    // control shows what it actually kept.
    double v = 0;
    GetCtrlVal(*s.panel, s.control, &v);
    return v;
}

} // namespace

// The bounds come from the control's own attributes, so a changed panel range shows up in the text
// without edits here. Two %.15g numbers, " to " and the end fit in 64 characters.
std::string held_range_text(int panel, int control, const char* unit) {
    double min = 0, max = 0;
    GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, &min);
    GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, &max);
    char text[64];
    // Fifteen digits: 1 MHz in Hz without an exponent.
    std::snprintf(text, sizeof text, "%.15g to %.15g", min, max);
    return text + std::string(unit);
}

AppliedLimits read_value_held(const HeldSetting& s, double read, double now) {
    // held_in_range gives what the control would keep, and exact equality means the number fits.
    // For example, a period of 100 read against a range of 0.01 to 60 comes back different, so a
    // limit is made.
    if (ui::held_in_range(*s.panel, s.control, read) == read) return {};
    return AppliedLimit{
        s.what, std::string(s.what) + " of the project lies beyond what " + s.holder + " holds (" +
                    held_range_text(*s.panel, s.control, s.unit) + ").\nIt has been limited to " +
                    number_text(now, s.decimals, s.unit) + "."};
}

// For Carrier, a read of 868e6 Hz divided by per_unit 1e6 is checked as 868 MHz against the
// control's range.
AppliedLimits read_setting_held(ReadSetting setting, double read) {
    for (const ReadHeld& r : read_held)
        if (r.setting == setting)
            // Divided as the setter divides, so that a number on the range's edge is on it.
            return read_value_held(r.held, read / r.per_unit,
                                   r.now ? r.now() : control_value(r.held));
    // A setting absent from read_held is never reported.
    return {};
}
