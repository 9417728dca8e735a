#pragma once
// Numbers of a state file beyond what the controls of their settings hold. Each setter holds
// what it is given as its control holds a typed number; a number that Open reads and that is
// held so is told in Open's one warning, with what the setting now is.
#include "engine/applied_limits.h"

#include <string>

// A setting that a numeric control holds, as a warning names it.
struct HeldSetting {
    const char* what;   // as every limit of the setting names it: "The packet period"
    const char* holder; // its panel: "the main panel"
    const int* panel;   // the panel's handle
    int control;
    const char* unit; // after a number in the control's unit: " s"; "" for a count
    int decimals;     // as the control shows its number
};

// The limit of a number that a state file gives for the setting (in its control's unit) where
// the control's range holds it elsewhere, telling what the setting now is (in the same unit):
// "<what> of the project lies beyond what <holder> holds (<min> to <max><unit>).\nIt has been
// limited to <now><unit>."; none where the range takes the number as it is.
AppliedLimits read_value_held(const HeldSetting& s, double read, double now);

// The settings whose numbers Open tells where their controls hold them (the timing panel's
// times: set_read_sync_times), each read in the unit of its setter.
enum class ReadSetting {
    PacketPeriod,           // s
    WorPeriod,              // ms
    AckRetransmissions,     // count
    Carrier,                // Hz
    CrystalFrequency,       // Hz
    SymbolRate,             // symbols/s
    TransmitPower,          // dBm
    CrystalCapacitance,     // XTALCAP code
    Channels,               // count
    ChannelStatePeriod,     // ms
    BusyThreshold,          // dBm
    LbtRetries,             // count
    PreambleLength,         // bits
    PreambleAppendBits,     // bits
    WakeupPreamble,         // ms
    SyncWordLength,         // bits
    LenPos,                 // byte position
    LenBits,                // bits
    AddressLength,          // bytes
    CounterPosition,        // byte position
    MacLength,              // bytes
    AckCounterPosition,     // byte position
    SenderAddressPosition,  // byte position
    LpxoscFrequency,        // Hz
    LpxoscPrecision,        // ppm
    ResyncAfterLostPackets, // packets
};
// read_value_held of the setting as it is now, its setter having taken read (in the setter's
// unit).
AppliedLimits read_setting_held(ReadSetting setting, double read);

// The range that the control holds, "<min> to <max><unit>", as the warnings name it.
std::string held_range_text(int panel, int control, const char* unit);

// The names of settings that both the rules and the state-file reader limit, so that the later
// limit of one action replaces the earlier.
inline constexpr const char* PACKET_PERIOD_SETTING = "The packet period";
inline constexpr const char* CHANNELSTATE_PERIOD_SETTING = "The channel-state period";
inline constexpr const char* WAKEUP_PREAMBLE_SETTING = "The wake-up preamble";
inline constexpr const char* RESYNC_TIMEOUT_SETTING = "The re-synchronization time-out";
