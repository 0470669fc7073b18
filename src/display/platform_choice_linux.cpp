// The program's platform on Linux, chosen once at start.  SHELLWAVE_PLATFORM
// forces one by name; unset (or empty), the program takes the X11 platform
// (GLFW).  Every platform the program can run on is named here and nowhere
// else: a new one adds its name to the forced choices and its test to the
// choice without a name.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/display/platform.h"
#include "src/display/platform_glfw.h"

const Platform &program_platform()
{
    const char *forced = getenv("SHELLWAVE_PLATFORM");
    if (forced == NULL || forced[0] == '\0')
        return glfw_platform;
    if (strcmp(forced, "x11") == 0)
        return glfw_platform;
    fprintf(stderr, "shellwave: SHELLWAVE_PLATFORM must be x11 or unset, not \"%.64s\"\n", forced);
    exit(1);
}
