// The XScreenSaver hack's platform (platform_xlib.cpp): its drawing target
// and its frame rate, set by the hack's entry (src/frontends/xscreensaver.cpp)
// in xlib_settings before run_animation.
#ifndef SHELLWAVE_PLATFORM_XLIB_H
#define SHELLWAVE_PLATFORM_XLIB_H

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
    // From one frame to the next, in nanoseconds (0: unpaced).
    long long frame_period_ns;
    // Once a second on stderr: "shellwave-saver: F frames a second, N frames".
    bool show_rate;
};
// Besides a stop request (stop_request.h), the loop ends when the target
// window goes away and, on a window of its own, on a close request, Escape
// or q.
extern XlibSettings xlib_settings;

extern const Platform xlib_platform;

// A window id as XScreenSaver gives it (decimal or 0x hexadecimal), into
// *id: false if text is none.
bool xlib_parse_window_id(const char *text, unsigned long *id);
// WxH, +X+Y or WxH+X+Y, sizes from 1 to 16384, into *geometry: false if
// text is none of them.
bool xlib_parse_geometry(const char *text, XlibGeometry *geometry);

// The frames presented so far.
unsigned long xlib_frames_presented();

#endif
