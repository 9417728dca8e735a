#pragma once
// Loading of the register table and the complete register computation.

// Reloads the register table from qm7310_regs.tab in the program folder;
// keep == 1 keeps the expert values and flags, any other value clears them.
void InitRegisters(int keep);
