// What the Windows screen saver's entry (src/frontends/scr.cpp) tells its
// platform layer (platform_win32_saver.cpp) before run_animation: which run
// this is, and the stop and pacing policy.
#ifndef SHELLWAVE_PLATFORM_WIN32_SAVER_H
#define SHELLWAVE_PLATFORM_WIN32_SAVER_H

#include <windows.h>

// The saver's window title, also the title of its message boxes.
const char SAVER_TITLE[] = "shellwave screen saver";

// full_screen: a top-most window over the whole virtual screen, ended by a
// key, a mouse button or wheel, the mouse moving more than mouse_slack
// pixels (along either axis) from where it was at the start, a close
// request or another program becoming active.  Otherwise a child window
// filling preview_parent, ended when that window or the child goes away.
// Frames are presented no faster than frames_per_second.
void saver_platform_settings(bool full_screen, HWND preview_parent, int mouse_slack,
                             int frames_per_second);

// One line on stderr (where there is one, e.g. under Wine or redirected) and
// on the debug output, then status 1.  No message box: a running saver must
// not leave anything standing on the screen.
[[noreturn]] void saver_fail(const char *what);

#endif
