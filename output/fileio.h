#pragma once
// Generated firmware configuration files.
#include <string>

// Appends one assignment line "\t<name> = 0x<byte>;" per register of set 0, 1 or 2 that
// the firmware writes (overridden, or written by the computation), in ascending address.
// Any other set appends nothing.
void print_registers(std::string& out, int set);
