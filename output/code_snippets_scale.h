#pragma once
// The section of config.c with the constant multipliers and the scale routines through which
// the firmware converts frequencies between Hz and register units, register readings to
// frequency units and radio time intervals to timer0 ticks.
#include "output/code_snippets.h"

#include <string>

// Appends the multiplier macros (for SDCC and for other compilers), qmradio_conv_freq_fromhz,
// qmradio_conv_freq_tohz, qmradio_phy_innerfreqloop, qmradio_conv_freq_fromreg and
// qmradio_conv_timeinterval_totimer0. Takes fxtal and br from s, the inner-AFC-loop flag and
// the low-power oscillator frequency from their accessors.
void snippets_scale(std::string& file, const SnippetSettings& s);
