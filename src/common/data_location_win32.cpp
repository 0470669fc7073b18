// The Windows lookups of data_location.h: the folder registered for the
// screen saver and the running executable's own folder.
#include <windows.h>

#include <string.h>

#include "src/common/data_location.h"

static const char REGISTRY_KEY[] = "Software\\shellwave";
static const char REGISTRY_VALUE[] = "DataFolder";

// The DataFolder string under Software\shellwave of root, if it is set and
// not empty.
static bool registered_folder(HKEY root, char *folder, int size)
{
    HKEY key;
    if (RegOpenKeyExA(root, REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, length = (DWORD)size - 1;
    LONG result = RegQueryValueExA(key, REGISTRY_VALUE, NULL, &type, (BYTE *)folder, &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || length == 0)
        return false;
    folder[length] = '\0';
    return folder[0] != '\0';
}

// The user's own choice first, then the installer's.
bool registered_data_folder(char *folder, int size, const char **origin)
{
    if (registered_folder(HKEY_CURRENT_USER, folder, size)) {
        *origin = "registered for this user";
        return true;
    }
    if (registered_folder(HKEY_LOCAL_MACHINE, folder, size)) {
        *origin = "registered by the installer";
        return true;
    }
    return false;
}

bool executable_folder(char *folder, int size)
{
    DWORD length = GetModuleFileNameA(NULL, folder, (DWORD)size);
    if (length == 0 || length >= (DWORD)size) {
        folder[0] = '\0';
        return false;
    }
    char *slash = strrchr(folder, '\\');
    if (slash)
        *slash = '\0';
    return true;
}
