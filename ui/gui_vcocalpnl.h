#pragma once
// VCO calibration panel.

void InitVcoCalPnl();
