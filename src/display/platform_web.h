// The web platform (platform_web.cpp) and its settings, for the page's entry
// (src/frontends/web.cpp).  The page's data services (its options, message
// line, fetched and dropped files) are the entry's own
// (src/frontends/web/page_services.h); the entry's work between frames runs
// in an await_frame of its own, which calls the platform's first.
#ifndef SHELLWAVE_PLATFORM_WEB_H
#define SHELLWAVE_PLATFORM_WEB_H

#include "src/display/platform.h"

struct WebSettings {
    // With hold_still set, the loop composes a frame only when the picture
    // may have changed (the first frame, a resize, a restored context, a
    // frame asked for in JavaScript by Module.page.redraw(), as the page's
    // services do for a drop); between those it waits.  Without it, one
    // frame per animation frame of the browser.
    bool hold_still;
    // At most this many frames a second (0: no cap of the page's own; the
    // hosts' caps hold all the same, src/frontends/web/hosts.js).  Each
    // frame is still one step of the clock.
    double frames_per_second;
};
extern WebSettings web_settings;

extern const Platform web_platform;

// The largest device pixel ratio the drawing buffer follows: on a screen of
// ratio 3 the canvas has twice, not three times, its CSS size in pixels.
const double WEB_MAX_PIXEL_RATIO = 2.0;

#endif
