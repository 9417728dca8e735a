#pragma once
// The register table: one record per register value of the radio chip.
// Index = set * 0x1000 + 12-bit chip address; set 0 common, 1 transmit copy,
// 2 receive copy, 3 the extra entries 0x3000-0x3013.
#include <cstdint>

struct qm7310_reg {
    char name[30];         // not terminated when all 30 characters are used
    uint8_t resetvalue;    // from qm7310_regs.tab; 0 for an entry the file does not name
    uint8_t value;         // computed value
    uint8_t xpertvalue;    // expert value
    uint8_t mask;          // bits the computation wrote since the last reload
    uint8_t usexpertvalue; // 1: the expert value overrides the computed one
};

inline constexpr int QM7310_NUM_REGS = 0x3014; // 12,308 entries

extern qm7310_reg qm7310_regs[QM7310_NUM_REGS];

// Indexes lie in 0 .. QM7310_NUM_REGS - 1; one outside reads as 0 and is never written.
// Writes never look at usexpertvalue, so an expert override survives every computation.
void Read_QM12_Reg(uint16_t index, uint8_t* v);             // the computed value
void Write_QM12_Reg(uint16_t index, uint8_t v);             // value = v, mask = 0xFF
void Write_QM12_Mask(uint16_t index, uint8_t v, uint8_t m); // only the bits of m
uint8_t xprtpnl_get_regval(int index); // effective value: xpertvalue when overridden, else value
uint8_t xprtpnl_get_val_xprt(int index);
uint8_t xprtpnl_use_val_xprt(int index);
// Chip address shown for extra entry id (id & 0xFFF below 7), else -1.
int specialbase_get_physical_addr(int id);
