// The folder lock on Linux: an advisory lock on the folder itself.
#include "tools/assets/folder_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool lock_folder(const std::string &dir, FolderLock &lock, std::string &error) {
    lock.fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0) {
        error = dir + ": cannot open the folder: " + std::strerror(errno);
        return false;
    }
    if (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        error = dir + ": another import is writing this folder; try again when it has finished";
        close(lock.fd);
        lock.fd = -1;
        return false;
    }
    return true;
}

void unlock_folder(FolderLock &lock) {
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = -1;
}
