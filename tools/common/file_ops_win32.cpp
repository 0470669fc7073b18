// The tools' platform file operations on Windows.  Names are UTF-8
// (utf8_path.h) and reach the system as wide strings, so any name the file
// system holds can be read and written.
#include "tools/common/file_ops.h"

#include "tools/common/utf8_path.h"

#include <windows.h>
#include <shellapi.h>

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

std::wstring wide(const std::string &path) { return utf8_path(path).wstring(); }

std::string utf8_of(const wchar_t *text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize((size_t)n - 1);
    return out;
}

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
    return utf8_name(std::filesystem::path(std::wstring(folder, n)));
}

// The wide command line split as the C run-time splits it, in UTF-8; the
// strings live until the tool ends.  Left as it was if it cannot be had.
void arguments_in_utf8(int &argc, char **&argv) {
    int count = 0;
    wchar_t **wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide_arguments == nullptr || count < 1) return;
    static std::vector<std::string> kept;
    static std::vector<char *> pointers;
    kept.clear();
    for (int i = 0; i < count; ++i) kept.push_back(utf8_of(wide_arguments[i]));
    LocalFree(wide_arguments);
    pointers.clear();
    for (std::string &argument : kept) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

std::FILE *open_file(const std::string &path, const char *mode) {
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}
