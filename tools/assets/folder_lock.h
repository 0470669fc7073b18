// shellwave-assets: one import at a time into a data folder.  A second
// import into the same folder is refused instead of interleaving its files
// with the first's; no lock file is left behind.
#ifndef SHELLWAVE_FOLDER_LOCK_H
#define SHELLWAVE_FOLDER_LOCK_H

#include <string>

// What holds the lock: a descriptor (Linux) or a handle (Windows).
struct FolderLock {
    void *handle = nullptr;
    int fd = -1;
};

// Takes the lock of the existing folder dir; false with one line in error
// if another import holds it or the folder cannot be opened.
bool lock_folder(const std::string &dir, FolderLock &lock, std::string &error);
void unlock_folder(FolderLock &lock);

#endif
