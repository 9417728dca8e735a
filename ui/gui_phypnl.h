#pragma once
// Physical-layer panel.

void InitPhyPnl();

// Extended mode: the further modulations, and no range checks on carrier, symbol rate and
// reference frequency.
void add_modulations();
void remove_limits();
