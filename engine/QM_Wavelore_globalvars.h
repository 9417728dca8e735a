#pragma once
// Tables and constants of the engine.

extern const double val_lposcfreq; // low-power oscillator frequency, Hz
