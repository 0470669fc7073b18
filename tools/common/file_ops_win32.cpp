// The tools' platform file operations on Windows.  Names are taken as the
// C library's narrow strings and converted to wide ones through the
// filesystem library, so the ANSI code page is the one that applies, as
// for every other file the tools open.
#include "tools/common/file_ops.h"

#include <windows.h>

#include <filesystem>

namespace {

std::string system_text(DWORD code) {
    char *text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, (char *)&text, 0, nullptr);
    std::string out = n ? std::string(text, n) : "error " + std::to_string((unsigned long)code);
    if (text) LocalFree(text);
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

std::wstring wide(const std::string &path) { return std::filesystem::path(path).wstring(); }

}  // namespace

bool write_new_file(const std::string &path, const std::string &final_path, const std::vector<uint8_t> &bytes,
                    std::string &error) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = final_path + ": cannot open for writing: " + system_text(GetLastError());
        return false;
    }
    const uint8_t *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        DWORD chunk = left > (1u << 24) ? (1u << 24) : (DWORD)left, written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) {
            error = final_path + ": write failed: " + system_text(GetLastError());
            CloseHandle(file);
            return false;
        }
        p += written;
        left -= written;
    }
    if (!CloseHandle(file)) {
        error = final_path + ": write failed: " + system_text(GetLastError());
        return false;
    }
    return true;
}

void remove_file(const std::string &path) { DeleteFileW(wide(path).c_str()); }

// rename does not replace an existing file on Windows; MoveFileEx does.
bool put_in_place(const std::string &from, const std::string &to, std::string &why) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    why = system_text(GetLastError());
    return false;
}

std::string temporary_folder() {
    wchar_t folder[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) return ".";
    std::filesystem::path path(std::wstring(folder, n));
    return path.string();
}
