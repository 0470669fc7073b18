// Output targets, temporary files and their removal when Ctrl-C, Ctrl-Break
// or closing the console ends the tool, on Windows.  Windows has no device
// files a tool would write into by name and its links are rare, so every
// output that is not a folder is a file made beside its place and moved in.
#include "tools/common/output_file.h"

#include "tools/common/file_ops.h"
#include "tools/common/utf8_path.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

size_t last_separator(const std::string &path) { return path.find_last_of("/\\"); }

std::string folder_of(const std::string &path) {
    size_t slash = last_separator(path);
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash + 1);
}

std::string name_of(const std::string &path) {
    size_t slash = last_separator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporaries, read by the console handler (its own thread): fixed
// storage under a critical section.
const int TEMPORARY_SLOTS = 64;
struct Slot {
    bool used;
    bool folder;
    wchar_t path[MAX_PATH * 4];
};
Slot slots[TEMPORARY_SLOTS];
CRITICAL_SECTION guard;
bool handler_installed = false;
volatile LONG held = 0, pending = 0;

void remove_temporaries() {
    EnterCriticalSection(&guard);
    for (int pass = 0; pass < 2; ++pass)
        for (Slot &slot : slots)
            if (slot.used && slot.folder == (pass == 1)) {
                if (slot.folder)
                    RemoveDirectoryW(slot.path);
                else
                    DeleteFileW(slot.path);
                slot.used = false;
            }
    LeaveCriticalSection(&guard);
}

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (held) {  // release_signals ends the tool once the step is done
        InterlockedExchange(&pending, 1);
        return TRUE;
    }
    remove_temporaries();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

void install_handler() {
    if (handler_installed) return;
    handler_installed = true;
    InitializeCriticalSection(&guard);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace

bool resolve_output(const std::string &path, OutputTarget &target, std::string &error) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(utf8_path(path), ec);
    if (std::filesystem::is_directory(status)) {
        error = path + ": cannot write: a folder has that name";
        return false;
    }
    target = OutputTarget{path, false};
    return true;
}

std::string temporary_beside(const std::string &path) {
    static unsigned serial = 0;
    std::string folder = folder_of(path);
    return (folder == "." ? "" : folder) + "." + name_of(path) + ".tmp-" +
           std::to_string((unsigned long)GetCurrentProcessId()) + "-" + std::to_string(serial++);
}

bool copy_into(const std::string &from, const std::string &to, std::string &error) {
    std::ifstream in(utf8_path(from), std::ios::binary);
    std::ofstream out(utf8_path(to), std::ios::binary | std::ios::app);
    if (!in || !out) {
        error = to + ": cannot open for writing";
        return false;
    }
    out << in.rdbuf();
    out.flush();
    if (!out) {
        error = to + ": write failed";
        return false;
    }
    return true;
}

void remember_temporary(const std::string &path, bool folder) {
    install_handler();
    std::wstring wide = std::filesystem::absolute(utf8_path(path)).wstring();
    if (wide.size() >= MAX_PATH * 4) return;
    EnterCriticalSection(&guard);
    for (Slot &slot : slots)
        if (!slot.used) {
            wide.copy(slot.path, wide.size());
            slot.path[wide.size()] = 0;
            slot.folder = folder;
            slot.used = true;
            break;
        }
    LeaveCriticalSection(&guard);
}

void forget_temporary(const std::string &path) {
    if (!handler_installed) return;
    std::wstring wide = std::filesystem::absolute(utf8_path(path)).wstring();
    EnterCriticalSection(&guard);
    for (Slot &slot : slots)
        if (slot.used && wide == slot.path) slot.used = false;
    LeaveCriticalSection(&guard);
}

void forget_all_temporaries() {
    if (!handler_installed) return;
    EnterCriticalSection(&guard);
    for (Slot &slot : slots) slot.used = false;
    LeaveCriticalSection(&guard);
}

void hold_signals() { InterlockedExchange(&held, 1); }

void release_signals() {
    InterlockedExchange(&held, 0);
    if (pending) {
        remove_temporaries();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
}
