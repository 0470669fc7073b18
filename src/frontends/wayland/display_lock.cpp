// The lock of a Wayland display (display_lock.h).
#include "src/frontends/wayland/display_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

// The display's name as the lock file's name has it: WAYLAND_DISPLAY
// (default wayland-0); a path to a socket in XDG_RUNTIME_DIR by its name
// there, any other path with its slashes as underscores.
static void display_name(const char *runtime, char *name, size_t size)
{
    const char *display = getenv("WAYLAND_DISPLAY");
    if (!display || !*display)
        display = "wayland-0";
    size_t folder = strlen(runtime);
    if (display[0] == '/' && strncmp(display, runtime, folder) == 0 && display[folder] == '/' &&
        strchr(display + folder + 1, '/') == NULL)
        display += folder + 1;
    snprintf(name, size, "%s", display);
    for (char *c = name; *c; c++)
        if (*c == '/')
            *c = '_';
}

bool hold_display_lock(const char *kind, char *display, size_t size)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    const char *socket = getenv("WAYLAND_SOCKET");
    if (!runtime || runtime[0] != '/' || (socket && *socket))
        return true;
    display_name(runtime, display, size);
    char path[4096];
    if (snprintf(path, sizeof path, "%s/shellwave-%s-%s.lock", runtime, kind, display) >=
        (int)sizeof path)
        return true;
    // Held until the process ends; not passed on to the saver the daemon
    // starts.
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
}
