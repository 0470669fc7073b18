// The XScreenSaver hack's platform (platform_xlib.cpp): its drawing target,
// set by the hack's entry (src/frontends/xscreensaver.cpp) before
// run_animation, and what the entry's pacing needs from the X connection.
#ifndef SHELLWAVE_PLATFORM_XLIB_H
#define SHELLWAVE_PLATFORM_XLIB_H

#include <signal.h>

// The display to open (NULL: $DISPLAY).
extern const char *xlib_display_name;
// The drawing target when XSCREENSAVER_WINDOW is not set: the window of
// xlib_set_window_id, else with xlib_use_root the virtual root, else a window
// of its own (placed and sized by xlib_set_geometry, 1280 x 720 by default).
extern bool xlib_use_root;
// A window id as XScreenSaver gives it (decimal or 0x hexadecimal): false if
// text is none.
bool xlib_set_window_id(const char *text);
// Forgets a window id given before (-window after -window-id).
void xlib_clear_window_id();
// WxH, +X+Y or WxH+X+Y, sizes from 1 to 16384: false if text is none of them.
bool xlib_set_geometry(const char *text);

// Set (from a signal handler, say) when the loop is to end; the platform's
// own stop conditions are its target window going away and, on a window of
// its own, a close request, Escape or q.
extern volatile sig_atomic_t xlib_stop_requested;
// True once any stop condition holds.
bool xlib_stop_wanted();

// Called by platform_present after each swap: the front-end's pacing.
extern void (*xlib_after_present)();
// Waits until deadline (CLOCK_MONOTONIC, in nanoseconds) on the X
// connection, handling its events; returns at once when a stop is wanted.
void xlib_wait_until(long long deadline);

#endif
