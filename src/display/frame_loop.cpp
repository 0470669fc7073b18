// The animation's run, shared by every front-end (the program, the screen
// savers, the test platforms): check the data folder, open the display, set
// the scene up once and run the frame loop until the platform says stop.
//
// The platform decides when the loop ends (the program: Escape; a screen
// saver: input, a signal or its window going away) and how frames are paced
// (the program: not at all); the loop itself is the same everywhere.  The
// clock advances by one per presented frame; there is no timer.
#include <stdio.h>
#include <stdlib.h>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "src/display/platform.h"

void refuse_unreadable_data(const char *name)
{
    if (try_load_data_files())
        return;
    fprintf(stderr, "%s: %s\n", name, load_failure);
    exit(1);
}

void run_animation(const Platform &platform, const char *name)
{
    refuse_unreadable_data(name);
    platform.open_display();
    glClearColor(0, 0, 0, 1);
    setup_scene();
    for (;;) {
        if (platform.await_frame())
            break;
        render_frame();
        platform.hide_cursor();
        platform.present();
        // Widen, add one, round back: the clock stops at 2^24.
        frame_clock = (float)((double)frame_clock + 1.0);
    }
}
