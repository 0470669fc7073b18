// The platform layer under the frame loop.  Each platform (GLFW on Linux,
// Win32, the screen savers, the scripted headless one of the tests) provides
// these in one file of its own; the frame loop sees nothing else of it.
#ifndef SHELLWAVE_PLATFORM_H
#define SHELLWAVE_PLATFORM_H

// Covers the screen (or the platform's drawing target) with the display
// window and makes a double-buffered OpenGL context current for it.  If the
// window, its pixel format or the context cannot be had, prints one line on
// stderr and exits with status 1.
void platform_open_display();

// Polled once per loop pass, before the frame is composed: true if the loop
// is to end.  For the program, Escape is down now or has been pressed since
// the previous poll; a screen saver's platform has stop conditions of its
// own (input, a signal, its window going away).
bool platform_poll_stop();

void platform_hide_cursor();

// Presents the back buffer.  A platform that paces its frames waits here.
void platform_present();

// A platform as a value, for binaries that choose theirs at run time (the
// program on Linux: Wayland or X11).  The four calls mean what the free
// functions above mean.
struct Platform {
    void (*open_display)();
    bool (*poll_stop)();
    void (*hide_cursor)();
    void (*present)();
};

// The whole run (frame_loop.cpp): open_display, the opaque black clear
// colour, setup_scene, then one frame per pass until poll_stop says stop.
// Returns when the loop ends.
void run_animation(const Platform &platform);

// The same over the free functions above, for the binaries whose platform
// is fixed at build time.
inline void run_animation()
{
    static const Platform fixed = {platform_open_display, platform_poll_stop, platform_hide_cursor,
                                   platform_present};
    run_animation(fixed);
}

// The platform a plain program binary runs on, defined by the file that
// picks it (on Linux src/display/platform_choice_linux.cpp).
const Platform &program_platform();

#endif
