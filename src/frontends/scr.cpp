// shellwave.scr, the Windows screen saver: its entry point, the command
// line Windows gives screen savers, the data folder, the about box, and the
// stop and pacing policy of its runs.  The window, context, input and
// presentation are the saver's platform layer (platform_win32_saver.cpp)
// under the shared frame loop.
//
//   shellwave.scr /s          full screen over every monitor until input
//   shellwave.scr /p HWND     into a child of HWND (the Screen Saver
//                             Settings dialog's preview) until HWND goes away
//   shellwave.scr /c[:HWND]   the about box (also with no argument)
//
// Options are case-insensitive and start with '/' or '-'; the window handle
// follows after a blank or a colon, in decimal as Windows writes it.
//
// Frames are paced to 60 a second.  The data come from the folder the
// installer (or the user) registered, else from the .scr's own folder; a
// folder without usable data ends /s and /p before any window shows.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/display/platform.h"
#include "src/display/platform_win32_saver.h"

#ifndef SHELLWAVE_VERSION
#define SHELLWAVE_VERSION "unknown"
#endif

enum saver_mode { MODE_CONFIGURE, MODE_FULL_SCREEN, MODE_PREVIEW };

// Input ends the full-screen run once the mouse is more than this many
// pixels (along either axis) from where it was when the saver started.
static const int MOUSE_SLACK = 4;
// One frame every 1/60 s at most.
static const int FRAMES_PER_SECOND = 60;

static saver_mode mode;
static HWND parent_window;  // /p and /c: the window named on the command line

// Where the data were looked for, and why there.
static char data_folder[MAX_PATH];
static const char *data_folder_origin = "";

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
    case 's':
    case 'S':
        mode = MODE_FULL_SCREEN;
        return *skip_blanks(p) == '\0';
    case 'p':
    case 'P':
        mode = MODE_PREVIEW;
        return read_handle(p, &parent_window);
    case 'c':
    case 'C':
        mode = MODE_CONFIGURE;
        return *skip_blanks(p) == '\0' || read_handle(p, &parent_window);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- data folder

// The user's own choice first, then the installer's, else the folder the
// .scr itself lies in.
static void find_data_folder()
{
    if (registered_data_folder(data_folder, sizeof data_folder, &data_folder_origin))
        return;
    data_folder_origin = "the screen saver's own folder";
    executable_folder(data_folder, sizeof data_folder);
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
                 "The data files (" SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE ", " MESH_FILE
                 ") are read from\n%s\n(%s).",
                 SHELLWAVE_VERSION, data_folder, data_folder_origin);
    else
        snprintf(text, sizeof text,
                 "shellwave %s\n\n"
                 "There is nothing to set, but the screen saver cannot run:\n%s\n\n"
                 "It looked in\n%s\n(%s).\n\n"
                 "Reinstall shellwave, or put " SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE
                 " and " MESH_FILE " there.",
                 SHELLWAVE_VERSION, load_failure, data_folder, data_folder_origin);
    MessageBoxA(IsWindow(parent_window) ? parent_window : NULL, text, SAVER_TITLE,
                MB_OK | (data_ok ? MB_ICONINFORMATION : MB_ICONWARNING));
    return data_ok ? 0 : 1;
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
        saver_fail(load_failure);
    if (mode == MODE_PREVIEW && !IsWindow(parent_window))
        saver_fail("the preview window does not exist");
    saver_platform_settings(mode == MODE_FULL_SCREEN, parent_window, MOUSE_SLACK,
                            FRAMES_PER_SECOND);
    run_animation();
    return 0;
}
