#pragma once
// Current-consumption estimates and channel-access limits.
#include <cstdint>

void update_itx();
int8_t get_lbt_etsi_limit(double bw); // dBm, listen-before-talk busy threshold for bw in Hz
