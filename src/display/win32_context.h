// The OpenGL context of the Win32 front-ends (the program's display window
// and the screen saver's), made in one place so that both draw on the same
// kind of surface and fail the same way.  Included only by Win32 platform
// files.
#ifndef SHELLWAVE_WIN32_CONTEXT_H
#define SHELLWAVE_WIN32_CONTEXT_H

#include <windows.h>

// Chooses and sets the one pixel format on dc (an RGBA, double-buffered
// OpenGL window surface, 32 colour and 32 depth bits requested), creates a
// rendering context for it and makes that current, then sets the x87
// precision again, as the driver may have changed it (fpu_win32.h).
// Returns NULL on success (with the context in *made, if given), else the
// one-line reason for the caller to end the program with.
const char *win32_make_context_current(HDC dc, HGLRC *made = NULL);

// The pixel format part alone, for a further window that the same context
// is to draw into (the screen saver's window on each monitor): the same
// format on dc, then the x87 precision again.  NULL or the reason, as above.
const char *win32_set_pixel_format(HDC dc);

#endif
