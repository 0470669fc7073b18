// The program's platform on Linux, chosen once at start.  SHELLWAVE_PLATFORM
// forces one by name; unset (or empty), the program takes Wayland when
// WAYLAND_DISPLAY (or WAYLAND_SOCKET) is set and a compositor answers, else
// the X11 platform (GLFW).  Debian's GLFW is built for X11 or for Wayland,
// never both, so Wayland is a platform of our own beside it.  Every platform
// the program can run on is named here and nowhere else: a new one adds its
// name to the forced choices and its test to the choice without a name.
//
// In full screen the program keeps nothing awake on either platform: no idle
// inhibitor on Wayland, and on X11 the GLFW window is an ordinary borderless
// window, for which GLFW leaves the X screen saver's settings alone.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/display/platform.h"
#include "src/display/platform_glfw.h"
#include "src/display/platform_wayland.h"

static bool wayland_session()
{
    const char *name = getenv("WAYLAND_DISPLAY");
    const char *socket = getenv("WAYLAND_SOCKET");
    return (name && *name) || (socket && *socket);
}

static const Platform &program_on_wayland()
{
    wayland_settings.mode = WAYLAND_PROGRAM;
    wayland_settings.command_name = "shellwave";
    return wayland_platform;
}

const Platform &program_platform()
{
    const char *forced = getenv("SHELLWAVE_PLATFORM");
    if (forced == NULL || forced[0] == '\0')
        return wayland_session() && wayland_connect() ? program_on_wayland() : glfw_platform;
    if (strcmp(forced, "x11") == 0)
        return glfw_platform;
    if (strcmp(forced, "wayland") == 0)
        return program_on_wayland();
    fprintf(stderr, "shellwave: SHELLWAVE_PLATFORM must be wayland, x11 or unset, not \"%.64s\"\n",
            forced);
    exit(1);
}
