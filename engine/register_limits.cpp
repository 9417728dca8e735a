#include "engine/register_limits.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"

#include <climits>

namespace {

// rssioffset only raises the reference, so every negative one fits and the top is cut.
static_assert(rssioffset >= 0 && rssireference_max == SCHAR_MAX - rssioffset);

// "0x%02X"
std::string byte_text(uint8_t v) {
    char text[16];
    return {text, put_hex(text, v, 2)};
}

} // namespace

bool rssireference_in_range(uint8_t value) {
    return static_cast<int8_t>(value) <= rssireference_max;
}

std::string rssireference_beyond_text(uint8_t value) {
    return "The RSSI reference " + byte_text(value) +
           " is beyond what the firmware's constant holds (0x80 to 0xFF and 0x00 to " +
           byte_text(rssireference_max) + ").";
}

AppliedLimits hold_read_rssireference() {
    qm7310_reg& e = qm7310_regs[rssireference_index];
    if (!e.usexpertvalue || rssireference_in_range(e.xpertvalue)) return {};
    const std::string text = rssireference_beyond_text(e.xpertvalue) + "\nIt has been limited to " +
                             byte_text(rssireference_max) + ".";
    e.xpertvalue = rssireference_max;
    return AppliedLimit{"The RSSI reference", text};
}
