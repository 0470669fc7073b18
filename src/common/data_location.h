// Where the animation's three data files are and what they are called: the
// one place that knows.  Every front-end and tool finds its data folder
// through these routines.
//
// The lookups, each in the file of its platform:
//   data_location.cpp         the names, and what a folder holds
//   data_location_posix.cpp   the installed share/shellwave and program,
//                             found from the running executable's own place
//                             (/proc/self/exe), the build folder's data, and
//                             the tools' default folder (Linux)
//   data_location_win32.cpp   the folder registered for the screen saver
//                             (HKCU, then HKLM), the executable's own folder,
//                             and the tools' default folder (Windows)
// A folder given by the user (--data DIR, -data DIR) is used as it is.
#ifndef SHELLWAVE_DATA_LOCATION_H
#define SHELLWAVE_DATA_LOCATION_H

// The three files, in the order the set-up reads them.
#define SHELL_IMAGE_FILE "sp_txt1.raw"
#define MESH_IMAGE_FILE "kar.raw"
#define MESH_FILE "kar1.3d"
const int DATA_FILE_COUNT = 3;
extern const char *const DATA_FILE_NAMES[DATA_FILE_COUNT];

// Room for a folder name, terminator included.
const int DATA_FOLDER_SIZE = 4096;

// True if folder holds the named file / any / all of the three files (as
// directory entries; the set-up's checks say later whether they can be read).
bool data_file_present(const char *folder, const char *name);
bool data_folder_has_any(const char *folder);
bool data_folder_has_all(const char *folder);

// Linux.  The folder `relative` leads to from the folder of the running
// executable (e.g. "../share/shellwave" from bin/), written into folder;
// false if the executable's own path cannot be had or the result does not
// fit.  The folder need not exist.
bool folder_beside_executable(const char *relative, char *folder, int size);

// Linux.  The install layout (the relative ways come from the build, so an
// install works under any prefix, moved or not): where an installed
// executable finds the default data share/shellwave, from the commands'
// bin/ or from the hack's libexec/xscreensaver/; and where the launcher in
// bin/ finds the program, libexec/shellwave/shellwave.  False as for
// folder_beside_executable.  Nothing need exist.
enum InstalledPlace { INSTALLED_IN_BINDIR, INSTALLED_IN_HACKDIR };
bool installed_data_folder(InstalledPlace place, char *folder, int size);
bool installed_program(char *path, int size);
// Linux.  Where the launcher in bin/ finds the XScreenSaver hack,
// libexec/xscreensaver/shellwave-saver, and its settings file,
// share/xscreensaver/config/shellwave-saver.xml.  As installed_program.
bool installed_hack(char *path, int size);
bool installed_hack_settings(char *path, int size);
// Linux.  The data folder of a build folder: data/ beside the executable.
bool build_data_folder(char *folder, int size);

// Where a tool that fills a data folder finds a ready copy of the named
// default file, its path written into path; false if there is none (the
// tool then makes the file itself).  Linux: the installed default data
// (bin/ layout), else the build folder's data/, whichever holds the file
// first.  Windows: the executable's own folder (the zip's, the install
// folder).
bool default_data_file(const char *name, char *path, int size);

// The data folder of a tool run without --data: "." if the current folder
// holds any of the three files (a folder with only some of them is the
// user's, and its missing file is named by the check that follows);
// otherwise the installed default data (Linux: bin/ layout, as an absolute
// path; Windows: the executable's folder) if it holds all three, with
// *installed set; otherwise ".", so that the missing file is named as
// before.
void tool_data_folder(char *folder, int size, bool *installed);

// Windows.  The DataFolder value under Software\shellwave, for this user
// (HKCU) first, then for all users (HKLM); `origin` tells which ("registered
// for this user", "registered by the installer").  False if neither is set.
bool registered_data_folder(char *folder, int size, const char **origin);
// The folder of the running executable.
bool executable_folder(char *folder, int size);
// Windows.  The installer's DataFolder (HKLM) alone, its install folder.
bool installer_data_folder(char *folder, int size);
// Windows.  The folder a model of the user's own is imported into for the
// screen saver: %APPDATA%\shellwave\model.  False if APPDATA is not set or
// the name does not fit.  The folder need not exist.
bool user_model_folder(char *folder, int size);
// Windows.  Sets this user's DataFolder (HKCU) to folder, or removes it so
// that the installer's folder or the executable's own applies again; true
// on success (removing a value that is not there succeeds).
bool register_user_data_folder(const char *folder);
bool unregister_user_data_folder();

#endif
