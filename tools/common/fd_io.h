// Whole reads and writes on a pipe or file descriptor, for the tools' child
// processes and their parents.  They allocate nothing, so a child may call
// them after fork and when memory has run out.
#ifndef SHELLWAVE_FD_IO_H
#define SHELLWAVE_FD_IO_H

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes all size bytes, retrying on interruption.  False if the
// descriptor takes no more (a closed pipe, an error).
inline bool write_all(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// Reads exactly size bytes, retrying on interruption.  False at an end or
// an error before that.
inline bool read_all(int fd, void *data, size_t size) {
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

#endif
