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
// /import: the model, as long as a command line allows.
static const int MODEL_FILE_SIZE = 32768;
static wchar_t model_file[MODEL_FILE_SIZE];

// Where the data were looked for, and why there.
static char data_folder[MAX_PATH];
static const char *data_folder_origin = "";

// ---------------------------------------------------------------- command line

// The command line is read in wide characters, so that a file name in any
// script reaches the import tool as it is.

static bool is_blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

static const wchar_t *skip_blanks(const wchar_t *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

// The line after the program's own name (in quotes or up to a blank).
static const wchar_t *arguments_of(const wchar_t *line)
{
    if (*line == L'"') {
        const wchar_t *end = wcschr(line + 1, L'"');
        line = end ? end + 1 : line + wcslen(line);
    } else {
        while (*line && !is_blank(*line))
            ++line;
    }
    return skip_blanks(line);
}

// Reads a decimal window handle after a blank or a colon; true if the rest
// of the line is that number and nothing else.
static bool read_handle(const wchar_t *p, HWND *handle)
{
    if (*p == L':')
        ++p;
    p = skip_blanks(p);
    if (*p < L'0' || *p > L'9')
        return false;
    unsigned long long value = 0;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10 + (unsigned)(*p - L'0');
        if (value > 0xffffffffull)
            return false;
        ++p;
    }
    if (*skip_blanks(p) != L'\0')
        return false;
    *handle = (HWND)(ULONG_PTR)value;
    return true;
}

// True if p is an option (after '/' or '-') whose word begins with prefix,
// in any case: "/import", "/importfile" and "-DEFAULTS" are calls from a
// command line, whatever their mistakes.
static bool option_begins(const wchar_t *p, const wchar_t *prefix)
{
    return (*p == L'/' || *p == L'-') && _wcsnicmp(p + 1, prefix, wcslen(prefix)) == 0;
}

// If p is the word option (any case) after '/' or '-', ending the line or
// followed by a blank, the rest of the line after it; else NULL.
static const wchar_t *word_option(const wchar_t *p, const wchar_t *option)
{
    if (!option_begins(p, option))
        return NULL;
    p += 1 + wcslen(option);
    return *p == L'\0' || is_blank(*p) ? skip_blanks(p) : NULL;
}

// The file name after /import: in double quotes, where backslashes before
// a quote come in pairs as a command line writes them ("C:\models\\" is
// C:\models\, and so is "C:\models\" as cmd users type it) and a name
// holds no quote of its own, or else up to the end of the line (trailing
// blanks dropped).  False if there is none, it is not closed, something
// follows it, or it is too long.
static bool read_file_name(const wchar_t *p, wchar_t *name, int size)
{
    int length = 0;
    if (*p == L'"') {
        for (++p;;) {
            int backslashes = 0;
            while (p[backslashes] == L'\\')
                ++backslashes;
            bool before_quote = p[backslashes] == L'"';
            // An odd run before a quote would make the quote part of the
            // name, which no name holds: at the end of the line it is the
            // closing quote after backslashes written once.
            bool last_quote = before_quote && *skip_blanks(p + backslashes + 1) == L'\0';
            if (before_quote && backslashes % 2 != 0 && !last_quote)
                return false;
            int kept = before_quote && backslashes % 2 == 0 ? backslashes / 2 : backslashes;
            if (length + kept + 1 >= size)
                return false;
            for (int i = 0; i < kept; ++i)
                name[length++] = L'\\';
            p += backslashes;
            if (*p == L'\0')
                return false;  // not closed
            if (*p == L'"')
                break;
            name[length++] = *p++;
        }
        if (*skip_blanks(p + 1) != L'\0')
            return false;
    } else {
        const wchar_t *end = p + wcslen(p);
        while (end > p && is_blank(end[-1]))
            --end;
        if (end - p >= size)
            return false;
        for (; p < end; ++p)
            name[length++] = *p;
    }
    name[length] = L'\0';
    return length > 0;
}

enum parse_result { PARSED, NOT_KNOWN, USAGE_ERROR };

// What the line asks for: PARSED with mode (and the handle or file) set,
// USAGE_ERROR for a call from a command line (/import, /default) that is
// not well formed, NOT_KNOWN for anything else this saver does not know.
static parse_result parse_command_line(const wchar_t *line)
{
    const wchar_t *p = skip_blanks(line);
    mode = MODE_CONFIGURE;
    parent_window = NULL;
    if (*p == L'\0')
        return PARSED;
    if (option_begins(p, L"import")) {
        mode = MODE_IMPORT;
        const wchar_t *rest = word_option(p, L"import");
        return rest && read_file_name(rest, model_file, MODEL_FILE_SIZE) ? PARSED : USAGE_ERROR;
    }
    if (option_begins(p, L"default")) {
        mode = MODE_DEFAULT;
        const wchar_t *rest = word_option(p, L"default");
        return rest && *rest == L'\0' ? PARSED : USAGE_ERROR;
    }
    if (*p != L'/' && *p != L'-')
        return NOT_KNOWN;
    wchar_t option = p[1];
    p += 2;
    if (option == L'\0' || !(*p == L'\0' || *p == L':' || is_blank(*p)))
        return NOT_KNOWN;
    bool known;
    switch (option) {
    case L's':
    case L'S':
        mode = MODE_FULL_SCREEN;
        known = *skip_blanks(p) == L'\0';
        break;
    case L'p':
    case L'P':
        mode = MODE_PREVIEW;
        known = read_handle(p, &parent_window);
        break;
    case L'c':
    case L'C':
        mode = MODE_CONFIGURE;
        known = *skip_blanks(p) == L'\0' || read_handle(p, &parent_window);
        break;
    default:
        known = false;
    }
    return known ? PARSED : NOT_KNOWN;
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
    parse_result parsed = parse_command_line(command_line);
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
