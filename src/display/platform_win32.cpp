// The Win32 platform layer: the full-screen display window, its OpenGL
// context, the Escape poll, the hidden cursor and presentation.
//
// The window is of the predefined "EDIT" class: there is no window class
// and no window procedure of our own, and the program draws into the window
// only through the rendering context.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "src/display/fpu_win32.h"
#include "src/display/platform_win32.h"
#include "src/display/win32_context.h"

// The display window and its device context, kept for the whole run and
// never released.
static HWND display_window;
static HDC display_dc;

static void fail(const char *what)
{
    fprintf(stderr, "shellwave: %s\n", what);
    exit(1);
}

static void open_display()
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    display_window = CreateWindowExA(WS_EX_TOPMOST, "EDIT", "k", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                     height, NULL, NULL, NULL, NULL);
    if (display_window == NULL)
        fail("cannot create the display window");
    display_dc = GetDC(display_window);
    const char *failure = win32_make_context_current(display_dc);
    if (failure != NULL)
        fail(failure);
}

// Called once per loop pass, so this is also where the window is kept
// "responding".  Windows judges a window hung when its thread has not looked
// at its message queue for about five seconds and may then replace it on
// screen with a frozen ghost copy.  PeekMessage with PM_NOREMOVE is that
// look: it takes no queued message off the queue and dispatches none, so
// the EDIT control never paints over the frame and no close request is
// acted on.  (Messages that another thread sends, rather than posts, are
// delivered by the system during any PeekMessage; nothing here depends on
// them.)  There is no GetMessage and no DispatchMessage anywhere.
static bool await_frame()
{
    MSG message;
    PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);
    // Bit 15: down now; bit 0: pressed since the previous call.
    return GetAsyncKeyState(VK_ESCAPE) != 0;
}

static void hide_cursor()
{
    SetCursor(NULL);
}

static void present()
{
    SwapBuffers(display_dc);
    fpu_set_double_precision();
}

const Platform win32_platform = {open_display, await_frame, hide_cursor, present};
