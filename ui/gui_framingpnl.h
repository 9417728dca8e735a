#pragma once
// Framing panel.

// Extended mode: the two Wireless M-Bus CRC formats.
void add_crcmodes();
