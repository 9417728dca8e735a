#pragma once
// Physical-layer settings.

double get_br();             // bit rate, bit/s
double get_xtal_frequency(); // crystal frequency, Hz
