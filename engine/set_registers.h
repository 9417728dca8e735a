#pragma once
// Loading of the register table and the complete register computation.
#include "engine/qm7310_plain.h"

#include <string_view>

// Reloads the register table from qm7310_regs.tab in the program's data folder;
// keep == 1 keeps the expert values and flags, any other value clears them.
void InitRegisters(int keep);

// A name of the description file that the generated firmware can use for a register: a C
// identifier that does not begin with two underscores (the compiler's keywords and macros,
// the template's calling-convention macros) and is no keyword of C, not "defined", no type
// or macro of <stdint.h>, no macro that the compiler predefines and no controller register
// of the template headers.
bool is_register_name(std::string_view name);

// The table as a clean reload leaves it for the text of a description file: every entry its
// default name "QM7310_0x%03X" and zeros, then each line of text that parses applied in
// order (name, and reset, computed and expert value).
void load_description(std::string_view text, qm7310_reg (&table)[QM7310_NUM_REGS]);

// Computes every register value from the current settings. The table is reloaded keeping the
// expert values and flags, so that entries no computation writes hold their reset value and
// mask 0; at the end every entry without an override gets its computed value as expert value.
void set_rxtx_registers();
