// The platform layer under the frame loop.  Each platform (GLFW on Linux,
// Xlib for the XScreenSaver hack, Win32, the Windows screen saver, the web
// page, the scripted headless one of the tests) provides these four
// operations in one file of its own, exported as one table
// (extern const Platform NAME_platform in its platform_NAME.h); the frame
// loop sees nothing else of it.  What an entry must tell its platform before
// the run (a target, a policy, its own hooks) goes into that platform's one
// settings struct (NAME_settings), filled before run_animation.
#ifndef SHELLWAVE_PLATFORM_H
#define SHELLWAVE_PLATFORM_H

struct Platform {
    // Covers the screen (or the platform's drawing target) with the display
    // window and makes a double-buffered OpenGL context current for it.  If
    // the window, its pixel format or the context cannot be had, prints one
    // line on stderr and exits with status 1.
    void (*open_display)();

    // Polled once per loop pass, before the frame is composed: true if the
    // loop is to end.  For the program, Escape is down now or has been
    // pressed since the previous poll; a screen saver's platform has stop
    // conditions of its own (input, a signal, its window going away).
    bool (*poll_stop)();

    void (*hide_cursor)();

    // Presents the back buffer.  A platform that paces its frames waits here.
    void (*present)();
};

// The whole run (frame_loop.cpp): open_display, the opaque black clear
// colour, setup_scene, then one frame per pass until poll_stop says stop.
// Returns when the loop ends.
void run_animation(const Platform &platform);

// The platform a plain program binary runs on, defined once per binary by
// the file that picks it (on Linux platform_choice_linux.cpp, on Windows
// platform_choice_win32.cpp; a test platform defines its own).
const Platform &program_platform();

#endif
