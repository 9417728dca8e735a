#pragma once
// How the desktop knows the program's windows: the id of its desktop entry and its icon.

namespace qtfe {

// The desktop entry's id as the desktop file name (a Wayland compositor ties the windows to
// the entry, and its icon, by it) and the entry's icon as every window's icon (on X11 the
// window manager shows what _NET_WM_ICON holds). Call right after the QApplication is made.
void use_desktop_identity();

} // namespace qtfe
