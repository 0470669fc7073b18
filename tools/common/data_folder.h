// The data folder a tool reads when no --data is given (the lookup itself is
// tool_data_folder in src/common/data_location.h): the current folder, or,
// for an installed tool run in a folder that holds none of the three data
// files, the installed default data, after saying so on stderr as
// "TOOL: ...".
#ifndef SHELLWAVE_DATA_FOLDER_H
#define SHELLWAVE_DATA_FOLDER_H

#include <string>

std::string default_data_folder(const char *tool);

#endif
