// The tools' platform file operations on Linux.
#include "tools/common/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool write_new_file(const std::string &path, const std::string &final_path, const std::vector<uint8_t> &bytes,
                    std::string &error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = final_path + ": cannot open for writing: " + std::strerror(errno);
        return false;
    }
    const uint8_t *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = final_path + ": write failed: " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        p += n;
        left -= (size_t)n;
    }
    if (close(fd) != 0) {
        error = final_path + ": write failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

void remove_file(const std::string &path) { unlink(path.c_str()); }

// A rename within one folder replaces the old file atomically.
bool put_in_place(const std::string &from, const std::string &to, std::string &why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
}

std::string temporary_folder() {
    const char *tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Linux names are bytes: the arguments are the names.
void arguments_in_utf8(int &, char **&) {}

std::FILE *open_file(const std::string &path, const char *mode) { return std::fopen(path.c_str(), mode); }
