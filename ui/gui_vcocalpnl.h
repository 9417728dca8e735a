#pragma once
// VCO calibration panel: the calibration run on the kit through the debugger tool, and the
// fits and graphs of its measurements.
#include "engine/settings_timing.h"

#include <cstdint>
#include <filesystem>
#include <vector>

inline constexpr int vcocal_nsamples = 64; // one tuning-voltage sample per VCOI code 0..63

// One measurement: the tuning voltage at every VCOI code for one frequency register value.
struct vcocal_record {
    double freq;      // Hz: crystal frequency * 2^-24 * freqreg
    uint32_t freqreg; // frequency register value as received
    uint32_t range;   // VCO range, 0..15 in a valid record
    double vcoi;      // VCOI code of the lowest tuning voltage; NaN without a fit
    double coef[3];   // parabola c0 + c1 i + c2 i^2 through the samples near it; NaN without
    uint32_t vtune[vcocal_nsamples];
};

// Run: 0 idle, 1 running, 2 finished.
extern int vcocal_state;
// Records of the current run, in arrival order.
extern std::vector<vcocal_record> vcocal_records;
// Calibration fitted from the current run; a run that delivers no record leaves it as it was:
// all zero at start and again with each project (InitVcoCalPnl).
extern vcocalib vcocal_result;

const char* get_name_vcocal(); // "VCOCAL"

// The run.
int vcocal_launch(); // 0, or -1 when it could not start
// Runs on the result file out that the tool started on script writes, as vcocal_launch does
// once the tool runs: read from its start on each poll; both files go when the run ends.
void vcocal_begin(const std::filesystem::path& out, const std::filesystem::path& script);
void vcocal_poll();
void vcocal_read_output();
void vcocal_finish();
void vcocal_abort();
void vcocal_greyout();
// Deletes the run files of instances that were killed; those of running ones stay. At
// start-up.
void vcocal_delete_leftovers();
// Ends a run in progress, leaves the run idle, drops its records and fit (vcocal_result as
// at start), clears the log and graphs and hides the panel: when a project is created,
// opened or closed, and when the tool quits.
void InitVcoCalPnl();
void gui_restrict_vcocal_panel();
void check_vcocal();
void vcocal_housekeeping_gui();

// The fits (gui_vcocalpnl_fit.cpp). Without records both fits of vcocal_result give no
// calibration: minfreq above maxfreq and every polynomial zero.
void vcocal_add_record(uint32_t freqreg, uint32_t range, const uint32_t vtune[vcocal_nsamples]);
void vcocal_fit_vcoi(vcocal_record& record);
void vcocal_drop_short_sweeps(int final); // final 0 keeps the last sweep, which may grow
void vcocal_fit_ranges();
void vcocal_fit_vcoi_lines();
void vcocal_show_record(const vcocal_record& record);
void vcocal_plot_summary();

int logvcocal_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

void register_gui_vcocalpnl_callbacks();
