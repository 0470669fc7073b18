// Where the data files are, for the web page's model importer (the asset
// tool in a worker of the page): nothing is installed there, so there is no
// ready copy of a default file (the tool makes it itself) and a tool's data
// folder is the current one.
#include "src/common/data_location.h"

#include <cstdio>

bool default_data_file(const char *, char *, int)
{
    return false;
}

void tool_data_folder(char *folder, int size, bool *installed)
{
    *installed = false;
    snprintf(folder, size, ".");
}
