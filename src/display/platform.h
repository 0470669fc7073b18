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

// The whole run (frame_loop.cpp): platform_open_display, the opaque black
// clear colour, setup_scene, then one frame per pass until platform_poll_stop
// says stop.  Returns when the loop ends.
void run_animation();

#endif
