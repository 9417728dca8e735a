#pragma once
// What every Qt program of the tool sets up right after its QApplication is made.

namespace qtfe {

// Numbers in the C library's formatted input and output with a point, whatever the desktop's
// locale (Qt's start-up takes the locale of the environment). Call right after the
// QApplication is made.
void use_c_number_format();

// The panels name their colours (black and red texts, white, green and yellow cells): they
// are drawn in the light palette they were chosen for, whatever the desktop's theme.
void use_panel_style();

} // namespace qtfe
