#pragma once
// Main panel.

void InitMainPnl();
