// Where an installed copy of shellwave keeps its default data.
//
// Every installed executable knows, from the install layout it was built
// for, the relative way from its own folder to the data folder
// (bin/ -> ../share/shellwave, libexec/xscreensaver/ -> ../../share/shellwave).
// Taking that way from where the executable is now keeps an install
// relocatable: the same files work under any prefix, moved or not.
#ifndef SHELLWAVE_INSTALLED_DATA_H
#define SHELLWAVE_INSTALLED_DATA_H

// Writes into folder (size bytes) the folder `relative` leads to from the
// folder of the running executable.  False if the executable's own path
// cannot be had or the result does not fit.  The folder need not exist.
bool installed_data_folder(const char *relative, char *folder, int size);

#endif
