#include "tools/common/data_folder.h"

#include <cstdio>

#include "src/common/data_location.h"

std::string default_data_folder(const char *tool) {
    char folder[DATA_FOLDER_SIZE];
    bool installed = false;
    tool_data_folder(folder, sizeof folder, &installed);
    if (installed)
        std::fprintf(stderr,
                     "%s: no data files in the current folder; using the installed default data in %s\n",
                     tool, folder);
    return folder;
}
