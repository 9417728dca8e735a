// Cost of "Calculate Registers" and of the recompute chain that every settings change runs.
// The reload of the register table stands beside its floor: the description file read in one
// piece and parsed with a plain loop into a table; the calculation stands beside that floor
// plus its own arithmetic (the calculation less the reload it starts with).
#include "beside_floor.h"

#include "engine/compute_defaults.h"
#include "engine/compute_vco.h"
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state_rules.h"
#include "platform/sys/program_dir.h"
#include "ui/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qm7310_reg floor_table[QM7310_NUM_REGS];

// The floor of a reload: the file's size, one read, and a plain loop over its lines that
// stores name, reset value and computed value of each "name index value" line.
void read_and_parse_description_file() {
    static const std::string path = (sys::program_dir() / "qm7310_regs.tab").string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) std::exit(1);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n != st.st_size) std::exit(1);
    for (const char* p = text.c_str(); *p != '\0';) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* name = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n')
            ++p;
        const std::size_t name_len = static_cast<std::size_t>(p - name);
        char* end = nullptr;
        const unsigned long index = std::strtoul(p, &end, 16);
        const unsigned long value = std::strtoul(end, &end, 16);
        if (index < QM7310_NUM_REGS) {
            qm7310_reg& r = floor_table[index];
            std::memcpy(r.name, name, std::min(name_len, sizeof r.name));
            r.resetvalue = r.value = r.xpertvalue = static_cast<uint8_t>(value);
        }
        p = std::strchr(end, '\n');
        if (p == nullptr) break;
        ++p;
    }
    benchmark::DoNotOptimize(floor_table);
}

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
    bench::run_beside_floor(
        st, bench::Pairs(1e-6, "us"), [] { InitRegisters(1); }, read_and_parse_description_file);
}
BENCHMARK(BM_InitRegisters)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Three timings per iteration, rotated: the calculation, its reload alone, and the reload's
// floor; the calculation's floor is the reload's floor plus the calculation less its reload.
void BM_set_rxtx_registers(benchmark::State& st) {
    load_template_defaults();
    bench::Pairs pairs(1e-6, "us");
    int turn = 0;
    for (auto _ : st) {
        double calc = 0, reload = 0, floor = 0;
        const auto time_one = [&](int which) {
            if (which == 0) calc = bench::seconds_of(set_rxtx_registers);
            if (which == 1) reload = bench::seconds_of([] { InitRegisters(1); });
            if (which == 2) floor = bench::seconds_of(read_and_parse_description_file);
        };
        for (int k = 0; k < 3; ++k)
            time_one((turn + k) % 3);
        turn = (turn + 1) % 3;
        pairs.add(st, calc, floor + std::max(calc - reload, 0.0));
    }
    pairs.report(st);
}
BENCHMARK(BM_set_rxtx_registers)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_modified(benchmark::State& st) {
    load_template_defaults();
    for (auto _ : st)
        modified();
}
BENCHMARK(BM_modified)->Unit(benchmark::kMicrosecond);

} // namespace
