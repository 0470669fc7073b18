// One screen saver and one idle daemon per seat: a lock for each Wayland
// display, a file in XDG_RUNTIME_DIR held (flock) for the life of the
// process, so that it goes with the process however that ends.
#ifndef SHELLWAVE_WAYLAND_DISPLAY_LOCK_H
#define SHELLWAVE_WAYLAND_DISPLAY_LOCK_H

#include <stddef.h>

// Takes the lock of KIND ("saver", "idle") for the display of
// WAYLAND_DISPLAY: false when another process holds it, with the display's
// name in display (for the line that says so).  Where no lock can be had
// (no XDG_RUNTIME_DIR, a socket handed over in WAYLAND_SOCKET, a folder
// that cannot be written) it runs without one: true.
bool hold_display_lock(const char *kind, char *display, size_t size);

#endif
