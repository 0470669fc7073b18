// The Windows screen saver's platform (platform_win32_saver.cpp) and what its
// entry (src/frontends/scr.cpp) tells it before run_animation: which run
// this is, and the stop and pacing policy.
#ifndef SHELLWAVE_PLATFORM_WIN32_SAVER_H
#define SHELLWAVE_PLATFORM_WIN32_SAVER_H

#include <windows.h>

#include "src/display/platform.h"

// The saver's window title, also the title of its message boxes.
const char SAVER_TITLE[] = "shellwave screen saver";

// The run and its policy, filled by the entry before run_animation.
struct Win32SaverSettings {
    // A top-most window on every monitor, each showing the frames at its
    // monitor's size, ended by a key, a mouse button or wheel, the mouse
    // moving more than mouse_slack pixels (along either axis) from where it
    // was at the start, a close request or another program becoming
    // active.  Otherwise a child window filling preview_parent, ended when
    // that window or the child goes away.
    bool full_screen;
    HWND preview_parent;
    int mouse_slack;
    // Frames are presented no faster than this (on each monitor).
    int frames_per_second = 60;
};
extern Win32SaverSettings win32_saver_settings;

extern const Platform win32_saver_platform;

// One line on stderr (where there is one, e.g. under Wine or redirected) and
// on the debug output, then status 1.  No message box: a running saver must
// not leave anything standing on the screen.
[[noreturn]] void saver_fail(const char *what);

#endif
