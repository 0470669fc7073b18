// The folder lock on Windows: a named mutex of this session, named after
// the folder's full path (case folded, as the file system compares names),
// held until the import ends.  An isolated child runs the same command
// line under the tool that holds the lock, so it takes none.
#include "tools/assets/folder_lock.h"

#include "tools/assets/import/isolate.h"
#include "tools/common/utf8_path.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>

bool lock_folder(const std::string &dir, FolderLock &lock, std::string &error) {
    if (assets::in_isolated_child()) return true;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(utf8_path(dir), ec);
    if (ec || !std::filesystem::is_directory(full, ec)) {
        error = dir + ": cannot open the folder";
        return false;
    }
    std::wstring path = full.lexically_normal().wstring();
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    // Object names may not hold a backslash: the name is a hash of the path.
    unsigned long long hash = 1469598103934665603ull;
    for (wchar_t c : path) {
        wchar_t folded = c == L'/' ? L'\\' : (wchar_t)std::towlower(c);
        hash = (hash ^ (unsigned)folded) * 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\shellwave-import-%016llx", hash);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        error = dir + ": cannot lock the folder";
        return false;
    }
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        error = dir + ": another import is writing this folder; try again when it has finished";
        return false;
    }
    lock.handle = mutex;
    return true;
}

void unlock_folder(FolderLock &lock) {
    if (lock.handle) {
        ReleaseMutex((HANDLE)lock.handle);
        CloseHandle((HANDLE)lock.handle);
    }
    lock.handle = nullptr;
}
