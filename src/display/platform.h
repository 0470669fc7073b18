// The platform layer under the frame loop.  Each platform (GLFW on Linux,
// Xlib for the XScreenSaver hack, Wayland, Win32, the Windows screen saver,
// the web page, the test platforms) provides these four operations in one
// file or folder of its own, exported as one table (extern const Platform
// NAME_platform in its platform_NAME.h); the frame loop sees nothing else of
// it.  What an entry must tell its platform before the run (a target, a
// frame rate, a stop policy) goes into that platform's one settings struct
// (NAME_settings), filled before run_animation.
//
// The run contract, the same for every platform:
// - Calls go one way: an entry calls its platform, a platform never calls
//   back up into an entry.
// - A paced platform paces with its Pacer (pacer.h), on the one monotonic
//   clock, and prints its rate line through it.
// - A stop asked for from outside the loop (a signal, say) is the one stop
//   request of stop_request.h, seen at the next await_frame.
// - No platform reads the data files: run_animation refuses an unreadable
//   data folder before open_display (refuse_unreadable_data).
#ifndef SHELLWAVE_PLATFORM_H
#define SHELLWAVE_PLATFORM_H

struct Platform {
    // Covers the screen (or the platform's drawing target) with the display
    // window and makes a double-buffered OpenGL context current for it.  If
    // the window, its pixel format or the context cannot be had, prints one
    // line on stderr and exits with status 1.
    void (*open_display)();

    // Once per loop pass, before the frame is composed: takes in what the
    // platform has been told since the previous frame (events, input, a
    // resize), waits until the next frame is due (a paced platform; the
    // program waits for nothing) and makes the context current on the
    // target the frame goes to.  True instead if the loop is to end: for the
    // program, Escape is down now or has been pressed since the previous
    // call; a screen saver has stop conditions of its own (input, a stop
    // request, its window going away).
    bool (*await_frame)();

    void (*hide_cursor)();

    // Presents the back buffer and counts the frame; waits for nothing of its
    // own (a swap may still wait for the display).
    void (*present)();
};

// The whole run (frame_loop.cpp): the data folder checked
// (refuse_unreadable_data, its line beginning with name), open_display, the
// opaque black clear colour, setup_scene, then one frame per pass until
// await_frame says stop.  Returns when the loop ends.
void run_animation(const Platform &platform, const char *name = "shellwave");

// Reads the three data files from the current folder as the set-up will,
// before any window exists; on a failure prints "NAME: what is wrong" on
// stderr and ends the process with status 1.  run_animation does it first
// for every platform; a front-end that runs no frame loop of its own (the
// idle daemon) calls it at its start.
void refuse_unreadable_data(const char *name);

// The platform a plain program binary runs on, defined once per binary by
// the file that picks it (on Linux platform_choice_linux.cpp, on Windows
// platform_choice_win32.cpp; a test platform defines its own).
const Platform &program_platform();

#endif
