// Cost of "Calculate Registers" and of the recompute chain that every settings change runs,
// beside the reload of the register table that the calculation starts with.
#include "engine/compute_defaults.h"
#include "engine/compute_vco.h"
#include "engine/set_registers.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state_rules.h"
#include "ui/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The panels loaded headless as at start-up, with the physical-layer defaults of a new project
// (868.3 MHz, 48 MHz reference, 10 kS/s GFSK BT 0.5, 10 kHz receive bandwidth) and the rules
// run once over them.
void load_template_defaults() {
    static const bool loaded = [] {
        install_user_interface();
        if (!load_panels()) {
            std::fprintf(stderr, "The panels could not be loaded\n");
            std::exit(1);
        }
        set_freq(868.3e6);
        set_chbw(25e3);
        set_br(10e3);
        set_modulation(MOD_GFSK_BT05);
        set_adcclkdiv(3);
        set_xtal_frequency(48e6);
        set_default_xtalcap(get_refosc());
        set_txpwr(15);
        set_encoding(0);
        set_afsk_mark(1200);
        set_afsk_space(2200);
        set_manual_vcoi(0);
        set_default_filt();
        set_default_cpi();
        set_bw(10e3);
        update_br_wire();
        set_optimal_dev_and_bw();
        set_vcoi_estimate();
        modified();
        InitRegisters(0);
        return true;
    }();
    benchmark::DoNotOptimize(loaded);
}

void BM_InitRegisters(benchmark::State& st) {
    load_template_defaults();
    for (auto _ : st)
        InitRegisters(1);
}
BENCHMARK(BM_InitRegisters)->Unit(benchmark::kMicrosecond);

void BM_set_rxtx_registers(benchmark::State& st) {
    load_template_defaults();
    for (auto _ : st)
        set_rxtx_registers();
}
BENCHMARK(BM_set_rxtx_registers)->Unit(benchmark::kMicrosecond);

void BM_modified(benchmark::State& st) {
    load_template_defaults();
    for (auto _ : st)
        modified();
}
BENCHMARK(BM_modified)->Unit(benchmark::kMicrosecond);

} // namespace
