// The Windows screen saver, shellwave.scr: its own entry point, which reads
// the command line Windows gives screen savers, and the Win32 platform layer
// under the shared frame loop for the full-screen and the preview runs.
//
//   shellwave.scr /s          full screen over every monitor until input
//   shellwave.scr /p HWND     into a child of HWND (the Screen Saver
//                             Settings dialog's preview) until HWND goes away
//   shellwave.scr /c[:HWND]   the about box (also with no argument)
//
// Options are case-insensitive and start with '/' or '-'; the window handle
// follows after a blank or a colon, in decimal as Windows writes it.
//
// Unlike the program, the saver has a window class and a window procedure
// of its own and dispatches every message, so Windows never judges it hung,
// and it ends on input and on close requests.  Frames are paced to 60 a
// second.  The data come from the folder the installer registered, else from
// the .scr's own folder; a folder without usable data ends /s and /p before
// any window shows.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../assets/load_checks.h"
#include "fpu_win32.h"
#include "platform.h"
#include "win32_pixel_format.h"

#ifndef SHELLWAVE_VERSION
#define SHELLWAVE_VERSION "unknown"
#endif

enum saver_mode { MODE_CONFIGURE, MODE_FULL_SCREEN, MODE_PREVIEW };

static const char SAVER_CLASS[] = "shellwave_saver";
static const char SAVER_TITLE[] = "shellwave screen saver";
static const char REGISTRY_KEY[] = "Software\\shellwave";
static const char REGISTRY_VALUE[] = "DataFolder";

// Input ends the full-screen run once the mouse is more than this many
// pixels (along either axis) from where it was when the saver started.
static const int MOUSE_SLACK = 4;
// One frame every 1/60 s at most.
static const int FRAMES_PER_SECOND = 60;

static saver_mode mode;
static HWND parent_window;          // /p and /c: the window named on the command line
static HWND saver_window;
static HDC saver_dc;
static POINT cursor_at_start;
static bool stop_requested;

// Where the data were looked for, and why there.
static char data_folder[MAX_PATH];
static const char *data_folder_origin = "";

// Pacing: the performance counter's ticks per second and per frame, and the
// earliest tick at which the next presentation may end.
static LONGLONG ticks_per_second;
static LONGLONG ticks_per_frame;
static LONGLONG next_deadline;
static unsigned long frames_presented;

// ---------------------------------------------------------------- failures

// For /s and /p: one line on stderr (where there is one, e.g. under Wine or
// redirected) and on the debug output, then status 1.  No message box: a
// saver must not leave anything standing on the screen.
static void fail(const char *what)
{
    char line[600];
    snprintf(line, sizeof line, "shellwave: %s\n", what);
    fputs(line, stderr);
    fflush(stderr);
    OutputDebugStringA(line);
    exit(1);
}

// ---------------------------------------------------------------- command line

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

// Reads a decimal window handle after a blank or a colon; true if the rest
// of the line is that number and nothing else.
static bool read_handle(const char *p, HWND *handle)
{
    if (*p == ':')
        ++p;
    p = skip_blanks(p);
    if (*p < '0' || *p > '9')
        return false;
    unsigned long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (unsigned)(*p - '0');
        if (value > 0xffffffffull)
            return false;
        ++p;
    }
    if (*skip_blanks(p) != '\0')
        return false;
    *handle = (HWND)(ULONG_PTR)value;
    return true;
}

// True if the line names a mode this saver knows, with its handle.
static bool parse_command_line(const char *line)
{
    const char *p = skip_blanks(line);
    mode = MODE_CONFIGURE;
    parent_window = NULL;
    if (*p == '\0')
        return true;
    if (*p != '/' && *p != '-')
        return false;
    char option = p[1];
    p += 2;
    if (option == '\0' || !(*p == '\0' || *p == ':' || is_blank(*p)))
        return false;
    switch (option) {
    case 's': case 'S':
        mode = MODE_FULL_SCREEN;
        return *skip_blanks(p) == '\0';
    case 'p': case 'P':
        mode = MODE_PREVIEW;
        return read_handle(p, &parent_window);
    case 'c': case 'C':
        mode = MODE_CONFIGURE;
        return *skip_blanks(p) == '\0' || read_handle(p, &parent_window);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- data folder

// The folder named by DataFolder under Software\shellwave of root, if any.
static bool registered_folder(HKEY root)
{
    HKEY key;
    if (RegOpenKeyExA(root, REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = sizeof data_folder - 1;
    LONG result = RegQueryValueExA(key, REGISTRY_VALUE, NULL, &type, (BYTE *)data_folder, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return false;
    data_folder[size] = '\0';
    return data_folder[0] != '\0';
}

// The user's own choice first, then the installer's, else the folder the
// .scr itself lies in.
static void find_data_folder()
{
    if (registered_folder(HKEY_CURRENT_USER)) {
        data_folder_origin = "registered for this user";
        return;
    }
    if (registered_folder(HKEY_LOCAL_MACHINE)) {
        data_folder_origin = "registered by the installer";
        return;
    }
    data_folder_origin = "the screen saver's own folder";
    DWORD length = GetModuleFileNameA(NULL, data_folder, sizeof data_folder);
    if (length == 0 || length >= sizeof data_folder) {
        data_folder[0] = '\0';
        return;
    }
    char *slash = strrchr(data_folder, '\\');
    if (slash)
        *slash = '\0';
}

// Changes to the data folder and reads the data there; false with
// load_failure saying what is wrong.
static bool data_usable()
{
    find_data_folder();
    if (data_folder[0] == '\0' || !SetCurrentDirectoryA(data_folder)) {
        snprintf(load_failure, sizeof load_failure, "cannot open the data folder");
        return false;
    }
    return try_load_data_files();
}

// ---------------------------------------------------------------- /c

static int show_about(bool data_ok)
{
    char text[1600];
    if (data_ok)
        snprintf(text, sizeof text,
                 "shellwave %s\n\n"
                 "Four glowing sphere shells turn around you while three translucent,\n"
                 "rippling copies of a textured object turn under a drifting camera.\n\n"
                 "There is nothing to set.\n\n"
                 "The data files (sp_txt1.raw, kar.raw, kar1.3d) are read from\n%s\n(%s).",
                 SHELLWAVE_VERSION, data_folder, data_folder_origin);
    else
        snprintf(text, sizeof text,
                 "shellwave %s\n\n"
                 "There is nothing to set, but the screen saver cannot run:\n%s\n\n"
                 "It looked in\n%s\n(%s).\n\n"
                 "Reinstall shellwave, or put sp_txt1.raw, kar.raw and kar1.3d there.",
                 SHELLWAVE_VERSION, load_failure, data_folder, data_folder_origin);
    MessageBoxA(IsWindow(parent_window) ? parent_window : NULL, text, SAVER_TITLE,
                MB_OK | (data_ok ? MB_ICONINFORMATION : MB_ICONWARNING));
    return data_ok ? 0 : 1;
}

// ---------------------------------------------------------------- the window

// Ends the full-screen run if the mouse has left the slack around where it
// was when the saver started.
static void check_mouse(POINT at)
{
    if (abs(at.x - cursor_at_start.x) > MOUSE_SLACK || abs(at.y - cursor_at_start.y) > MOUSE_SLACK)
        stop_requested = true;
}

static LRESULT CALLBACK saver_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    bool full_screen = mode == MODE_FULL_SCREEN;
    switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
        if (full_screen)
            stop_requested = true;
        break;
    case WM_MOUSEMOVE:
        if (full_screen) {
            POINT at = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
            ClientToScreen(window, &at);
            check_mouse(at);
        }
        break;
    case WM_ACTIVATEAPP:
        // Another program taking over ends a full-screen saver.
        if (full_screen && !wparam)
            stop_requested = true;
        break;
    case WM_SETCURSOR:
        if (full_screen) {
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
        return 1; // every frame paints the whole window
    case WM_PAINT:
        ValidateRect(window, NULL);
        return 0;
    case WM_CLOSE:
        stop_requested = true;
        return 0;
    case WM_DESTROY:
        stop_requested = true;
        saver_window = NULL;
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
        fail("cannot create the display window");

    if (mode == MODE_FULL_SCREEN) {
        int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        GetCursorPos(&cursor_at_start);
        saver_window = CreateWindowExA(WS_EX_TOPMOST, SAVER_CLASS, SAVER_TITLE,
                                       WS_POPUP | WS_VISIBLE, x, y, width, height,
                                       NULL, NULL, instance, NULL);
    } else {
        RECT area;
        if (!GetClientRect(parent_window, &area))
            fail("the preview window has gone");
        saver_window = CreateWindowExA(0, SAVER_CLASS, SAVER_TITLE, WS_CHILD | WS_VISIBLE,
                                       0, 0, area.right - area.left, area.bottom - area.top,
                                       parent_window, NULL, instance, NULL);
    }
    if (saver_window == NULL)
        fail("cannot create the display window");
    if (mode == MODE_FULL_SCREEN) {
        SetForegroundWindow(saver_window);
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
    // The deadline stays in force with a swap interval too: a display that
    // refreshes faster than 60 times a second, or a driver that accepts the
    // interval and ignores it, must not make the saver faster.
    timeBeginPeriod(1);
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    ticks_per_second = frequency.QuadPart;
    ticks_per_frame = (ticks_per_second + FRAMES_PER_SECOND - 1) / FRAMES_PER_SECOND;
    next_deadline = now.QuadPart + ticks_per_frame;
}

// ---------------------------------------------------------------- platform calls

void platform_open_display()
{
    create_saver_window();
    saver_dc = GetDC(saver_window);
    int format = ChoosePixelFormat(saver_dc, &pixel_format_template);
    if (format == 0)
        fail("no OpenGL pixel format for the display window");
    if (!SetPixelFormat(saver_dc, format, &pixel_format_template))
        fail("cannot set the pixel format of the display window");
    HGLRC context = wglCreateContext(saver_dc);
    if (context == NULL)
        fail("cannot create an OpenGL rendering context");
    if (!wglMakeCurrent(saver_dc, context))
        fail("cannot make the OpenGL rendering context current");
    // The driver may have changed the x87 precision (fpu_win32.h).
    fpu_set_double_precision();
    start_pacing();
}

// Dispatches every waiting message, then says whether the saver is to end:
// on input or a close request (full screen), or when the preview's parent
// or the saver's own window has gone.
bool platform_poll_stop()
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            stop_requested = true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (mode == MODE_FULL_SCREEN) {
        POINT at;
        if (GetCursorPos(&at))
            check_mouse(at);
    } else if (!IsWindow(parent_window)) {
        stop_requested = true;
    }
    if (saver_window == NULL)
        stop_requested = true;
    return stop_requested;
}

void platform_hide_cursor()
{
    if (mode == MODE_FULL_SCREEN)
        SetCursor(NULL);
}

// Presents the frame, then waits for its deadline: the deadlines lie 1/60 s
// apart, so however fast frames could come, no more than 60 a second (plus
// the slack below, once) are presented.  A frame may end up to a quarter
// period before its deadline without waiting, so that a display refreshing
// at 60 Hz under a swap interval paces the saver without the two clocks
// fighting.  A frame that comes late keeps the schedule if it is less than
// a period late; later than that, the schedule starts again from now, so
// the frames after a stall do not catch up faster than 60 a second.  Every
// 60th frame is announced on the debug output (DebugView, or Wine's
// debugstr channel), which is how the frame rate can be watched from
// outside.
void platform_present()
{
    SwapBuffers(saver_dc);
    fpu_set_double_precision();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    LONGLONG start_by = next_deadline - ticks_per_frame / 4;
    if (now.QuadPart < start_by) {
        DWORD wait_ms = (DWORD)((start_by - now.QuadPart) * 1000 / ticks_per_second);
        if (wait_ms > 0)
            Sleep(wait_ms);
        do {
            QueryPerformanceCounter(&now);
            if (now.QuadPart < start_by)
                Sleep(0);
        } while (now.QuadPart < start_by);
        next_deadline += ticks_per_frame;
    } else if (now.QuadPart - next_deadline < ticks_per_frame) {
        next_deadline += ticks_per_frame;
    } else {
        next_deadline = now.QuadPart + ticks_per_frame;
    }
    ++frames_presented;
    if (frames_presented % FRAMES_PER_SECOND == 0) {
        char line[64];
        snprintf(line, sizeof line, "shellwave: %lu frames presented\n", frames_presented);
        OutputDebugStringA(line);
    }
}

// ---------------------------------------------------------------- entry point

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    if (!parse_command_line(command_line)) {
        char text[700];
        snprintf(text, sizeof text,
                 "shellwave.scr does not know the option \"%.500s\".\n\n"
                 "Use /s (full screen), /p HWND (preview) or /c (about).",
                 command_line);
        MessageBoxA(NULL, text, SAVER_TITLE, MB_OK | MB_ICONERROR);
        return 1;
    }
    bool data_ok = data_usable();
    if (mode == MODE_CONFIGURE)
        return show_about(data_ok);
    if (!data_ok)
        fail(load_failure);
    if (mode == MODE_PREVIEW && !IsWindow(parent_window))
        fail("the preview window does not exist");
    run_animation();
    return 0;
}
