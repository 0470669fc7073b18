// shellwave: four additively blended sphere shells turn around the viewer
// while three translucent, sine-rippled copies of a textured mesh turn under
// a drifting camera, frame after frame, until Escape.
//
// main opens the display, sets the scene up once and runs the frame loop.
// The clock advances by one per presented frame; there is no timer.
#include "../common/shellwave.h"
#include "platform.h"

int main()
{
    platform_open_display();
    glClearColor(0, 0, 0, 1);
    setup_scene();
    for (;;) {
        if (platform_escape_polled())
            break;
        render_frame();
        platform_hide_cursor();
        platform_present();
        // Widen, add one, round back: the clock stops at 2^24.
        frame_clock = (float)((double)frame_clock + 1.0);
    }
    return 0;
}
