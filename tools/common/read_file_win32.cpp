// The start of a regular file on Windows, read as bytes.
#include "tools/common/read_file.h"

#include "tools/common/utf8_path.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <new>

bool read_prefix(const std::string &path, size_t most, std::vector<uint8_t> &bytes, uint64_t &size,
                 std::string &error) {
    bytes.clear();
    size = 0;
    std::wstring wide = utf8_path(path).wstring();  // names are UTF-8
    HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        error = path + ": cannot open for reading: " +
                (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                     ? std::string("No such file or directory")
                     : "error " + std::to_string(code));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || GetFileType(file) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        error = path + (folder ? ": a folder, not a file" : ": not a regular file");
        CloseHandle(file);
        return false;
    }
    size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    size_t want = (size_t)std::min<uint64_t>(size, most);
    try {
        bytes.resize(want);
    } catch (const std::bad_alloc &) {
        error = path + ": too large to read (" + std::to_string(size) + " bytes)";
        CloseHandle(file);
        return false;
    }
    size_t got = 0;
    while (got < want) {
        DWORD chunk = want - got > (1u << 24) ? (1u << 24) : (DWORD)(want - got), n = 0;
        if (!ReadFile(file, bytes.data() + got, chunk, &n, nullptr)) {
            error = path + ": read failed: error " + std::to_string(GetLastError());
            CloseHandle(file);
            return false;
        }
        if (n == 0) break;  // it became shorter meanwhile
        got += n;
    }
    bytes.resize(got);
    CloseHandle(file);
    return true;
}
