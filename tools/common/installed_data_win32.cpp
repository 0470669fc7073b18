// The installed data folder on Windows, found from the running executable's
// own path (GetModuleFileName): the folder RELATIVE beside it.
#include "installed_data.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

bool installed_data_folder(const char *relative, char *folder, int size)
{
    char exe[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, exe, sizeof exe);
    if (length == 0 || length >= sizeof exe)
        return false;
    char *slash = strrchr(exe, '\\');
    if (slash == NULL)
        return false;
    *slash = 0;
    int written = snprintf(folder, size, "%s\\%s", exe, relative);
    return written > 0 && written < size;
}
