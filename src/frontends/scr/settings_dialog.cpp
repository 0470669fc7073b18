// The screen saver's settings: the import of a model of the user's own
// through the import tool, the way back to the default animation, and the
// settings dialog (a plain window with a text and three buttons, no
// resource file).
#include "src/frontends/scr/settings_dialog.h"

#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include "src/frontends/scr/child_command.h"
#include "src/common/data_location.h"
#include "src/display/platform_win32_saver.h"

static const char TOOL_NAME[] = "shellwave-assets.exe";

// ---------------------------------------------------------------- folders

static bool is_folder(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool is_file(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes a folder of plain files (what an import leaves); true if it is
// gone or was never there.
static bool remove_folder(const char *folder)
{
    if (!is_folder(folder))
        return true;
    char pattern[MAX_PATH + 8];
    snprintf(pattern, sizeof pattern, "%s\\*", folder);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            char path[2 * MAX_PATH];
            snprintf(path, sizeof path, "%s\\%s", folder, entry.cFileName);
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    return RemoveDirectoryA(folder) != 0;
}

// The import tool beside the running executable, else in the installer's
// folder.
static bool find_tool(char *path, int size)
{
    char folder[MAX_PATH];
    if (executable_folder(folder, sizeof folder) &&
        snprintf(path, size, "%s\\%s", folder, TOOL_NAME) < size && is_file(path))
        return true;
    if (installer_data_folder(folder, sizeof folder) &&
        snprintf(path, size, "%s\\%s", folder, TOOL_NAME) < size && is_file(path))
        return true;
    return false;
}

// ---------------------------------------------------------------- the tool

// The last line of text that is not empty, without its line end, into line.
static void last_line(const char *text, char *line, int size)
{
    line[0] = '\0';
    const char *p = text;
    while (*p) {
        const char *end = p;
        while (*end && *end != '\n' && *end != '\r')
            ++end;
        if (end > p)
            snprintf(line, size, "%.*s", (int)(end - p), p);
        p = *end ? end + 1 : end;
    }
}

// Room for a child's command line: the most Windows takes.
static const int COMMAND_LINE_SIZE = 32768;

// A name in the ANSI code page (what the folder lookups give) in wide
// characters; false if it does not fit.
static bool wide_of_ansi(const char *name, wchar_t *wide, int size)
{
    return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, size) > 0;
}

// A wide name as UTF-8, for the messages; a name too long is cut.
static void utf8_of_wide(const wchar_t *name, char *utf8, int size)
{
    if (!WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, size, NULL, NULL))
        snprintf(utf8, size, "(a name too long to show)");
}

// Runs the import tool on model into folder without a console window and
// waits for it; true on status 0.  Otherwise message holds the last line
// it wrote to stderr (captured through a pipe), or what went wrong.  Every
// argument is quoted for the tool's command line (child_command.h),
// so blanks, quotes and trailing backslashes reach it as they are.
static bool run_tool(const char *tool, const wchar_t *model, const char *folder, char *message,
                     int size)
{
    static wchar_t tool_wide[MAX_PATH], folder_wide[MAX_PATH + 32], command[COMMAND_LINE_SIZE];
    command[0] = L'\0';
    if (!wide_of_ansi(tool, tool_wide, MAX_PATH) ||
        !wide_of_ansi(folder, folder_wide, MAX_PATH + 32) ||
        !append_argument(command, COMMAND_LINE_SIZE, tool_wide) ||
        !append_argument(command, COMMAND_LINE_SIZE, L"import") ||
        !append_argument(command, COMMAND_LINE_SIZE, model) ||
        !append_argument(command, COMMAND_LINE_SIZE, folder_wide)) {
        snprintf(message, size, "the model's name is too long");
        return false;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        snprintf(message, size, "cannot make a pipe for the import tool");
        return false;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, NULL);
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessW(tool_wide, command, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL,
                                  NULL, &startup, &process);
    DWORD start_error = GetLastError();
    CloseHandle(write_end);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!started) {
        CloseHandle(read_end);
        snprintf(message, size, "cannot start %s (error %lu)", tool, start_error);
        return false;
    }
    // Read to the end while it runs, so that it never waits on a full pipe;
    // what does not fit is read and dropped.
    static char output[8192];
    DWORD kept = 0, got = 0;
    char spill[512];
    for (;;) {
        char *into = kept < sizeof output - 1 ? output + kept : spill;
        DWORD room = kept < sizeof output - 1 ? (DWORD)(sizeof output - 1 - kept) : sizeof spill;
        if (!ReadFile(read_end, into, room, &got, NULL) || got == 0)
            break;
        if (into == output + kept)
            kept += got;
    }
    output[kept] = '\0';
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (status == 0)
        return true;
    last_line(output, message, size);
    if (message[0] == '\0')
        snprintf(message, size, "the import tool ended with status %lu", status);
    return false;
}

// ---------------------------------------------------------------- actions

bool import_user_model(const wchar_t *model, char *message, int size)
{
    char tool[MAX_PATH];
    if (!find_tool(tool, sizeof tool)) {
        snprintf(message, size,
                 "the import tool %s is neither beside the screen saver nor in the install folder",
                 TOOL_NAME);
        return false;
    }
    char folder[MAX_PATH], fresh[MAX_PATH + 32], old[MAX_PATH + 32], parent[MAX_PATH];
    if (!user_model_folder(folder, sizeof folder)) {
        snprintf(message, size, "no folder for this user's settings (APPDATA)");
        return false;
    }
    // The messages are UTF-8, as the tool's own lines are.
    static wchar_t folder_wide[MAX_PATH];
    static char shown[3 * MAX_PATH];
    wide_of_ansi(folder, folder_wide, MAX_PATH);
    utf8_of_wide(folder_wide, shown, sizeof shown);
    snprintf(parent, sizeof parent, "%s", folder);
    *strrchr(parent, '\\') = '\0';
    CreateDirectoryA(parent, NULL);
    unsigned long id = GetCurrentProcessId();
    snprintf(fresh, sizeof fresh, "%s.import-%lu", folder, id);
    snprintf(old, sizeof old, "%s.old-%lu", folder, id);
    remove_folder(fresh);
    remove_folder(old);
    if (!run_tool(tool, model, fresh, message, size)) {
        remove_folder(fresh);
        return false;
    }
    // The fresh folder takes the place of the one before, which goes only
    // once the new one is in place.  Windows renames no folder that is a
    // process's current one, and the settings' own look at the data made
    // it this one's.
    SetCurrentDirectoryA(parent);
    bool had_one = is_folder(folder);
    if (had_one && !MoveFileA(folder, old)) {
        DWORD error = GetLastError();
        remove_folder(fresh);
        snprintf(message, size, "cannot replace %s (error %lu; is the screen saver running?)",
                 shown, error);
        return false;
    }
    if (!MoveFileA(fresh, folder)) {
        DWORD error = GetLastError();
        if (had_one)
            MoveFileA(old, folder);
        remove_folder(fresh);
        snprintf(message, size, "cannot move the imported files into %s (error %lu)", shown,
                 error);
        return false;
    }
    remove_folder(old);
    if (!register_user_data_folder(folder)) {
        snprintf(message, size, "cannot register %s as this user's data folder", shown);
        return false;
    }
    static char model_utf8[SETTINGS_MESSAGE_SIZE];
    utf8_of_wide(model, model_utf8, sizeof model_utf8);
    snprintf(message, size, "imported %s into %s", model_utf8, shown);
    return true;
}

bool use_default_animation(char *message, int size)
{
    if (!unregister_user_data_folder()) {
        snprintf(message, size, "cannot remove this user's data folder setting");
        return false;
    }
    snprintf(message, size, "this user's data folder setting is removed");
    return true;
}

// ---------------------------------------------------------------- dialog

enum { ID_TEXT = 100, ID_CHOOSE = 101, ID_DEFAULT = 102 };

static const int DIALOG_WIDTH = 560, DIALOG_HEIGHT = 330, MARGIN = 12, BUTTON_HEIGHT = 28;

static describe_data describe_now;
static HWND text_control;
static bool dialog_done;

static void refresh_text()
{
    static char text[2048];
    describe_now(text, sizeof text);
    SetWindowTextA(text_control, text);
}

void show_message_box(HWND owner, const char *text, UINT type)
{
    static wchar_t wide[2 * SETTINGS_MESSAGE_SIZE + 1024], title[64];
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide,
                             sizeof wide / sizeof wide[0]))
        wide_of_ansi(text, wide, sizeof wide / sizeof wide[0]);
    wide_of_ansi(SAVER_TITLE, title, sizeof title / sizeof title[0]);
    MessageBoxW(owner, wide, title, type);
}

// The standard file dialog, then the import; a failure in a box.  The
// wide dialog gives any name the file system holds.
static void choose_model(HWND dialog)
{
    static wchar_t model[COMMAND_LINE_SIZE];
    model[0] = L'\0';
    OPENFILENAMEW choice;
    memset(&choice, 0, sizeof choice);
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.lpstrFilter =
        L"Models\0*.gltf;*.glb;*.obj;*.fbx;*.dae;*.stl;*.ply;*.3ds;*.blend\0All files\0*.*\0";
    choice.lpstrFile = model;
    choice.nMaxFile = COMMAND_LINE_SIZE;
    choice.lpstrTitle = L"Choose a model";
    choice.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&choice))
        return;
    static char message[SETTINGS_MESSAGE_SIZE];
    HCURSOR before = SetCursor(LoadCursor(NULL, IDC_WAIT));
    bool imported = import_user_model(model, message, sizeof message);
    SetCursor(before);
    if (!imported)
        show_message_box(dialog, message, MB_OK | MB_ICONWARNING);
    refresh_text();
}

static LRESULT CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case ID_CHOOSE:
            choose_model(dialog);
            return 0;
        case ID_DEFAULT: {
            char text[SETTINGS_MESSAGE_SIZE];
            if (!use_default_animation(text, sizeof text))
                show_message_box(dialog, text, MB_OK | MB_ICONWARNING);
            refresh_text();
            return 0;
        }
        case IDOK:
        case IDCANCEL:
            DestroyWindow(dialog);
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return 0;
    case WM_DESTROY:
        dialog_done = true;
        return 0;
    }
    return DefWindowProcA(dialog, message, wparam, lparam);
}

static HWND add_control(HWND dialog, const char *type, const char *text, DWORD style, int x, int y,
                        int width, int height, int id)
{
    HWND control =
        CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                        (HMENU)(INT_PTR)id, GetModuleHandleA(NULL), NULL);
    SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    return control;
}

void show_settings(HWND owner, describe_data describe)
{
    describe_now = describe;
    HINSTANCE instance = GetModuleHandleA(NULL);
    WNDCLASSA kind;
    memset(&kind, 0, sizeof kind);
    kind.lpfnWndProc = dialog_procedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursor(NULL, IDC_ARROW);
    kind.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    kind.lpszClassName = "shellwave settings";
    RegisterClassA(&kind);
    RECT frame = {0, 0, DIALOG_WIDTH, DIALOG_HEIGHT};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&frame, style, FALSE);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, kind.lpszClassName, SAVER_TITLE, style,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                  owner, NULL, instance, NULL);
    if (!dialog)
        return;
    int button_y = DIALOG_HEIGHT - MARGIN - BUTTON_HEIGHT;
    text_control = add_control(dialog, "STATIC", "", SS_LEFT, MARGIN, MARGIN,
                               DIALOG_WIDTH - 2 * MARGIN, button_y - 2 * MARGIN, ID_TEXT);
    add_control(dialog, "BUTTON", "Choose a model...", WS_TABSTOP | BS_PUSHBUTTON, MARGIN, button_y,
                150, BUTTON_HEIGHT, ID_CHOOSE);
    add_control(dialog, "BUTTON", "Use the default animation", WS_TABSTOP | BS_PUSHBUTTON,
                MARGIN + 160, button_y, 190, BUTTON_HEIGHT, ID_DEFAULT);
    add_control(dialog, "BUTTON", "Close", WS_TABSTOP | BS_DEFPUSHBUTTON,
                DIALOG_WIDTH - MARGIN - 100, button_y, 100, BUTTON_HEIGHT, IDOK);
    refresh_text();
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    dialog_done = false;
    MSG message;
    while (!dialog_done && GetMessageA(&message, NULL, 0, 0) > 0) {
        if (IsDialogMessageA(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
}
