#include "engine/qm7310_plain.h"

// Static storage: every byte is zero until the first reload.
qm7310_reg qm7310_regs[QM7310_NUM_REGS];

namespace {

// Chip address shown for extra entry k (index 0x3000 + k).
constexpr int specialbase_addr_lookup[] = {0x227, 0x229, 0x231, 0x227, 0x229, 0x231, 0x22C};
constexpr int specialbase_count = sizeof specialbase_addr_lookup / sizeof *specialbase_addr_lookup;
static_assert(specialbase_count == 7);

// Callers keep to the table; an index outside it reads as 0 and is never written, so a
// stray caller cannot reach memory beyond the table.
bool in_table(int index) {
    return index >= 0 && index < QM7310_NUM_REGS;
}

} // namespace

void Read_QM12_Reg(uint16_t index, uint8_t* v) {
    *v = in_table(index) ? qm7310_regs[index].value : 0;
}

void Write_QM12_Reg(uint16_t index, uint8_t v) {
    if (!in_table(index)) return;
    qm7310_regs[index].value = v;
    qm7310_regs[index].mask = 0xFF;
}

void Write_QM12_Mask(uint16_t index, uint8_t v, uint8_t m) {
    if (!in_table(index)) return;
    qm7310_reg& r = qm7310_regs[index];
    r.value = static_cast<uint8_t>((v & m) | (r.value & ~m));
    r.mask = static_cast<uint8_t>(r.mask | m);
}

uint8_t xprtpnl_get_regval(int index) {
    if (!in_table(index)) return 0;
    const qm7310_reg& r = qm7310_regs[index];
    return r.usexpertvalue ? r.xpertvalue : r.value;
}

uint8_t xprtpnl_get_val_xprt(int index) {
    return in_table(index) ? qm7310_regs[index].xpertvalue : 0;
}

uint8_t xprtpnl_use_val_xprt(int index) {
    return in_table(index) ? qm7310_regs[index].usexpertvalue : 0;
}

int specialbase_get_physical_addr(int id) {
    const int k = id & 0xFFF;
    return k < specialbase_count ? specialbase_addr_lookup[k] : -1;
}
