#include "engine/compute_vco.h"

#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "platform/ui/value_conv.h"

#include <cmath>

const double vco1_rangeborder_poly[8][3] = {
    {1107500000, -32874000, 692492}, {1105000000, -31782600, 695384},
    {1097840000, -30088900, 621364}, {1087980000, -28752700, 584045},
    {1080150000, -27992100, 568583}, {1063550000, -26797000, 547875},
    {1049420000, -25952000, 529937}, {1036750000, -25270000, 515202},
};

const double vco1_vcoi_poly[8][2][6] = {
    {{119.285, 40.0328, -26.3912, 7.13048, -0.713923, 0.0226004},
     {-7.98969e-08, -5.05553e-08, 3.40191e-08, -9.04245e-09, 8.92578e-10, -2.79753e-11}},
    {{96.8283, 10.8943, -2.74031, 0.563226, -0.043402, 0.00117481},
     {-6.69166e-08, -1.18445e-08, 3.07151e-09, -6.55102e-10, 5.04653e-11, -1.37265e-12}},
    {{71.0945, 11.7682, -1.18987, 0.106931, -0.00214239, -5.51101e-05},
     {-4.70915e-08, -1.14287e-08, 1.02236e-09, -1.03616e-10, 1.6463e-12, 7.50825e-14}},
    {{44.9288, 13.2297, -2.14691, 0.400037, -0.0336606, 0.000989233},
     {-2.63051e-08, -1.23915e-08, 2.05632e-09, -4.37217e-10, 3.79831e-11, -1.13311e-12}},
    {{10.6888, 16.6897, -2.36813, 0.315156, -0.0198956, 0.000464456},
     {3.0494e-09, -1.44854e-08, 1.93023e-09, -2.86496e-10, 1.84826e-11, -4.34525e-13}},
    {{-11.601, -1.32436, 1.0806, -0.016177, -0.0041077, 0.000190088},
     {2.0914e-08, 3.31769e-09, -1.37141e-09, 5.49091e-11, 6.19573e-13, -9.35472e-14}},
    {{-6.41211, -12.681, 2.96712, -0.276978, 0.0111697, -8.55414e-05},
     {1.49176e-08, 1.30505e-08, -2.60526e-09, 2.19983e-10, -7.06075e-12, -4.47515e-14}},
    {{23.2584, -17.304, -0.483208, 0.568828, -0.0582393, 0.00177927},
     {-1.38474e-08, 1.56045e-08, 1.53747e-09, -7.26465e-10, 6.93651e-11, -2.07725e-12}},
};

const int vco1_vcoi_estimate[16] = {11, 12, 12, 13, 13, 14, 15, 15, 16, 17, 18, 18, 19, 20, 20, 21};

namespace {

constexpr uint8_t ranging_flag = 0x80;

double vco_frequency(double f, int rfdiv) {
    return rfdiv != 0 ? f * 2 : f;
}

// Ranges are numbered from the top: the result is one more than the highest-numbered border
// at or above f_VCO, 0 above the border of range 0.
uint8_t range_search(const double* border, double fvco) {
    for (int r = 14; r >= 0; --r)
        if (polyevalint(border, 3, r) >= fvco) return static_cast<uint8_t>(r + 1);
    return 0;
}

// The clamp also catches NaN (from an absurd calibration) before the conversion.
uint8_t vcoi_code(double v) {
    if (!(v >= 0.0)) v = 0.0;
    if (v > 63.0) v = 63.0;
    return static_cast<uint8_t>(static_cast<int>(std::floor(v + 0.5)) | ranging_flag);
}

bool calibrated(const vcocalib& c) {
    return !(c.rangeborderpoly[0] == 0.0 && c.rangeborderpoly[1] == 0.0 &&
             c.rangeborderpoly[2] == 0.0);
}

} // namespace

unsigned get_iref() {
    return xprtpnl_get_regval(0xF0D) & 7u;
}

double polyeval(const double* c, int n, double x) {
    double sum = 0.0;
    double p = 1.0;
    for (int i = 0; i < n; ++i) {
        sum += c[i] * p;
        p *= x;
    }
    return sum;
}

// The product wraps as a 32-bit signed value would; unsigned arithmetic keeps that defined.
double polyevalint(const double* c, int n, int x) {
    double sum = 0.0;
    uint32_t p = 1;
    for (int i = 0; i < n; ++i) {
        sum += c[i] * static_cast<double>(static_cast<int32_t>(p));
        p *= static_cast<uint32_t>(x);
    }
    return sum;
}

// iref keeps to its three register bits, so no value can index past the tables.
uint8_t compute_vco1_rng_startval(double f, int rfdiv, unsigned iref) {
    return range_search(vco1_rangeborder_poly[iref & 7u], vco_frequency(f, rfdiv));
}

uint8_t compute_vco1_vcoi_startval(double f, int rfdiv, unsigned iref) {
    const int rng = compute_vco1_rng_startval(f, rfdiv, iref);
    const double fvco = vco_frequency(f, rfdiv);
    const double(*row)[6] = vco1_vcoi_poly[iref & 7u];
    const double line[2] = {polyevalint(row[0], 6, rng), polyevalint(row[1], 6, rng)};
    return vcoi_code(polyeval(line, 2, fvco));
}

uint8_t compute_vco2_rng_startval(double f, int rfdiv) {
    const vcocalib c = get_vcocalib();
    if (!calibrated(c)) return 0xFF;
    return range_search(c.rangeborderpoly, vco_frequency(f, rfdiv));
}

uint8_t compute_vco2_vcoi_startval(double f, int rfdiv) {
    const uint8_t rng = compute_vco2_rng_startval(f, rfdiv);
    if (rng >= 16) return 0;
    const vcocalib c = get_vcocalib();
    const double* line = c.vcoipoly[rng];
    if (line[0] == 0.0 && line[1] == 0.0) return 0;
    return vcoi_code(line[0] + line[1] * vco_frequency(f, rfdiv));
}

uint8_t compute_rng_startval(double f, int rfdiv, unsigned iref) {
    switch (get_pinconfig().vcomode) {
    case VCOMODE_VCO1:
        return compute_vco1_rng_startval(f, rfdiv, iref);
    case VCOMODE_VCO2:
        return compute_vco2_rng_startval(f, rfdiv);
    default:
        return 0xFF;
    }
}

uint8_t compute_vcoi_startval(double f, int rfdiv, unsigned iref) {
    switch (get_pinconfig().vcomode) {
    case VCOMODE_VCO1:
        return compute_vco1_vcoi_startval(f, rfdiv, iref);
    case VCOMODE_VCO2:
        return compute_vco2_vcoi_startval(f, rfdiv);
    default:
        return 0;
    }
}

// An unknown VCO mode (only a state file can bring one) has no start value anywhere else
// either, so the panel shows 0 as for the external VCO.
int vcoi_estimate() {
    switch (get_vcomode()) {
    case VCOMODE_VCO1:
        return vco1_vcoi_estimate[compute_vco1_rng_startval(get_freq(), get_rfdiv(), get_iref()) &
                                  15] +
               7;
    case VCOMODE_VCO2: {
        const double fvco = get_freq() * (get_rfdiv() + 1);
        // Saturating conversion: a state file can bring any carrier, even NaN.
        return ui::convert_number<int>(
            std::floor(32 * (fvco - 169000000.0) / 264000000.0 + 10 + 0.5));
    }
    default:
        return 0;
    }
}

void set_vcoi_estimate() {
    if (get_manual_vcoi() == 0) set_vcoi(vcoi_estimate());
}

// log2 is taken as ln times 1/ln 2, not qmw::log2: the rounding of that product decides the
// ceiling next to exact powers of two.
uint8_t compute_pllrngclk() {
    const double code =
        std::ceil(std::log(get_xtal_frequency() * 10 / 100000) * 1.4426950408889634 - 8);
    // A reference of 0 or below gives -inf or NaN; the saturating conversion turns both into
    // values below 3, so they take code 3 like a tiny reference.
    return static_cast<uint8_t>(limit_int(ui::convert_number<int>(code), 3, 7));
}

namespace {

// Divider code from N = f_VCO / f_XTAL; start is the code for N >= 4.
uint8_t refdiv_by_ratio(uint8_t start) {
    const double fxtal = get_xtal_frequency();
    if (!(fxtal > 0.0)) return start;
    const double n = get_freq() * (get_rfdiv() + 1) / fxtal;
    uint8_t r = start;
    if (n < 4.0) r = 1;
    if (n < 2.0) r = 2;
    if (n < 1.0) r = 3;
    return r;
}

} // namespace

uint8_t get_refdiv_rx() {
    const uint8_t start = get_xtal_frequency() >= refdiv2_rx_cornerfreq && get_rfdiv() != 0 &&
                          get_vcomode() == VCOMODE_VCO1;
    return refdiv_by_ratio(start);
}

uint8_t get_refdiv_tx() {
    return refdiv_by_ratio(0);
}
