#pragma once
// Synchronous timing panel.

void InitSynctimingPnl();
