#pragma once
// Loading of the register table and the complete register computation.

// Reloads the register table from qm7310_regs.tab in the program's data folder;
// keep == 1 keeps the expert values and flags, any other value clears them.
void InitRegisters(int keep);

// Computes every register value from the current settings. The table is reloaded keeping the
// expert values and flags, so that entries no computation writes hold their reset value and
// mask 0; at the end every entry without an override gets its computed value as expert value.
void set_rxtx_registers();
