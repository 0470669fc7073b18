// The data folder a tool reads when no --data is given: the current folder,
// or, for an installed tool run in a folder that holds none of the three
// data files, the installed default data (found from the tool's own place).
#ifndef SHELLWAVE_DATA_FOLDER_H
#define SHELLWAVE_DATA_FOLDER_H

#include <string>

// "." if the current folder holds any of sp_txt1.raw, kar.raw and kar1.3d
// (a folder with only some of them is the user's, and its missing file is
// named by the check that follows).  Otherwise the installed default data
// folder if it holds all three, after saying so on stderr as "TOOL: ...";
// otherwise ".", so that the missing file is named as before.
std::string default_data_folder(const char *tool);

#endif
