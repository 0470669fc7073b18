// The XScreenSaver hack's platform (platform_xlib.cpp): its drawing target,
// set by the hack's entry (src/frontends/xscreensaver.cpp) in xlib_settings
// before run_animation, and what the entry's pacing needs from the X
// connection.
#ifndef SHELLWAVE_PLATFORM_XLIB_H
#define SHELLWAVE_PLATFORM_XLIB_H

#include <signal.h>

#include "src/display/platform.h"

// A window of the hack's own: XParseGeometry's flags (0: no -geometry),
// position and size.
struct XlibGeometry {
    int flags;
    int x, y;
    unsigned int width, height;
};

struct XlibSettings {
    // The display to open (NULL: $DISPLAY).
    const char *display_name;
    // The drawing target when XSCREENSAVER_WINDOW is not set: the window
    // window_id (0: none), else with use_root the virtual root, else a
    // window of its own, placed and sized by geometry.
    unsigned long window_id;
    bool use_root;
    XlibGeometry geometry = {0, 0, 0, 1280, 720};
    // Set (from a signal handler, say) when the loop is to end; the
    // platform's own stop conditions are its target window going away and,
    // on a window of its own, a close request, Escape or q.
    volatile sig_atomic_t stop_requested;
    // Called by present after each swap: the front-end's pacing (NULL: none).
    void (*after_present)();
};
extern XlibSettings xlib_settings;

extern const Platform xlib_platform;

// A window id as XScreenSaver gives it (decimal or 0x hexadecimal), into
// *id: false if text is none.
bool xlib_parse_window_id(const char *text, unsigned long *id);
// WxH, +X+Y or WxH+X+Y, sizes from 1 to 16384, into *geometry: false if
// text is none of them.
bool xlib_parse_geometry(const char *text, XlibGeometry *geometry);

// True once any stop condition holds.
bool xlib_stop_wanted();
// Waits until deadline (CLOCK_MONOTONIC, in nanoseconds) on the X
// connection, handling its events; returns at once when a stop is wanted.
void xlib_wait_until(long long deadline);

#endif
