// Output targets, temporary files and their removal on signals.
#include "tools/common/output_file.h"

#include "tools/common/output_descriptor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The registry the signal handler reads: fixed storage, no allocation.
const int TEMPORARY_SLOTS = 64;
struct Slot {
    volatile sig_atomic_t used;
    bool folder;
    char path[PATH_MAX];
};
Slot slots[TEMPORARY_SLOTS];
bool handlers_installed = false;

void remove_temporaries_and_die(int sig) {
    for (int pass = 0; pass < 2; ++pass)
        for (Slot &slot : slots)
            if (slot.used && slot.folder == (pass == 1)) {
                if (slot.folder)
                    rmdir(slot.path);
                else
                    unlink(slot.path);
                slot.used = 0;
            }
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // started in the background with it ignored
        struct sigaction action {};
        action.sa_handler = remove_temporaries_and_die;
        sigemptyset(&action.sa_mask);
        for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
        sigaction(sig, &action, nullptr);
    }
}

sigset_t held_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

}  // namespace

int descriptor_named(const std::string &path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char *folder : {"/dev/fd/", "/proc/self/fd/"}) {
        size_t n = std::strlen(folder);
        if (path.compare(0, n, folder) != 0 || path.size() == n || path.size() > n + 9) continue;
        if (path.find_first_not_of("0123456789", n) != std::string::npos) return -1;
        return std::atoi(path.c_str() + n);
    }
    return -1;
}

int open_through(const std::string &path, std::string &error) {
    int named = descriptor_named(path), fd;
    if (named >= 0) {
        int flags = fcntl(named, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            error = path + ": cannot open for writing: " +
                    (flags < 0 ? std::string("no such open descriptor") : "open for reading only");
            return -1;
        }
        fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
    } else {
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (fd < 0) {
        // A FIFO without a reader says ENXIO ("No such device or address").
        int why = errno;
        struct stat info;
        bool unread_fifo = why == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        error =
            path + ": cannot open for writing: " + (unread_fifo ? "nothing reads it" : std::strerror(why));
        return -1;
    }
    return fd;
}

bool resolve_output(const std::string &path, OutputTarget &target, std::string &error) {
    // Whatever the name leads to (through links, /dev/stdout's included) is
    // looked at first: anything that is there and is not a regular file, and
    // every name of an open descriptor, is written into as it is.
    struct stat info;
    int named = descriptor_named(path);
    if (named >= 0 ? fstat(named, &info) == 0 : stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = path + ": cannot write: a folder has that name";
            return false;
        }
        if (named >= 0 || !S_ISREG(info.st_mode)) {
            target = OutputTarget{path, true};
            return true;
        }
    } else if (named >= 0) {
        error = path + ": cannot open for writing: no such open descriptor";
        return false;
    }
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                error = path + ": cannot look it up: " + std::strerror(errno);
                return false;
            }
            target = OutputTarget{at, false};  // a new file
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            if (hops >= 40) {
                error = path + ": too many symbolic links";
                return false;
            }
            char link[PATH_MAX];
            ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
            if (n < 0) {
                error = path + ": cannot read the symbolic link: " + std::strerror(errno);
                return false;
            }
            link[n] = 0;
            at = link[0] == '/' ? std::string(link) : folder_of(at) + "/" + link;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            error = path + ": cannot write: a folder has that name";
            return false;
        }
        target = OutputTarget{at, !S_ISREG(info.st_mode)};
        return true;
    }
}

std::string temporary_beside(const std::string &path) {
    static unsigned serial = 0;
    std::string folder = folder_of(path);
    return (folder == "/" ? "" : folder) + "/." + name_of(path) + ".tmp-" + std::to_string(getpid()) + "-" +
           std::to_string(serial++);
}

bool copy_into(const std::string &from, const std::string &to, std::string &error) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = from + ": cannot open for reading: " + std::strerror(errno);
        return false;
    }
    int out = open_through(to, error);
    if (out < 0) {
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = to + ": write failed: " + std::strerror(w < 0 ? errno : ENOSPC);
                close(in);
                close(out);
                return false;
            }
            done += w;
        }
    }
    close(in);
    if (close(out) != 0 && ok) {
        error = to + ": write failed: " + std::strerror(errno);
        return false;
    }
    if (!ok) error = from + ": read failed";
    return ok;
}

void remember_temporary(const std::string &path, bool folder) {
    install_handlers();
    if (path.size() >= PATH_MAX) return;
    sigset_t set = held_signals(), old;
    sigprocmask(SIG_BLOCK, &set, &old);
    for (Slot &slot : slots)
        if (!slot.used) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.folder = folder;
            slot.used = 1;
            break;
        }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void forget_temporary(const std::string &path) {
    sigset_t set = held_signals(), old;
    sigprocmask(SIG_BLOCK, &set, &old);
    for (Slot &slot : slots)
        if (slot.used && path == slot.path) slot.used = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void forget_all_temporaries() {
    for (Slot &slot : slots) slot.used = 0;
}

// The mask from before hold_signals, given back by release_signals (a
// signal the caller had blocked already stays blocked).
static sigset_t mask_before_hold;

void hold_signals() {
    sigset_t set = held_signals();
    sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

void release_signals() { sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr); }
