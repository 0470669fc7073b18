// The start of a regular file, refused without blocking when it is not one.
#include "tools/common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

bool read_prefix(const std::string &path, size_t most, std::vector<uint8_t> &bytes, uint64_t &size,
                 std::string &error) {
    bytes.clear();
    size = 0;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot open for reading: " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + (S_ISDIR(info.st_mode) ? ": a folder, not a file" : ": not a regular file");
        close(fd);
        return false;
    }
    size = (uint64_t)info.st_size;
    size_t want = (size_t)std::min<uint64_t>(size, most);
    try {
        bytes.resize(want);
    } catch (const std::bad_alloc &) {
        error = path + ": too large to read (" + std::to_string(size) + " bytes)";
        close(fd);
        return false;
    }
    size_t got = 0;
    while (got < want) {
        ssize_t n = read(fd, bytes.data() + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": read failed: " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;  // it became shorter meanwhile
        got += (size_t)n;
    }
    bytes.resize(got);
    close(fd);
    return true;
}
