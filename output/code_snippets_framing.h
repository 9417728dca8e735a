#pragma once
// Byte conversion, framing and CRC routines of config.c, with the project's CRC kind,
// initial value, bit order and frame layout built in. The CRCs are computed by the
// firmware's CRC library (libqmcrc.h).
#include "output/code_snippets.h"

#include <string>

// Appends qmradio_byteconv, qmradio_byteconv_buffer, qmradio_framing_check_crc and
// qmradio_framing_append_crc, and for the Wireless M-Bus CRC modes (8 format A, 9 format B)
// qmradio_framing_movedown and qmradio_framing_moveup, for the framing settings of s.
void snippets_framing(std::string& file, const SnippetSettings& s);
