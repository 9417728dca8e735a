#pragma once
// Last section of config.c: the constants through which the firmware learns the radio link
// (channels, VCO start values, AFC range, RSSI offsets, channel sensing, preamble, frame
// layout, acknowledgement timing, wake-on-radio period, synchronized-mode timing).
#include "output/code_snippets.h"

#include <string>

// Appends the physical-layer, framing, wake-on-radio and synchronous-mode constants.
void snippets_params(std::string& file, const SnippetSettings& s);
