#include "data_folder.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "installed_data.h"

namespace {

const char *const DATA_FILES[] = {"sp_txt1.raw", "kar.raw", "kar1.3d"};

bool present(const std::string &dir, const char *name) {
    return access((dir + "/" + name).c_str(), F_OK) == 0;
}

}  // namespace

std::string default_data_folder(const char *tool) {
    for (const char *name : DATA_FILES)
        if (present(".", name)) return ".";
    char folder[PATH_MAX], resolved[PATH_MAX];
    if (!installed_data_folder(SHELLWAVE_DATA_FROM_BINDIR, folder, sizeof folder) ||
        !realpath(folder, resolved))
        return ".";
    for (const char *name : DATA_FILES)
        if (!present(resolved, name)) return ".";
    std::fprintf(stderr, "%s: no data files in the current folder; using the installed default data in %s\n",
                 tool, resolved);
    return resolved;
}
