#pragma once
// Framing settings: the rules that belong to the framing part of the settings record.

// Length byte switched on: addrpos 1, lenpos 0, lenbits 8, and lenoffs 0 except in
// framing mode 11, where lenoffs keeps its value.
void len_enable_sideeffects();
// Length byte switched off: addrpos 0, lenpos 0, lenbits 0; lenoffs unchanged.
void len_disable_sideeffects();
