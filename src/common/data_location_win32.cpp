// The Windows lookups of data_location.h: the folder registered for the
// screen saver and the running executable's own folder.
#include <windows.h>

#include <stdio.h>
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

bool installer_data_folder(char *folder, int size)
{
    return registered_folder(HKEY_LOCAL_MACHINE, folder, size);
}

bool user_model_folder(char *folder, int size)
{
    char app_data[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("APPDATA", app_data, sizeof app_data);
    if (length == 0 || length >= sizeof app_data)
        return false;
    int written = snprintf(folder, size, "%s\\shellwave\\model", app_data);
    return written > 0 && written < size;
}

bool register_user_data_folder(const char *folder)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, REGISTRY_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(key, REGISTRY_VALUE, 0, REG_SZ, (const BYTE *)folder,
                                 (DWORD)strlen(folder) + 1);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Only the value goes: the key also keeps the installer's notes.
bool unregister_user_data_folder()
{
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, REGISTRY_KEY, 0, KEY_SET_VALUE, &key);
    if (result == ERROR_FILE_NOT_FOUND)
        return true;
    if (result != ERROR_SUCCESS)
        return false;
    result = RegDeleteValueA(key, REGISTRY_VALUE);
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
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

// The installed tool sits beside the default data (the zip's folder, the
// install folder): a ready copy of a default file is the one there.
bool default_data_file(const char *name, char *path, int size)
{
    char folder[DATA_FOLDER_SIZE];
    if (!executable_folder(folder, sizeof folder) || !data_file_present(folder, name))
        return false;
    int written = snprintf(path, size, "%s\\%s", folder, name);
    return written > 0 && written < size;
}

// "." if the current folder holds any of the three files, else the
// executable's folder if it holds all three (the installed default data),
// else "." so that the missing file is named.
void tool_data_folder(char *folder, int size, bool *installed)
{
    *installed = false;
    snprintf(folder, size, ".");
    if (data_folder_has_any("."))
        return;
    char beside[DATA_FOLDER_SIZE];
    if (!executable_folder(beside, sizeof beside) || !data_folder_has_all(beside))
        return;
    if (snprintf(folder, size, "%s", beside) >= size) {
        snprintf(folder, size, ".");
        return;
    }
    *installed = true;
}
