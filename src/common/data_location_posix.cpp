// The Linux lookups of the data folder and the program: from the running
// executable's own path (the /proc/self/exe link), by the relative ways of
// the install layout this file is built with (cmake/linux.cmake).
#include "src/common/data_location.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if !defined(SHELLWAVE_DATA_FROM_BINDIR) || !defined(SHELLWAVE_DATA_FROM_HACKDIR) ||               \
    !defined(SHELLWAVE_PROGRAM_FROM_BINDIR) || !defined(SHELLWAVE_HACK_FROM_BINDIR) ||             \
    !defined(SHELLWAVE_HACK_SETTINGS_FROM_BINDIR)
#error "the install layout's relative ways must be defined (cmake/linux.cmake)"
#endif

bool folder_beside_executable(const char *relative, char *folder, int size)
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

bool installed_data_folder(InstalledPlace place, char *folder, int size)
{
    const char *relative =
        place == INSTALLED_IN_HACKDIR ? SHELLWAVE_DATA_FROM_HACKDIR : SHELLWAVE_DATA_FROM_BINDIR;
    return folder_beside_executable(relative, folder, size);
}

bool installed_program(char *path, int size)
{
    return folder_beside_executable(SHELLWAVE_PROGRAM_FROM_BINDIR, path, size);
}

bool installed_hack(char *path, int size)
{
    return folder_beside_executable(SHELLWAVE_HACK_FROM_BINDIR, path, size);
}

bool installed_hack_settings(char *path, int size)
{
    return folder_beside_executable(SHELLWAVE_HACK_SETTINGS_FROM_BINDIR, path, size);
}

bool build_data_folder(char *folder, int size)
{
    return folder_beside_executable("data", folder, size);
}

bool default_data_file(const char *name, char *path, int size)
{
    char folder[PATH_MAX];
    if (installed_data_folder(INSTALLED_IN_BINDIR, folder, sizeof folder) &&
        data_file_present(folder, name) && snprintf(path, size, "%s/%s", folder, name) < size)
        return true;
    return build_data_folder(folder, sizeof folder) && data_file_present(folder, name) &&
           snprintf(path, size, "%s/%s", folder, name) < size;
}

void tool_data_folder(char *folder, int size, bool *installed)
{
    *installed = false;
    snprintf(folder, size, ".");
    if (data_folder_has_any("."))
        return;
    char beside[PATH_MAX], resolved[PATH_MAX];
    if (!installed_data_folder(INSTALLED_IN_BINDIR, beside, sizeof beside) ||
        realpath(beside, resolved) == NULL || !data_folder_has_all(resolved))
        return;
    if (snprintf(folder, size, "%s", resolved) >= size) {
        snprintf(folder, size, ".");
        return;
    }
    *installed = true;
}
