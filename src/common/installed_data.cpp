// The installed data folder, found from the running executable's own path
// (Linux: the /proc/self/exe link).
#include "installed_data.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

bool installed_data_folder(const char *relative, char *folder, int size)
{
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return false;
    exe[length] = 0;
    char *slash = strrchr(exe, '/');
    if (slash == NULL)
        return false;
    *slash = 0;
    int written = snprintf(folder, size, "%s/%s", exe, relative);
    return written > 0 && written < size;
}
