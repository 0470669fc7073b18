// The program's platform on Linux, chosen at run time: Debian's GLFW is
// built for X11 or for Wayland, never both, so the program carries its own
// Wayland platform beside the GLFW one.
//   SHELLWAVE_PLATFORM=wayland or x11   forces one
//   otherwise                           Wayland when WAYLAND_DISPLAY (or
//                                       WAYLAND_SOCKET) is set and a
//                                       compositor answers, else X11
// The program's full screen keeps nothing awake on either: no idle
// inhibitor on Wayland, and the GLFW window on X11 is an ordinary
// borderless window, for which GLFW leaves the screen saver alone.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/display/platform.h"
#include "src/display/platform_wayland.h"

// The GLFW platform (platform_glfw.cpp).
static const Platform x11_platform = {platform_open_display, platform_poll_stop,
                                      platform_hide_cursor, platform_present};

static bool wayland_session()
{
    const char *name = getenv("WAYLAND_DISPLAY");
    const char *socket = getenv("WAYLAND_SOCKET");
    return (name && *name) || (socket && *socket);
}

const Platform &program_platform()
{
    const char *forced = getenv("SHELLWAVE_PLATFORM");
    wayland_settings.mode = WAYLAND_PROGRAM;
    wayland_settings.command_name = "shellwave";
    if (forced && *forced) {
        if (strcmp(forced, "wayland") == 0)
            return wayland_platform;
        if (strcmp(forced, "x11") == 0)
            return x11_platform;
        fprintf(stderr, "shellwave: SHELLWAVE_PLATFORM is \"%s\"; it must be wayland or x11\n",
                forced);
        exit(1);
    }
    if (wayland_session() && wayland_connect())
        return wayland_platform;
    return x11_platform;
}
