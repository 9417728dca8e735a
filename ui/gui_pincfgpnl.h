#pragma once
// Pin configuration panel.

void InitPincfgPnl();
