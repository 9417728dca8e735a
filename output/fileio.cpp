#include "output/fileio.h"

#include "engine/qm7310_plain.h"

#include <cstdio>
#include <cstring>

namespace {

// The name field lacks a terminator when all 30 characters are used.
std::string entry_name(const qm7310_reg& r) {
    return {r.name, strnlen(r.name, sizeof r.name)};
}

void append_line(std::string& out, const std::string& name, uint8_t v) {
    const char* format = "\t%-30s = 0x%02X;\n";
    const int n = std::snprintf(nullptr, 0, format, name.c_str(), static_cast<unsigned>(v));
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(n));
    std::snprintf(out.data() + start, static_cast<std::size_t>(n) + 1, format, name.c_str(),
                  static_cast<unsigned>(v));
}

} // namespace

void print_registers(std::string& out, int set) {
    if (set < 0 || set > 2) return;
    const int first = set * 0x1000;
    // Transmit and receive copies are twins: an override of either lists the entry in both
    // sets, each with its own expert value.
    const int twin_offset = set == 1 ? 0x1000 : set == 2 ? -0x1000 : 0;
    for (int i = first; i <= first + 0xFFF; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        const bool twin_override =
            twin_offset != 0 && qm7310_regs[i + twin_offset].usexpertvalue == 1;
        if (r.usexpertvalue == 1 || twin_override)
            append_line(out, entry_name(r), r.xpertvalue);
        else if (r.mask != 0)
            append_line(out, entry_name(r), r.value);
    }
}
