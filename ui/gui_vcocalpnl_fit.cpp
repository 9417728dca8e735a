/*
 * Turns the calibration run's records into the VCO calibration and draws it. Each arriving record
 * gets a parabola fit of its tuning-voltage samples near their minimum, and the parabola's vertex
 * becomes the record's VCOI. vcocal_drop_short_sweeps prunes runs of register values that span too
 * little. vcocal_fit_ranges then fits the range borders and the measured frequency span into
 * vcocal_result. vcocal_fit_vcoi_lines reads those borders through vcoi_window, so it must follow
 * and fits one VCOI-against-frequency line per range; the plots and the log callback only read
 * vcocal_records and vcocal_result.
 */
#include "engine/compute_vco.h"
#include "engine/settings_phy.h"
#include "output/code_snippets.h"
#include "platform/ui/userint.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr int nranges = 16;

// (A^T A)^-1 A^T y, in that order of steps; none when the normal matrix is singular or a
// result is not finite.
std::optional<Eigen::VectorXd> least_squares(const Eigen::MatrixXd& a, const Eigen::VectorXd& y) {
    const Eigen::MatrixXd b = a.transpose();
    const Eigen::MatrixXd m = b * a;
    // The columns differ in scale by up to 1e18 (1 against Hz squared), and the LU's
    // pivot threshold is relative to the largest pivot: it would call every frequency fit
    // singular. So the LU judges and inverts S M S, S = diag(M_ii^-1/2), which is M with
    // unit diagonal; M^-1 = S (S M S)^-1 S.
    const Eigen::ArrayXd diag = m.diagonal().array();
    // A column of all zeros gives M_ii = 0, which the scaling cannot invert, so such a matrix
    // counts as singular.
    if (!diag.allFinite() || (diag <= 0).any()) return std::nullopt;
    const Eigen::VectorXd s = diag.sqrt().inverse().matrix();
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(s.asDiagonal() * m * s.asDiagonal());
    if (!lu.isInvertible()) return std::nullopt;
    const Eigen::MatrixXd minv = s.asDiagonal() * lu.inverse() * s.asDiagonal();
    const Eigen::MatrixXd p = minv * b;
    Eigen::VectorXd c = p * y;
    if (!minv.allFinite() || !c.allFinite()) return std::nullopt;
    return c;
}

// Frequency window of range r for its current-code line, Hz; empty when lo > hi.
void vcoi_window(int r, double& lo, double& hi) {
    const vcocalib& res = vcocal_result;
    // Range r + 1 lies below range r, so range r runs from border r up to border r - 1. Range 0
    // has no upper border and ends at maxfreq, and range 15 takes the polynomial one step past the
    // last possible border.
    lo = polyevalint(res.rangeborderpoly, 3, r);
    hi = r == 0 ? res.maxfreq : polyevalint(res.rangeborderpoly, 3, r - 1);
    // Clipping to the measured span leaves the window empty for a range whose borders fall outside
    // it. With no records (minfreq DBL_MAX, maxfreq DBL_MIN) it leaves every window empty.
    lo = std::max(lo, res.minfreq);
    hi = std::min(hi, res.maxfreq);
}

// True only after a border fit is stored: vcocal_fit_ranges zeroes the coefficients first and
// leaves them zero when there are fewer than three borders or the solve fails.
bool has_calibration() {
    const double* c = vcocal_result.rangeborderpoly;
    return c[0] != 0 || c[1] != 0 || c[2] != 0;
}

struct Series {
    std::vector<double> x;
    std::vector<double> y;
};

void plot(const Series& s, int plot_style, int point_style, int line_style, int color, int y_axis) {
    if (s.x.empty()) return;
    const int p = PlotXY(VcoCalPnlNum, VCOCAL_RNGGRAPH, s.x.data(), s.y.data(),
                         static_cast<int>(s.x.size()), plot_style, point_style, line_style, color);
    // PlotXY's handle is positive only for a drawn plot; only then is the plot moved to the right
    // axis, which carries the VCOI values.
    if (p > 0 && y_axis == VAL_RIGHT_YAXIS)
        SetPlotAttribute(VcoCalPnlNum, VCOCAL_RNGGRAPH, p, ATTR_PLOT_YAXIS, VAL_RIGHT_YAXIS);
}

// The lowest and highest range reported at each frequency register value, in MHz.
void plot_range_spans() {
    // Consecutive records with the same register value form one point. For example, register 100
    // at ranges 3 and 4, then 101 at range 4, give low 3, 4 and high 4, 4.
    Series low;
    Series high;
    for (std::size_t i = 0; i < vcocal_records.size(); ++i) {
        const vcocal_record& r = vcocal_records[i];
        const double range = r.range;
        if (i == 0 || r.freqreg != vcocal_records[i - 1].freqreg) {
            low.x.push_back(r.freq * 1e-6);
            low.y.push_back(range);
            high.y.push_back(range);
        } else {
            low.y.back() = std::min(low.y.back(), range);
            high.y.back() = std::max(high.y.back(), range);
        }
    }
    high.x = low.x;
    plot(low, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_RED, VAL_LEFT_YAXIS);
    plot(high, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_RED, VAL_LEFT_YAXIS);
}

void plot_range_points() {
    for (int r = 0; r < nranges; ++r) {
        Series vcoi;
        Series range;
        for (const vcocal_record& rec : vcocal_records) {
            if (rec.range != static_cast<uint32_t>(r)) continue;
            if (!std::isnan(rec.vcoi)) {
                vcoi.x.push_back(rec.freq * 1e-6);
                vcoi.y.push_back(rec.vcoi);
            }
            range.x.push_back(rec.freq * 1e-6);
            range.y.push_back(r);
        }
        plot(vcoi, VAL_SCATTER, VAL_SOLID_CIRCLE, VAL_SOLID, VAL_CYAN, VAL_RIGHT_YAXIS);
        plot(range, VAL_SCATTER, VAL_CROSS, VAL_SOLID, VAL_RED, VAL_LEFT_YAXIS);
    }
}

// The fitted range borders as steps from minfreq up to maxfreq.
void plot_staircase() {
    const vcocalib& res = vcocal_result;
    Series s;
    auto add = [&s](double hz, double range) {
        s.x.push_back(hz * 1e-6);
        s.y.push_back(range);
    };
    double p = res.minfreq;
    bool clipped = false;
    // Border r divides range r + 1 from range r, so walking r downward climbs in frequency.
    // Starting at minfreq, range 15 holds up to border 14: minfreq 800 MHz and border 14 at 810
    // MHz give the step (800, 15) to (810, 15).
    for (int r = 14; r >= 0 && !clipped; --r) {
        const double b = polyevalint(res.rangeborderpoly, 3, r);
        if (b < p) continue;
        add(p, r + 1);
        add(b, r + 1);
        p = b;
        // The step that crosses maxfreq is cut there and ends the staircase, so the range 0 step
        // is drawn only when no kept border passes maxfreq.
        if (b > res.maxfreq) {
            s.x.back() = res.maxfreq * 1e-6;
            clipped = true;
        }
    }
    if (!clipped && p <= res.maxfreq) {
        add(p, 0);
        add(res.maxfreq, 0);
    }
    plot(s, VAL_THIN_LINE, VAL_NO_POINT, VAL_DOT, VAL_RED, VAL_LEFT_YAXIS);
}

// room: the most points of one line.
void plot_vcoi_lines(std::size_t room) {
    for (int r = 0; r < nranges; ++r) {
        double lo = 0;
        double hi = 0;
        vcoi_window(r, lo, hi);
        Series s;
        // Points run 0.5 MHz apart from lo, and an empty window gives no points. With 10 records
        // room is 32, so a line stops 15.5 MHz above lo.
        for (double x = lo; x <= hi && s.x.size() < room; x += 500000.0) {
            s.x.push_back(x * 1e-6);
            s.y.push_back(polyeval(vcocal_result.vcoipoly[r], 2, x));
        }
        plot(s, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, VAL_BLUE, VAL_RIGHT_YAXIS);
    }
}

} // namespace

// Builds the record, fits its VCOI and appends it. If the append cannot allocate, the run is
// aborted and the record is lost.
void vcocal_add_record(uint32_t freqreg, uint32_t range, const uint32_t vtune[vcocal_nsamples]) {
    vcocal_record r{};
    // One register step is 2^-24 of the crystal frequency: a register value of 2^24 gives exactly
    // the crystal frequency.
    r.freq = get_xtal_frequency() * std::ldexp(1.0, -24) * freqreg;
    r.freqreg = freqreg;
    r.range = range;
    std::copy(vtune, vtune + vcocal_nsamples, r.vtune);
    vcocal_fit_vcoi(r);
    try {
        vcocal_records.push_back(r);
    } catch (const std::bad_alloc&) {
        vcocal_abort();
    }
}

void vcocal_fit_vcoi(vcocal_record& record) {
    const uint32_t* v = record.vtune;
    const int m = static_cast<int>(std::min_element(v, v + vcocal_nsamples) - v);
    const uint32_t max = *std::max_element(v, v + vcocal_nsamples);
    const uint32_t min = v[m];
    record.vcoi = not_a_number;
    std::fill(record.coef, record.coef + 3, not_a_number);
    // Sweeps whose samples vary by less than 1024, or whose minimum is under 33, keep NaN for VCOI
    // and coefficients. Since max >= min, the unsigned difference cannot wrap.
    if (max - min < 1024 || min < 33) return;

    // Up to 11 samples centred on the first minimum, cut at the ends: a minimum at code 2 uses
    // codes 0..7, eight samples.
    const int lo = std::max(m - 5, 0);
    const int hi = std::min(m + 5, vcocal_nsamples - 1);
    const int n = hi - lo + 1;
    Eigen::MatrixXd a(n, 3);
    Eigen::VectorXd y(n);
    for (int k = 0; k < n; ++k) {
        const double i = lo + k;
        a.row(k) << 1.0, i, i * i;
        y(k) = v[lo + k];
    }
    const std::optional<Eigen::VectorXd> c = least_squares(a, y);
    if (!c) return;
    std::copy(c->data(), c->data() + 3, record.coef);
    record.vcoi = -0.5 * record.coef[1] / record.coef[2];
}

// Keeps a sweep only when its register values span more than 16 smallest steps; d is the smallest
// nonzero rise between neighbours over all records.
void vcocal_drop_short_sweeps(int final) {
    std::vector<vcocal_record>& rec = vcocal_records;
    // Register arithmetic is unsigned 32-bit, so a falling register value is a huge step.
    uint32_t d = 0xFFFFFFFF;
    for (std::size_t i = 1; i < rec.size(); ++i) {
        const uint32_t step = rec[i].freqreg - rec[i - 1].freqreg;
        if (step != 0) d = std::min(d, step);
    }
    const uint32_t dmax = 16u * d;

    // A sweep is a maximal run in which each step is at most dmax; a fall or a larger jump starts
    // the next. With d 10 and dmax 160, a sweep 1000, 1010 ... 1100 spans 100 and is erased, while
    // 2000 ... 2500 spans 500 and stays. After an erase, s stays put.
    std::size_t s = 0;
    while (s < rec.size()) {
        std::size_t e = s + 1;
        while (e < rec.size() && rec[e].freqreg - rec[e - 1].freqreg <= dmax)
            ++e;
        if (!final && e == rec.size()) return;
        if (rec[e - 1].freqreg - rec[s].freqreg > dmax)
            s = e;
        else
            rec.erase(rec.begin() + static_cast<std::ptrdiff_t>(s),
                      rec.begin() + static_cast<std::ptrdiff_t>(e));
    }
}

void vcocal_fit_ranges() {
    vcocalib& res = vcocal_result;
    // DBL_MIN is the smallest positive double, so any positive frequency exceeds it; with no
    // records minfreq stays above maxfreq.
    res.minfreq = DBL_MAX;
    res.maxfreq = DBL_MIN;
    double lo[nranges];
    double hi[nranges];
    std::fill(lo, lo + nranges, DBL_MAX);
    std::fill(hi, hi + nranges, DBL_MIN);
    for (const vcocal_record& r : vcocal_records) {
        res.minfreq = std::min(res.minfreq, r.freq);
        res.maxfreq = std::max(res.maxfreq, r.freq);
        if (r.range < nranges) {
            lo[r.range] = std::min(lo[r.range], r.freq);
            hi[r.range] = std::max(hi[r.range], r.freq);
        }
    }

    // Range r + 1 lies below range r: their border is halfway between the lowest frequency
    // of r and the highest of r + 1.
    std::vector<double> border_range;
    std::vector<double> border_freq;
    for (int r = 0; r + 1 < nranges; ++r) {
        // Both ranges must have a record, since an unseen range keeps lo DBL_MAX above hi DBL_MIN.
        // Range 5 lowest at 900 MHz and range 6 highest at 898 MHz give a border of 899 MHz at r =
        // 5.
        if (hi[r] >= lo[r] && hi[r + 1] >= lo[r + 1]) {
            border_range.push_back(r);
            border_freq.push_back(0.5 * (lo[r] + hi[r + 1]));
        }
    }
    // Cleared first, so that fewer than three borders (too few for a quadratic) or a failed solve
    // leave no calibration.
    std::fill(res.rangeborderpoly, res.rangeborderpoly + 3, 0.0);
    const int n = static_cast<int>(border_range.size());
    if (n < 3) return;
    Eigen::MatrixXd a(n, 3);
    for (int k = 0; k < n; ++k)
        a.row(k) << 1.0, border_range[k], border_range[k] * border_range[k];
    const std::optional<Eigen::VectorXd> c =
        least_squares(a, Eigen::Map<const Eigen::VectorXd>(border_freq.data(), n));
    if (c) std::copy(c->data(), c->data() + 3, res.rangeborderpoly);
}

void vcocal_fit_vcoi_lines() {
    // Every line starts at zero, so a range with fewer than two fitted records in its window, or
    // with a failed solve, keeps none.
    for (double* line : vcocal_result.vcoipoly)
        line[0] = line[1] = 0.0;
    for (int r = 0; r < nranges; ++r) {
        double lo = 0;
        double hi = 0;
        vcoi_window(r, lo, hi);
        std::vector<double> freq;
        std::vector<double> vcoi;
        for (const vcocal_record& rec : vcocal_records) {
            if (rec.range == static_cast<uint32_t>(r) && !std::isnan(rec.vcoi) && lo <= rec.freq &&
                rec.freq <= hi) {
                freq.push_back(rec.freq);
                vcoi.push_back(rec.vcoi);
            }
        }
        const int n = static_cast<int>(freq.size());
        if (n < 2) continue;
        Eigen::MatrixXd a(n, 2);
        a.col(0).setOnes();
        a.col(1) = Eigen::Map<const Eigen::VectorXd>(freq.data(), n);
        const std::optional<Eigen::VectorXd> c =
            least_squares(a, Eigen::Map<const Eigen::VectorXd>(vcoi.data(), n));
        if (c) std::copy(c->data(), c->data() + 2, vcocal_result.vcoipoly[r]);
    }
}

void vcocal_show_record(const vcocal_record& record) {
    std::string title;
    append_printf(title, "Frequency %8.3f MHz, Range %u", record.freq * 1e-6, record.range);
    if (!std::isnan(record.vcoi)) append_printf(title, " VCOI %4.1f", record.vcoi);
    SetCtrlVal(VcoCalPnlNum, VCOCAL_VTUNEGRAPHTITLE, title);
    DeleteGraphPlot(VcoCalPnlNum, VCOCAL_VTUNEGRAPH, -1);
    PlotY(VcoCalPnlNum, VCOCAL_VTUNEGRAPH, record.vtune, vcocal_nsamples, VAL_CONNECTED_POINTS,
          VAL_SOLID_CIRCLE, VAL_SOLID, VAL_RED);
    RefreshGraph(VcoCalPnlNum, VCOCAL_VTUNEGRAPH);
}

void vcocal_plot_summary() {
    // Automatic refresh is off while the plots are replaced, so the graph redraws once at the end.
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_RNGGRAPH, ATTR_REFRESH_GRAPH, 0);
    DeleteGraphPlot(VcoCalPnlNum, VCOCAL_RNGGRAPH, -1);
    plot_range_spans();
    plot_range_points();
    if (has_calibration() && vcocal_result.maxfreq > vcocal_result.minfreq) {
        plot_staircase();
        plot_vcoi_lines(std::max<std::size_t>(vcocal_records.size(), 32));
    }
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_RNGGRAPH, ATTR_REFRESH_GRAPH, 1);
    RefreshGraph(VcoCalPnlNum, VCOCAL_RNGGRAPH);
}

// A left click on a log line that starts with R: and two hex numbers shows the first record with
// that register value and range. Any other line does nothing.
int logvcocal_CB(int panel, int control, int event, void*, int eventData1, int) {
    if (event != EVENT_LEFT_CLICK) return 0;
    int first = 0;
    int visible = 0;
    int top = 0;
    int h = 0;
    int hbar = 0;
    GetCtrlAttribute(panel, control, ATTR_FIRST_VISIBLE_LINE, &first);
    GetCtrlAttribute(panel, control, ATTR_VISIBLE_LINES, &visible);
    GetCtrlAttribute(panel, control, ATTR_TOP, &top);
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, &h);
    GetCtrlAttribute(panel, control, ATTR_HSCROLL_BAR_VISIBLE, &hbar);
    if (hbar) {
        int bar = 0;
        GetCtrlAttribute(panel, control, ATTR_SCROLL_BAR_SIZE, &bar);
        h -= bar;
    }
    int line = first;
    // The click height maps proportionally onto the visible lines. With top 100, height 200, 20
    // visible lines and a click at 150, 50 * 20 / 200 = 5 selects the sixth visible line.
    if (h > 0) line += (eventData1 - top) * visible / h;

    std::string text;
    if (GetTextBoxLine(panel, control, line, &text) < 0) return 0;
    unsigned freqreg = 0;
    unsigned range = 0;
    if (std::sscanf(text.c_str(), "R: %x %x ", &freqreg, &range) != 2) return 0;
    for (const vcocal_record& r : vcocal_records) {
        if (r.freqreg == freqreg && r.range == range) {
            vcocal_show_record(r);
            break;
        }
    }
    return 0;
}
