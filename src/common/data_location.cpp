// The data files' names, and whether a folder holds them.
#include "src/common/data_location.h"

#include <stdio.h>
#include <sys/stat.h>

const char *const DATA_FILE_NAMES[DATA_FILE_COUNT] = {SHELL_IMAGE_FILE, MESH_IMAGE_FILE, MESH_FILE};

bool data_file_present(const char *folder, const char *name)
{
    char path[DATA_FOLDER_SIZE + 16];
    int written = snprintf(path, sizeof path, "%s/%s", folder, name);
    if (written <= 0 || written >= (int)sizeof path)
        return false;
    struct stat entry;
    return stat(path, &entry) == 0;
}

bool data_folder_has_any(const char *folder)
{
    for (int i = 0; i < DATA_FILE_COUNT; i++) {
        if (data_file_present(folder, DATA_FILE_NAMES[i]))
            return true;
    }
    return false;
}

bool data_folder_has_all(const char *folder)
{
    for (int i = 0; i < DATA_FILE_COUNT; i++) {
        if (!data_file_present(folder, DATA_FILE_NAMES[i]))
            return false;
    }
    return true;
}
