// The Win32 platform layer of the screen saver, shellwave.scr, under the
// shared frame loop: its window class and procedure, the full-screen window
// or the preview's child window, the OpenGL context, input, pacing and
// presentation.  The entry (src/frontends/scr.cpp) reads the command line,
// chooses the data folder and sets the run and its policy in
// win32_saver_settings (platform_win32_saver.h).
//
// Unlike the program, the saver has a window class and a window procedure
// of its own and dispatches every message, so Windows never judges it hung,
// and it ends on input and on close requests.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/display/fpu_win32.h"
#include "src/display/pacer.h"
#include "src/display/platform_win32_saver.h"
#include "src/display/stop_request.h"
#include "src/display/win32_context.h"

static const char SAVER_CLASS[] = "shellwave_saver";

// The run and its policy, as the entry sets them.
Win32SaverSettings win32_saver_settings;

// The saver's window and device context, where the cursor was at the start,
// and the pacer.
static struct {
    HWND window;
    HDC dc;
    POINT cursor_at_start;
    Pacer pacer;
} saver;

void saver_fail(const char *what)
{
    char line[600];
    snprintf(line, sizeof line, "shellwave: %s\n", what);
    fputs(line, stderr);
    fflush(stderr);
    OutputDebugStringA(line);
    exit(1);
}

// Ends the full-screen run if the mouse has left the slack around where it
// was when the saver started.
static void check_mouse(POINT at)
{
    if (abs(at.x - saver.cursor_at_start.x) > win32_saver_settings.mouse_slack ||
        abs(at.y - saver.cursor_at_start.y) > win32_saver_settings.mouse_slack)
        request_stop();
}

static LRESULT CALLBACK saver_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
        if (win32_saver_settings.full_screen)
            request_stop();
        break;
    case WM_MOUSEMOVE:
        if (win32_saver_settings.full_screen) {
            POINT at = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
            ClientToScreen(window, &at);
            check_mouse(at);
        }
        break;
    case WM_ACTIVATEAPP:
        // Another program taking over ends a full-screen saver.
        if (win32_saver_settings.full_screen && !wparam)
            request_stop();
        break;
    case WM_SETCURSOR:
        if (win32_saver_settings.full_screen) {
            SetCursor(NULL);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // No second screen saver over this one.  (Monitor power-off stays
        // allowed.)
        if ((wparam & 0xfff0) == SC_SCREENSAVE)
            return 0;
        break;
    case WM_ERASEBKGND:
        return 1;  // every frame paints the whole window
    case WM_PAINT:
        ValidateRect(window, NULL);
        return 0;
    case WM_CLOSE:
        request_stop();
        return 0;
    case WM_DESTROY:
        request_stop();
        saver.window = NULL;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

static void create_saver_window()
{
    HINSTANCE instance = GetModuleHandleA(NULL);
    WNDCLASSA window_class;
    memset(&window_class, 0, sizeof window_class);
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = saver_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = SAVER_CLASS;
    if (!RegisterClassA(&window_class))
        saver_fail("cannot create the display window");

    if (win32_saver_settings.full_screen) {
        int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        GetCursorPos(&saver.cursor_at_start);
        saver.window =
            CreateWindowExA(WS_EX_TOPMOST, SAVER_CLASS, SAVER_TITLE, WS_POPUP | WS_VISIBLE, x, y,
                            width, height, NULL, NULL, instance, NULL);
    } else {
        RECT area;
        if (!GetClientRect(win32_saver_settings.preview_parent, &area))
            saver_fail("the preview window has gone");
        saver.window = CreateWindowExA(0, SAVER_CLASS, SAVER_TITLE, WS_CHILD | WS_VISIBLE, 0, 0,
                                       area.right - area.left, area.bottom - area.top,
                                       win32_saver_settings.preview_parent, NULL, instance, NULL);
    }
    if (saver.window == NULL)
        saver_fail("cannot create the display window");
    if (win32_saver_settings.full_screen) {
        SetForegroundWindow(saver.window);
        ShowCursor(FALSE);
    }
}

// wglSwapIntervalEXT(1) where the driver offers WGL_EXT_swap_control.
typedef BOOL(WINAPI *swap_interval_function)(int);

static void start_pacing()
{
    swap_interval_function set_interval =
        (swap_interval_function)(void (*)())wglGetProcAddress("wglSwapIntervalEXT");
    if (set_interval)
        set_interval(1);
    // The due times stay in force with a swap interval too: a display that
    // refreshes faster than 60 times a second, or a driver that accepts the
    // interval and ignores it, must not make the saver faster.
    timeBeginPeriod(1);
    pacer_start(&saver.pacer, pacer_period_of_rate(win32_saver_settings.frames_per_second));
}

// ---------------------------------------------------------------- platform calls

static void open_display()
{
    create_saver_window();
    saver.dc = GetDC(saver.window);
    const char *failure = win32_make_context_current(saver.dc);
    if (failure != NULL)
        saver_fail(failure);
    start_pacing();
}

// Dispatches every waiting message, then says whether the saver is to end:
// on input or a close request (full screen), or when the preview's parent
// or the saver's own window has gone.
static bool take_messages()
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            request_stop();
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (win32_saver_settings.full_screen) {
        POINT at;
        if (GetCursorPos(&at))
            check_mouse(at);
    } else if (!IsWindow(win32_saver_settings.preview_parent)) {
        request_stop();
    }
    if (saver.window == NULL)
        request_stop();
    return stop_requested();
}

// Waits for the next frame's due time (the pacer's: due times lie 1/60 s
// apart, so however fast frames could come, no more than 60 a second, plus
// the slack below once, are presented).  The wait ends a quarter period
// before the due time, so that a display refreshing at 60 Hz under a swap
// interval paces the saver without the two clocks fighting.
static void wait_until_due()
{
    long long now = pacer_now_ns();
    long long start_by = pacer_due(&saver.pacer, now) - saver.pacer.period_ns / 4;
    if (now >= start_by)
        return;
    DWORD wait_ms = (DWORD)((start_by - now) / 1000000);
    if (wait_ms > 0)
        Sleep(wait_ms);
    while (pacer_now_ns() < start_by)
        Sleep(0);
}

static bool await_frame()
{
    wait_until_due();
    return take_messages();
}

static void hide_cursor()
{
    if (win32_saver_settings.full_screen)
        SetCursor(NULL);
}

// Presents the frame and counts it.  Every 60th frame is announced on the
// debug output (DebugView, or Wine's debugstr channel), which is how the
// frame rate can be watched from outside.
static void present()
{
    SwapBuffers(saver.dc);
    fpu_set_double_precision();
    pacer_presented(&saver.pacer, pacer_now_ns());
    if (saver.pacer.frames % win32_saver_settings.frames_per_second == 0) {
        char line[64];
        snprintf(line, sizeof line, "shellwave: %lu frames presented\n", saver.pacer.frames);
        OutputDebugStringA(line);
    }
}

const Platform win32_saver_platform = {open_display, await_frame, hide_cursor, present};
