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
// follows after a blank or a colon, in decimal as Windows writes it.  A
// mistake in /import or /default (calls from a command line or a script)
// is one line on stderr and status 1; an option the saver does not know,
// or /s, /p or /c not well formed, is a message box (the host's and a
// shortcut's calls, which read no output) and status 1.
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
#include "src/frontends/scr/command_line.h"
#include "src/frontends/scr/settings_dialog.h"

#ifndef SHELLWAVE_VERSION
#define SHELLWAVE_VERSION "unknown"
#endif

// Input ends the full-screen run once the mouse is more than this many
// pixels (along either axis) from where it was when the saver started.
static const int MOUSE_SLACK = 4;
// One frame every 1/60 s at most.
static const int FRAMES_PER_SECOND = 60;

static saver_mode mode;
static HWND parent_window;         // /p and /c: the window named on the command line
// /import: the model, as long as a command line allows.
static const int MODEL_FILE_SIZE = 32768;
static wchar_t model_file[MODEL_FILE_SIZE];

// Where the data were looked for, and why there.
static char data_folder[MAX_PATH];
static const char *data_folder_origin = "";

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

// /import and /default: one line (UTF-8) on stdout or stderr and the debug
// output, status 0 on success and 1 otherwise.  Never a box: these calls
// come from a command line or a script, which reads the line and the
// status and has nobody to answer a box.
static int run_action(bool done, const char *message)
{
    static char line[SETTINGS_MESSAGE_SIZE + 16];
    snprintf(line, sizeof line, "shellwave: %s\n", message);
    fputs(line, done ? stdout : stderr);
    fflush(done ? stdout : stderr);
    OutputDebugStringA(line);
    return done ? 0 : 1;
}

static const char USAGE[] =
    "usage: shellwave.scr /import FILE (a model of your own) or shellwave.scr /default "
    "(the default animation again)";

// Options the saver does not know, from the host or a shortcut: a box
// (the host reads no output), as the saver always showed.
static int unknown_option(const wchar_t *line)
{
    static char typed[2048], text[2600];
    if (!WideCharToMultiByte(CP_UTF8, 0, line, -1, typed, sizeof typed, NULL, NULL))
        snprintf(typed, sizeof typed, "(too long to show)");
    snprintf(text, sizeof text,
             "shellwave.scr does not know the option \"%.500s\".\n\n"
             "Use /s (full screen), /p HWND (preview), /c (settings), /import FILE\n"
             "(your own model) or /default (the default animation).",
             typed);
    show_message_box(NULL, text, MB_OK | MB_ICONERROR);
    return 1;
}

// ---------------------------------------------------------------- entry point

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const wchar_t *command_line = arguments_of(GetCommandLineW());
    parse_result parsed =
        parse_command_line(command_line, &mode, &parent_window, model_file, MODEL_FILE_SIZE);
    if (parsed == USAGE_ERROR)
        return run_action(false, USAGE);
    if (parsed == NOT_KNOWN)
        return unknown_option(command_line);
    static char message[SETTINGS_MESSAGE_SIZE];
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
