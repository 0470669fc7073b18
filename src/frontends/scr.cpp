// shellwave.scr, the Windows screen saver: its entry point, the command
// line Windows gives screen savers, the data folder, the about box, and the
// stop and pacing policy of its runs.  The window, context, input and
// presentation are the saver's platform layer (platform_win32_saver.cpp)
// under the shared frame loop.
//
//   shellwave.scr /s          full screen over every monitor until input
//   shellwave.scr /p HWND     into a child of HWND (the Screen Saver
//                             Settings dialog's preview) until HWND goes away
//   shellwave.scr /c[:HWND]   the settings (also with no argument): where
//                             the data are read from, a model of the
//                             user's own, or the default animation again
//   shellwave.scr /import FILE  imports FILE as the user's own model and
//                             registers its folder (status 0, else 1 with
//                             one line on stderr and the debug output)
//   shellwave.scr /default    removes the user's own data folder setting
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
#include "src/display/platform_win32_saver.h"
#include "src/frontends/scr/settings_dialog.h"

#ifndef SHELLWAVE_VERSION
#define SHELLWAVE_VERSION "unknown"
#endif

enum saver_mode { MODE_CONFIGURE, MODE_FULL_SCREEN, MODE_PREVIEW, MODE_IMPORT, MODE_DEFAULT };

// Input ends the full-screen run once the mouse is more than this many
// pixels (along either axis) from where it was when the saver started.
static const int MOUSE_SLACK = 4;
// One frame every 1/60 s at most.
static const int FRAMES_PER_SECOND = 60;

static saver_mode mode;
static HWND parent_window;         // /p and /c: the window named on the command line
static char model_file[MAX_PATH];  // /import: the model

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

// If p is the word option (any case) after '/' or '-', ending the line or
// followed by a blank, the rest of the line after it; else NULL.
static const char *word_option(const char *p, const char *option)
{
    if (*p != '/' && *p != '-')
        return NULL;
    size_t length = strlen(option);
    if (_strnicmp(p + 1, option, length) != 0)
        return NULL;
    p += 1 + length;
    return *p == '\0' || is_blank(*p) ? skip_blanks(p) : NULL;
}

// The file name after /import, in double quotes or up to the end of the
// line (trailing blanks dropped); false if there is none or it is too long.
static bool read_file_name(const char *p, char *name, int size)
{
    const char *end;
    if (*p == '"') {
        end = strchr(++p, '"');
        if (!end || *skip_blanks(end + 1) != '\0')
            return false;
    } else {
        end = p + strlen(p);
        while (end > p && is_blank(end[-1]))
            --end;
    }
    if (end == p || end - p >= size)
        return false;
    snprintf(name, size, "%.*s", (int)(end - p), p);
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
    if (const char *rest = word_option(p, "import")) {
        mode = MODE_IMPORT;
        return read_file_name(rest, model_file, sizeof model_file);
    }
    if (const char *rest = word_option(p, "default")) {
        mode = MODE_DEFAULT;
        return *rest == '\0';
    }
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

// The settings dialog's text: where the data are read from, or what is
// wrong with them and where the saver looked.
static void describe(char *text, int size)
{
    bool data_ok = data_usable();
    if (data_ok)
        snprintf(text, size,
                 "shellwave %s\n\n"
                 "Four glowing sphere shells turn around you while three translucent,\n"
                 "rippling copies of a textured object turn under a drifting camera.\n\n"
                 "Choose a model of your own to show it instead, or use the default animation.\n\n"
                 "The data files (" SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE ", " MESH_FILE
                 ") are read from\n%s\n(%s).",
                 SHELLWAVE_VERSION, data_folder, data_folder_origin);
    else
        snprintf(text, size,
                 "shellwave %s\n\n"
                 "The screen saver cannot run:\n%s\n\n"
                 "It looked in\n%s\n(%s).\n\n"
                 "Choose a model, use the default animation, reinstall shellwave, or "
                 "put\n" SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE " and " MESH_FILE " there.",
                 SHELLWAVE_VERSION, load_failure, data_folder, data_folder_origin);
}

static int show_configuration()
{
    show_settings(IsWindow(parent_window) ? parent_window : NULL, describe);
    return data_usable() ? 0 : 1;
}

// /import and /default: one line on stderr and the debug output, status 0
// on success and 1 otherwise.
static int run_action(bool done, const char *message)
{
    char line[SETTINGS_MESSAGE_SIZE + 16];
    snprintf(line, sizeof line, "shellwave: %s\n", message);
    fputs(line, done ? stdout : stderr);
    fflush(done ? stdout : stderr);
    OutputDebugStringA(line);
    return done ? 0 : 1;
}

// ---------------------------------------------------------------- entry point

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    if (!parse_command_line(command_line)) {
        char text[700];
        snprintf(text, sizeof text,
                 "shellwave.scr does not know the option \"%.500s\".\n\n"
                 "Use /s (full screen), /p HWND (preview), /c (settings), /import FILE\n"
                 "(your own model) or /default (the default animation).",
                 command_line);
        MessageBoxA(NULL, text, SAVER_TITLE, MB_OK | MB_ICONERROR);
        return 1;
    }
    char message[SETTINGS_MESSAGE_SIZE];
    if (mode == MODE_IMPORT)
        return run_action(import_user_model(model_file, message, sizeof message), message);
    if (mode == MODE_DEFAULT)
        return run_action(use_default_animation(message, sizeof message), message);
    if (mode == MODE_CONFIGURE)
        return show_configuration();
    bool data_ok = data_usable();
    if (!data_ok)
        saver_fail(load_failure);
    char where[MAX_PATH + 96];
    snprintf(where, sizeof where, "shellwave: data from %s (%s)\n", data_folder,
             data_folder_origin);
    OutputDebugStringA(where);
    if (mode == MODE_PREVIEW && !IsWindow(parent_window))
        saver_fail("the preview window does not exist");
    win32_saver_settings.full_screen = mode == MODE_FULL_SCREEN;
    win32_saver_settings.preview_parent = parent_window;
    win32_saver_settings.mouse_slack = MOUSE_SLACK;
    win32_saver_settings.frames_per_second = FRAMES_PER_SECOND;
    run_animation(win32_saver_platform);
    return 0;
}
