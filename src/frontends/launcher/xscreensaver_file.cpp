// The user's XScreenSaver preferences file rewritten safely (see
// xscreensaver_file.h): read once from a descriptor kept open, the new text
// written under a temporary name beside it and renamed into place only
// while the file is still the one read.
#include "src/frontends/launcher/xscreensaver_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace xscreensaver_list
{

namespace
{

// The preferences file as it was read, once: its descriptor stays open
// until the new text is in place, so that a change by another program in
// the meantime shows.
struct Original {
    int fd = -1;
    struct stat st {
    };
    std::string target;  // the file itself, links followed
    std::string text;
    std::string link_to;  // what a dangling link names
};

enum Read { READ_OK, READ_NONE, READ_DANGLING, READ_REFUSED };

bool same_state(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// All of FD's bytes from its start.
bool read_all(int fd, std::string &text)
{
    text.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, (size_t)n);
        at += n;
    }
}

std::string user_name(uid_t uid)
{
    struct passwd *pw = getpwuid(uid);
    return pw ? pw->pw_name : std::to_string(uid);
}

// Opens and reads the file at PATH, following links.  Only a regular file
// is read (a FIFO would block, a folder is no file); the status before and
// after the read must agree, or another program was writing it.
Read read_original(const std::string &path, Original &o, std::string &said)
{
    struct stat link_st;
    if (lstat(path.c_str(), &link_st) != 0) {
        if (errno == ENOENT)
            return READ_NONE;
        said = "cannot read " + path + ": " + std::strerror(errno);
        return READ_REFUSED;
    }
    o.target = path;
    bool link = S_ISLNK(link_st.st_mode);
    if (link) {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved)) {
            int error = errno;
            char to[PATH_MAX];
            ssize_t n = readlink(path.c_str(), to, sizeof to);
            o.link_to = n > 0 ? std::string(to, (size_t)n) : std::string("?");
            if (error == ENOENT)
                return READ_DANGLING;
            said = "cannot follow the link " + path + ": " + std::strerror(error);
            return READ_REFUSED;
        }
        o.target = resolved;
    }
    int fd = open(o.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
        return READ_REFUSED;
    }
    struct stat before, after;
    std::string where = link ? " (where its link leads)" : "";
    if (fstat(fd, &before) != 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
    } else if (S_ISDIR(before.st_mode)) {
        said = path + " is a folder" + where + ", not a preferences file: nothing changed";
    } else if (!S_ISREG(before.st_mode)) {
        said = path + " is not a regular file" + where +
               " (a FIFO, a device or a socket): nothing changed";
    } else if (geteuid() == 0 && link && link_st.st_uid != before.st_uid) {
        // Root follows a user's link only to that user's own file.
        said = path + " is a link of " + user_name(link_st.st_uid) + " to a file of " +
               user_name(before.st_uid) + ": not followed as root, nothing changed";
    } else if (!read_all(fd, o.text) || fstat(fd, &after) != 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!same_state(before, after) || (off_t)o.text.size() != after.st_size) {
        said = path + " changed while it was read (another program is writing it): nothing "
                      "changed, try again";
    } else {
        o.fd = fd;
        o.st = after;
        return READ_OK;
    }
    close(fd);
    return READ_REFUSED;
}

// Whether the file is still the one read, as it was read: the same file at
// its place, the same status and the same bytes.
bool unchanged(const Original &o)
{
    struct stat now, there;
    std::string again;
    return fstat(o.fd, &now) == 0 && same_state(now, o.st) && stat(o.target.c_str(), &there) == 0 &&
           there.st_dev == now.st_dev && there.st_ino == now.st_ino && read_all(o.fd, again) &&
           again == o.text;
}

// TEXT under a temporary name beside PATH, with MODE and, when run as root,
// the owner OWNER:GROUP.  Its name, or "" (SAID says why).
std::string temporary_beside(const std::string &path, const std::string &text, mode_t mode,
                             uid_t owner, gid_t group, std::string &said)
{
    std::string temporary = path + ".shellwave-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        said = "cannot write beside " + path + ": " + std::strerror(errno);
        return "";
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    bool ok = done == text.size() && fchmod(fd, mode) == 0 &&
              (geteuid() != 0 || fchown(fd, owner, group) == 0) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        said = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        unlink(name.data());
        return "";
    }
    return name.data();
}

// Writes EDIT over the file read, the text read kept as
// TARGET.before-shellwave, both with the file's owner and mode; nothing
// when the file changed since it was read.
int apply(const std::string &path, Original &o, const Edit &edit, std::string &said)
{
    mode_t mode = o.st.st_mode & 07777;
    std::string backup = o.target + ".before-shellwave";
    std::string kept = temporary_beside(backup, o.text, mode, o.st.st_uid, o.st.st_gid, said);
    std::string made =
        kept.empty() ? ""
                     : temporary_beside(o.target, edit.text, mode, o.st.st_uid, o.st.st_gid, said);
    int status = 1;
    if (made.empty()) {
    } else if (!unchanged(o)) {
        said = path +
               " was changed by another program while it was edited: nothing changed, try again";
    } else if (rename(kept.c_str(), backup.c_str()) != 0) {
        said = "cannot write " + backup + ": " + std::strerror(errno);
    } else if (rename(made.c_str(), o.target.c_str()) != 0) {
        said = "cannot write " + o.target + ": " + std::strerror(errno);
    } else {
        said = path + ": " + edit.said + " (the previous file is " + backup + ")";
        status = 0;
    }
    if (status) {
        if (!kept.empty())
            unlink(kept.c_str());
        if (!made.empty())
            unlink(made.c_str());
    }
    close(o.fd);
    o.fd = -1;
    return status;
}

// A new file at PATH, where there was none: owned, when run as root, by
// the owner of its folder; never over a file that appeared meanwhile.
bool create(const std::string &path, const std::string &text, std::string &said)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        said = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string made = temporary_beside(path, text, 0644, st.st_uid, st.st_gid, said);
    if (made.empty())
        return false;
    int moved = renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that: a link refuses an existing name too.
        moved = link(made.c_str(), path.c_str());
        if (moved == 0)
            unlink(made.c_str());
    }
    if (moved != 0) {
        said = errno == EEXIST ? path + " appeared while it was made: nothing changed, try again"
                               : "cannot write " + path + ": " + std::strerror(errno);
        unlink(made.c_str());
        return false;
    }
    return true;
}

bool read_text(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

}  // namespace

int add_to_file(const std::string &path, const std::string &app_defaults, const Entry &entry,
                std::string &said)
{
    Original o;
    Read read = read_original(path, o, said);
    if (read == READ_DANGLING) {
        said = path + " is a link to " + o.link_to +
               ", which does not exist: make that file or remove the link (nothing changed)";
        return 1;
    }
    if (read == READ_REFUSED)
        return 1;
    if (read == READ_NONE) {
        std::string defaults;
        bool have_defaults = read_text(app_defaults, defaults);
        const char *user = getenv("USER");
        std::string written = std::string("Written by shellwave --add-to-xscreensaver") +
                              (user && *user ? std::string(" for ") + user : std::string());
        std::string made = new_file(have_defaults ? defaults : "", written + ".", entry);
        if (!create(path, made, said))
            return 1;
        said = path + ": a new preferences file with the programs list" +
               (have_defaults
                    ? " of " + app_defaults
                    : std::string(" (no ") + app_defaults + ": is XScreenSaver installed?)") +
               " and the entry added";
        return 0;
    }
    Edit edit = add_entry(o.text, entry);
    if (!edit.changed) {
        close(o.fd);
        said = path + ": " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, o, edit, said);
}

int remove_from_file(const std::string &path, const std::string &program, std::string &said)
{
    Original o;
    Read read = read_original(path, o, said);
    if (read == READ_NONE || read == READ_DANGLING) {
        said = path +
               (read == READ_NONE ? ": no such file"
                                  : " is a link to " + o.link_to + ", which does not exist") +
               ", nothing to take out";
        return 0;
    }
    if (read == READ_REFUSED)
        return 1;
    Edit edit = remove_program(o.text, program);
    if (!edit.changed) {
        close(o.fd);
        said = path + ": " + program + " is " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, o, edit, said);
}

}  // namespace xscreensaver_list
