#include "tools/qmprog/vco_sim.h"

#include <algorithm>
#include <cmath>

namespace qmprog {
namespace {

constexpr double xtal_hz = 48e6;
// The calibration firmware's register step: 250 kHz in crystal / 2^24 units, truncated.
constexpr std::uint32_t freqinc = static_cast<std::uint32_t>(250e3 / (xtal_hz / 16777216.0));
constexpr std::uint32_t freqstart = 360;
constexpr std::uint32_t freqend = 2300;

constexpr int ranges = 16;
// Edge t (0 to 16) between range t - 1 above and range t below: a parabola through
// 525 MHz (t = 0), 290 MHz (t = 8) and 140 MHz (t = 16), falling throughout.
double edge_hz(int t) {
    return 525e6 - 34.6875e6 * t + 664062.5 * t * t;
}

struct Span {
    double lo, hi;
};

// Ranges lock a tenth of the neighbour's width past their inner edges; the outermost edges
// are the VCO's limits.
Span range_span(int r) {
    const double below = edge_hz(r + 1);
    const double above = edge_hz(r);
    const double lo = r + 1 < ranges ? below - 0.1 * (below - edge_hz(r + 2)) : below;
    const double hi = r > 0 ? above + 0.1 * (edge_hz(r - 1) - above) : above;
    return {lo, hi};
}

void append_hex(std::string& s, unsigned v, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        s += hex[(v >> (4 * i)) & 0xF];
}

// Deterministic noise of +-48 counts.
class Noise {
  public:
    int next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % 97) - 48;
    }

  private:
    std::uint32_t state_ = 0x5eed;
};

// The tuning voltage is lowest at the current code that suits the frequency, which rises
// with the frequency's position in the range; the minimum itself is lowest mid-range.
VcoRecord measure(std::uint32_t freqreg, int r, double f, Noise& noise) {
    const Span s = range_span(r);
    const double frac = (f - s.lo) / (s.hi - s.lo);
    const double best = 10.0 + 42.0 * frac;
    const double floor = 4000.0 + 20000.0 * (frac - 0.5) * (frac - 0.5);
    VcoRecord rec;
    rec.freqreg = freqreg;
    rec.range = static_cast<std::uint8_t>(r);
    for (int i = 0; i < 64; ++i) {
        const double v = floor + 30.0 * (i - best) * (i - best) + noise.next();
        rec.vtune[i] = static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
    }
    return rec;
}

} // namespace

std::vector<VcoRecord> simulate_vco_sweep() {
    std::vector<VcoRecord> records;
    Noise noise;
    for (std::uint32_t k = freqstart; k <= freqend; ++k) {
        const std::uint32_t freqreg = k * freqinc;
        const double f = xtal_hz * freqreg / 16777216.0;
        for (int r = 0; r < ranges; ++r) {
            const Span s = range_span(r);
            if (f >= s.lo && f <= s.hi) records.push_back(measure(freqreg, r, f, noise));
        }
    }
    return records;
}

std::string record_line(const VcoRecord& r) {
    std::string line = "R: ";
    append_hex(line, r.freqreg, 8);
    line += ' ';
    append_hex(line, r.range, 2);
    for (const std::uint16_t v : r.vtune) {
        line += ' ';
        append_hex(line, v, 4);
    }
    return line;
}

} // namespace qmprog
