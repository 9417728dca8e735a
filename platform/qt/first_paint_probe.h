#pragma once
// A measuring point for the start-up benchmark: when the environment variable
// QMW_FIRST_PAINT_PROBE is set, the first paint of a main window ends the program at once,
// right after the paint, with the line "painted" on standard output. Without it nothing
// changes.

namespace qtfe {

// Call after the QApplication is made, before any window is shown.
void watch_first_paint();

} // namespace qtfe
