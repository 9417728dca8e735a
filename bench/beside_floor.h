#pragma once
// A figure beside its floor, measured in the same run: every iteration times the work and the
// floor once each, in alternating order, so that a machine busy with other work slows both
// alike. The benchmark's time is the work's; the counters give the median of the work, the
// median of the floor and the median of the pairs' ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <string>
#include <vector>

namespace bench {

// Seconds that f takes.
template <class F> double seconds_of(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Alternating two pieces of work leaves the top of the heap free after each, and the C library
// would hand it back to the system every time; the page faults of taking it back then
// dominate both figures (tens of milliseconds on a loaded virtual machine). Freed memory is
// kept instead, for the work and the floor alike.
inline void keep_freed_memory() {
    static const bool kept = [] {
        return mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1;
    }();
    benchmark::DoNotOptimize(kept);
}

// Collects the pairs of one benchmark and reports them; unit_seconds is the counters' unit
// (1e-6 for microseconds, 1e-3 for milliseconds), named by unit.
class Pairs {
  public:
    Pairs(double unit_seconds, const char* unit) : unit_(unit_seconds), name_(unit) {
        keep_freed_memory();
    }

    void add(benchmark::State& state, double work_s, double floor_s) {
        state.SetIterationTime(work_s);
        work_.push_back(work_s);
        floor_.push_back(floor_s);
        ratio_.push_back(floor_s > 0 ? work_s / floor_s : 0);
    }
    void report(benchmark::State& state) const {
        state.counters["work_" + name_] = median(work_) / unit_;
        state.counters["floor_" + name_] = median(floor_) / unit_;
        state.counters["ratio"] = median(ratio_);
    }

  private:
    double unit_;
    std::string name_;
    std::vector<double> work_, floor_, ratio_;
};

// The usual case: one piece of work against one floor. Register with ->UseManualTime().
template <class Work, class Floor>
void run_beside_floor(benchmark::State& state, Pairs pairs, Work&& work, Floor&& floor) {
    bool floor_first = false;
    for (auto _ : state) {
        double w = 0, f = 0;
        if (floor_first) {
            f = seconds_of(floor);
            w = seconds_of(work);
        } else {
            w = seconds_of(work);
            f = seconds_of(floor);
        }
        floor_first = !floor_first;
        pairs.add(state, w, f);
    }
    pairs.report(state);
}

} // namespace bench
