#include "engine/register_limits.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"

#include <algorithm>
#include <climits>
#include <span>

namespace {

// rssioffset only raises the reference, so every negative one fits and the top is cut.
static_assert(rssioffset >= 0 && rssireference_max == SCHAR_MAX - rssioffset);

struct Span {
    int lo, hi; // both taken
};

// The values an entry takes, in ascending order, and the sentence's words for them.
struct ExpertRange {
    const char* what;   // the value's name
    const char* holder; // what holds it
    std::span<const Span> spans;
};

constexpr Span byte_spans[] = {{0, 0xFF}};
constexpr Span rssireference_spans[] = {{0, rssireference_max}, {0x80, 0xFF}};

constexpr ExpertRange byte_range{"The custom value", "a register", byte_spans};
constexpr ExpertRange rssireference_range{"The RSSI reference", "the firmware's constant",
                                          rssireference_spans};

const ExpertRange& range_of(int index) {
    return index == rssireference_index ? rssireference_range : byte_range;
}

bool in_range(const ExpertRange& range, int value) {
    return std::ranges::any_of(range.spans,
                               [value](Span s) { return value >= s.lo && value <= s.hi; });
}

// "0x%02X" of |v|, with the sign of v.
std::string hex_text(int v) {
    char text[16];
    const auto magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    return (v < 0 ? "-" : "") + std::string(text, put_hex(text, magnitude, 2));
}

// "64 (0x40)"
std::string value_text(int v) {
    return std::to_string(v) + " (" + hex_text(v) + ")";
}

// "0 to 63 and 128 to 255 (0x00 to 0x3F, 0x80 to 0xFF)"
std::string spans_text(std::span<const Span> spans) {
    std::string decimal;
    std::string hex;
    for (const Span& s : spans) {
        decimal +=
            (decimal.empty() ? "" : " and ") + std::to_string(s.lo) + " to " + std::to_string(s.hi);
        hex += (hex.empty() ? "" : ", ") + hex_text(s.lo) + " to " + hex_text(s.hi);
    }
    return decimal + " (" + hex + ")";
}

} // namespace

bool expert_value_in_range(int index, int value) {
    return in_range(range_of(index), value);
}

std::string expert_value_beyond_text(int index, int value) {
    const ExpertRange& range = range_of(index);
    if (in_range(range, value)) return {};
    return std::string(range.what) + " " + value_text(value) + " is beyond what " + range.holder +
           " holds: " + spans_text(range.spans) + ".";
}

AppliedLimits hold_read_rssireference() {
    qm7310_reg& e = qm7310_regs[rssireference_index];
    const std::string beyond = expert_value_beyond_text(rssireference_index, e.xpertvalue);
    if (!e.usexpertvalue || beyond.empty()) return {};
    e.xpertvalue = rssireference_max;
    return AppliedLimit{rssireference_range.what,
                        beyond + "\nIt has been limited to " + value_text(rssireference_max) + "."};
}
