// The Win32 platform layer of the screen saver, shellwave.scr, under the
// shared frame loop: its window class and procedure, the full-screen
// windows or the preview's child window, the OpenGL context, input, pacing
// and presentation.  The entry (src/frontends/scr.cpp) reads the command
// line, chooses the data folder and sets the run and its policy in
// win32_saver_settings (platform_win32_saver.h).
//
// Unlike the program, the saver has a window class and a window procedure
// of its own and dispatches every message, so Windows never judges it hung,
// and it ends on input and on close requests.
//
// Full screen, every monitor has a top-most window of its own, at that
// monitor's place in the virtual screen (EnumDisplayMonitors), and one
// OpenGL context draws into all of them: each window's device context has
// the same pixel format, and each pass of the one frame loop makes the
// context current on the window whose frame is due, with the viewport at
// that window's size, so every monitor shows whole frames of the animation
// at its own size, and the parts of the virtual screen that no monitor
// shows have no window and cost nothing.  Every window is paced on its own
// (no more than frames_per_second frames each); the clock advances once per
// presented frame, whichever window it went to.  When the monitors change
// while it runs (WM_DISPLAYCHANGE), the windows follow them.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/common/gl_api.h"
#include "src/display/fpu_win32.h"
#include "src/display/pacer.h"
#include "src/display/platform_win32_saver.h"
#include "src/display/stop_request.h"
#include "src/display/win32_context.h"

static const char SAVER_CLASS[] = "shellwave_saver";

// Monitors covered at most (with more, the first 16 that the system lists).
static const int SAVER_MAX_WINDOWS = 16;

// The run and its policy, as the entry sets them.
Win32SaverSettings win32_saver_settings;

// One window that frames go to: full screen, one per monitor; the preview,
// the one child window.
struct SaverWindow {
    HWND window;
    HDC dc;
    RECT area;            // its place: in the virtual screen, or the parent's client area
    Pacer pacer;          // its own frames
    bool stale_viewport;  // the viewport is not (yet) at its size
};

// The saver's windows, the one rendering context, where the cursor was at
// the start, and the frames presented over all windows.
static struct {
    SaverWindow windows[SAVER_MAX_WINDOWS];
    int window_count;
    int due;      // the window the coming frame goes to
    int current;  // the window the context is current on; -1: none
    HGLRC context;
    POINT cursor_at_start;
    bool display_changed;  // WM_DISPLAYCHANGE since the previous frame
    unsigned long frames;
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

// A window the saver itself no longer keeps (one it let go when a monitor
// went away) is not in the table, and its end ends nothing.
static void window_destroyed(HWND window)
{
    for (int i = 0; i < saver.window_count; ++i)
        if (saver.windows[i].window == window) {
            saver.windows[i].window = NULL;
            request_stop();
        }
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
        // Another program taking over ends a full-screen saver.  (Focus
        // moving between the saver's own windows is no such change.)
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
    case WM_DISPLAYCHANGE:
        saver.display_changed = true;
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
        window_destroyed(window);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---------------------------------------------------------------- monitors

struct MonitorAreas {
    RECT areas[SAVER_MAX_WINDOWS];
    int count;
};

static BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT area, LPARAM list)
{
    MonitorAreas *monitors = (MonitorAreas *)list;
    if (monitors->count < SAVER_MAX_WINDOWS && area->right > area->left && area->bottom > area->top)
        monitors->areas[monitors->count++] = *area;
    return TRUE;
}

// Every monitor's place in the virtual screen; the virtual screen itself if
// the system lists none.
static void find_monitors(MonitorAreas *monitors)
{
    monitors->count = 0;
    EnumDisplayMonitors(NULL, NULL, add_monitor, (LPARAM)monitors);
    if (monitors->count > 0)
        return;
    RECT &area = monitors->areas[0];
    area.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    area.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    area.right = area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    area.bottom = area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    monitors->count = 1;
}

// "shellwave: WHAT: WxH at X,Y, ..." on the debug output, the windows' places.
static void report_windows(const char *what)
{
    char line[64 + SAVER_MAX_WINDOWS * 48];
    int length = snprintf(line, sizeof line, "shellwave: %s:", what);
    for (int i = 0; i < saver.window_count; ++i) {
        const RECT &area = saver.windows[i].area;
        length +=
            snprintf(line + length, sizeof line - length, "%s %ldx%ld at %ld,%ld", i > 0 ? "," : "",
                     area.right - area.left, area.bottom - area.top, area.left, area.top);
    }
    snprintf(line + length, sizeof line - length, "\n");
    OutputDebugStringA(line);
}

static bool same_areas(const MonitorAreas &monitors)
{
    if (monitors.count != saver.window_count)
        return false;
    for (int i = 0; i < monitors.count; ++i)
        if (!EqualRect(&monitors.areas[i], &saver.windows[i].area))
            return false;
    return true;
}

// ---------------------------------------------------------------- windows

static void register_saver_class()
{
    WNDCLASSA window_class;
    memset(&window_class, 0, sizeof window_class);
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = saver_procedure;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = SAVER_CLASS;
    if (!RegisterClassA(&window_class))
        saver_fail("cannot create the display window");
}

// Window i over area (a monitor's, full screen; the parent's client area,
// for the preview), with its device context and the pixel format: the
// first window also gets the rendering context, made current on it, the
// others the same pixel format, so the context can draw into them.
static void add_window(int i, RECT area)
{
    SaverWindow &target = saver.windows[i];
    int width = area.right - area.left, height = area.bottom - area.top;
    if (win32_saver_settings.full_screen)
        target.window = CreateWindowExA(WS_EX_TOPMOST, SAVER_CLASS, SAVER_TITLE,
                                        WS_POPUP | WS_VISIBLE, area.left, area.top, width, height,
                                        NULL, NULL, GetModuleHandleA(NULL), NULL);
    else
        target.window = CreateWindowExA(0, SAVER_CLASS, SAVER_TITLE, WS_CHILD | WS_VISIBLE, 0, 0,
                                        width, height, win32_saver_settings.preview_parent, NULL,
                                        GetModuleHandleA(NULL), NULL);
    if (target.window == NULL)
        saver_fail("cannot create the display window");
    target.dc = GetDC(target.window);
    target.area = area;
    target.stale_viewport = false;
    pacer_start(&target.pacer, pacer_period_of_rate(win32_saver_settings.frames_per_second));
    const char *failure = i == 0 ? win32_make_context_current(target.dc, &saver.context)
                                 : win32_set_pixel_format(target.dc);
    if (failure != NULL)
        saver_fail(failure);
}

// Lets go of window i: it is out of the table first, so that its end does
// not end the run.
static void remove_window(int i)
{
    HWND window = saver.windows[i].window;
    saver.windows[i].window = NULL;
    if (saver.current == i) {
        wglMakeCurrent(NULL, NULL);
        fpu_set_double_precision();
        saver.current = -1;
    }
    if (window != NULL)
        DestroyWindow(window);
}

// After WM_DISPLAYCHANGE: a window for each monitor as they are now, those
// that stay moved to their new places, new ones added, the rest let go.
// Since the system may have moved the cursor with the screens, the slack
// is measured from where it is now.
static void follow_monitors()
{
    saver.display_changed = false;
    MonitorAreas monitors;
    find_monitors(&monitors);
    if (same_areas(monitors))
        return;
    for (int i = monitors.count; i < saver.window_count; ++i)
        remove_window(i);
    int kept = saver.window_count < monitors.count ? saver.window_count : monitors.count;
    saver.window_count = monitors.count;
    for (int i = 0; i < monitors.count; ++i) {
        const RECT &area = monitors.areas[i];
        if (i >= kept) {
            add_window(i, area);
            continue;
        }
        SaverWindow &target = saver.windows[i];
        SetWindowPos(target.window, HWND_TOPMOST, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOACTIVATE);
        target.area = area;
        target.stale_viewport = true;
    }
    GetCursorPos(&saver.cursor_at_start);
    if (saver.due >= saver.window_count)
        saver.due = 0;
    report_windows("the monitors changed");
}

// ---------------------------------------------------------------- pacing

// wglSwapIntervalEXT(1) where the driver offers WGL_EXT_swap_control.
typedef BOOL(WINAPI *swap_interval_function)(int);

// The swap interval, for the window the context is current on.  The due
// times stay in force with a swap interval too: a display that refreshes
// faster than 60 times a second, or a driver that accepts the interval and
// ignores it, must not make the saver faster.
static void ask_swap_interval()
{
    swap_interval_function set_interval =
        (swap_interval_function)(void (*)())wglGetProcAddress("wglSwapIntervalEXT");
    if (set_interval)
        set_interval(1);
    fpu_set_double_precision();
}

// When a window's next frame may start: a quarter period before it is due,
// so that a display refreshing at 60 Hz under a swap interval paces the
// saver without the two clocks fighting.
static long long start_time(const SaverWindow &target, long long now)
{
    return pacer_due(&target.pacer, now) - target.pacer.period_ns / 4;
}

// The window whose frame may start first, the next ones after the previous
// frame's window winning a tie, so that windows due at once take turns.
static void choose_due_window(long long now)
{
    int first = saver.due;
    long long earliest = 0;
    for (int k = 1; k <= saver.window_count; ++k) {
        int i = (first + k) % saver.window_count;
        long long start = start_time(saver.windows[i], now);
        if (k == 1 || start < earliest) {
            earliest = start;
            saver.due = i;
        }
    }
}

// Waits until the due window's frame may start (the pacer's due times lie
// 1/60 s apart, so however fast frames could come, no more than 60 a second
// go to a window, plus the slack above once).
static void wait_until_due()
{
    long long now = pacer_now_ns();
    choose_due_window(now);
    long long start_by = start_time(saver.windows[saver.due], now);
    if (now >= start_by)
        return;
    DWORD wait_ms = (DWORD)((start_by - now) / 1000000);
    if (wait_ms > 0)
        Sleep(wait_ms);
    while (pacer_now_ns() < start_by)
        Sleep(0);
}

// ---------------------------------------------------------------- platform calls

static void open_display()
{
    register_saver_class();
    saver.current = -1;
    if (win32_saver_settings.full_screen) {
        GetCursorPos(&saver.cursor_at_start);
        MonitorAreas monitors;
        find_monitors(&monitors);
        for (int i = 0; i < monitors.count; ++i)
            add_window(i, monitors.areas[i]);
        saver.window_count = monitors.count;
        SetForegroundWindow(saver.windows[0].window);
        ShowCursor(FALSE);
        report_windows("monitors");
    } else {
        RECT area;
        if (!GetClientRect(win32_saver_settings.preview_parent, &area))
            saver_fail("the preview window has gone");
        add_window(0, area);
        saver.window_count = 1;
    }
    saver.current = 0;
    fpu_set_double_precision();
    ask_swap_interval();
    timeBeginPeriod(1);
    // The first choice takes turns from the last window, so window 0 comes
    // first.
    saver.due = saver.window_count - 1;
}

// Dispatches every waiting message, then says whether the saver is to end:
// on input or a close request (full screen), or when the preview's parent
// or one of the saver's own windows has gone.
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
    for (int i = 0; i < saver.window_count; ++i)
        if (saver.windows[i].window == NULL)
            request_stop();
    return stop_requested();
}

// Makes the context current on the due window, with the viewport at its
// size, unless it already is (one window: from the start on).  The first
// time on a window it also asks for the swap interval there.
static void make_due_current()
{
    SaverWindow &target = saver.windows[saver.due];
    if (saver.current != saver.due) {
        if (!wglMakeCurrent(target.dc, saver.context))
            saver_fail("cannot make the OpenGL rendering context current");
        saver.current = saver.due;
        if (target.pacer.frames == 0)
            ask_swap_interval();
        target.stale_viewport = true;
    }
    if (!target.stale_viewport)
        return;
    glViewport(0, 0, target.area.right - target.area.left, target.area.bottom - target.area.top);
    fpu_set_double_precision();
    target.stale_viewport = false;
}

static bool await_frame()
{
    wait_until_due();
    if (take_messages())
        return true;
    if (saver.display_changed && win32_saver_settings.full_screen) {
        follow_monitors();
        choose_due_window(pacer_now_ns());
    }
    make_due_current();
    return false;
}

static void hide_cursor()
{
    if (win32_saver_settings.full_screen)
        SetCursor(NULL);
}

// Presents the frame on its window and counts it.  Every 60th frame (of all
// windows together) is announced on the debug output (DebugView, or Wine's
// debugstr channel), which is how the frame rate can be watched from
// outside.
static void present()
{
    SaverWindow &target = saver.windows[saver.due];
    SwapBuffers(target.dc);
    fpu_set_double_precision();
    pacer_presented(&target.pacer, pacer_now_ns());
    saver.frames++;
    if (saver.frames % win32_saver_settings.frames_per_second == 0) {
        char line[64];
        snprintf(line, sizeof line, "shellwave: %lu frames presented\n", saver.frames);
        OutputDebugStringA(line);
    }
}

const Platform win32_saver_platform = {open_display, await_frame, hide_cursor, present};
