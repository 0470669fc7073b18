// The program's platform on Linux, chosen once at start by the platform rule
// (platform_rule_linux.cpp): Wayland, or X11 through GLFW.  Debian's GLFW is
// built for X11 or for Wayland, never both, so Wayland is a platform of our
// own beside it.
//
// In full screen the program keeps nothing awake on either platform: no idle
// inhibitor on Wayland, and on X11 the GLFW window is an ordinary borderless
// window, for which GLFW leaves the X screen saver's settings alone.
#include "src/display/platform.h"
#include "src/display/platform_glfw.h"
#include "src/display/platform_rule_linux.h"
#include "src/display/platform_wayland.h"

const Platform &program_platform()
{
    if (linux_platform_rule("shellwave") == LINUX_X11)
        return glfw_platform;
    wayland_settings.mode = WAYLAND_PROGRAM;
    wayland_settings.command_name = "shellwave";
    return wayland_platform;
}
