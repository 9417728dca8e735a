#pragma once
// Tables and constants of the engine.
#include <filesystem>

extern const double val_lposcfreq; // low-power oscillator frequency, Hz
extern const int val_MAXFREQGAIND; // largest computed FREQGAIND other than 31

// Power-amplifier amplitude (12 bits) for the transmit powers -10 dBm (index 0) to +15 dBm
// (index 25) in steps of 1 dB.
inline constexpr int PTAB_SIZE = 26;
extern const int ptab[PTAB_SIZE];

// Added to the RSSI reference and the absolute RSSI threshold, and subtracted from the chip's
// RSSI readings, so that the 8-bit values do not overflow (dB).
inline constexpr int rssioffset = 64;

// Factor on the receive bandwidth before the decimation and receiver computations.
extern const double excess_bandwidth;

// Run state wlstate: how far the work on the open project has come. The actions that are
// offered follow from it alone.
enum class WlState : int {
    Modified = 0,   // settings changed since the last calculation
    Calculated = 1, // registers calculated, output not saved since
    Saved = 2,      // output saved
    NoProject = 3,  // no project open
};
inline constexpr int wlstate_count = static_cast<int>(WlState::NoProject) + 1; // NoProject last

// One value for each run state, read with the state itself.
template <class T> struct PerWlState {
    T by_state[wlstate_count];
    constexpr const T& operator[](WlState s) const { return by_state[static_cast<int>(s)]; }
};

// The version written into the state file.
extern const char version[];
extern const char versionmin[];

// The open project's folder; every project path is built from it.
extern std::filesystem::path projectdir;

// The bin folders of the build tool and of the debugger and flash tool, found at start-up.
extern std::filesystem::path vovezurarova_path;
extern std::filesystem::path qmprog_path;
