// The program's platform rule on Linux (platform_rule_linux.h).  Every
// platform the program can run on is named here and nowhere else: a new one
// adds its name to the forced choices and its test to the choice without a
// name.
#include "src/display/platform_rule_linux.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/display/platform_wayland.h"

static bool wayland_session()
{
    const char *name = getenv("WAYLAND_DISPLAY");
    const char *socket = getenv("WAYLAND_SOCKET");
    return (name && *name) || (socket && *socket);
}

LinuxPlatform linux_platform_rule(const char *name)
{
    const char *forced = getenv("SHELLWAVE_PLATFORM");
    if (forced == NULL || forced[0] == '\0')
        return wayland_session() && wayland_connect() ? LINUX_WAYLAND : LINUX_X11;
    if (strcmp(forced, "x11") == 0)
        return LINUX_X11;
    if (strcmp(forced, "wayland") == 0)
        return LINUX_WAYLAND;
    fprintf(stderr, "%s: SHELLWAVE_PLATFORM must be wayland, x11 or unset, not \"%.64s\"\n", name,
            forced);
    exit(1);
}
