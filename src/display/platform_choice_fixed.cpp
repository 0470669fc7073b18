// The program's platform where it is fixed at build time (Windows, the
// scripted and recording test platforms): the platform file's free
// functions.
#include "src/display/platform.h"

const Platform &program_platform()
{
    static const Platform fixed = {platform_open_display, platform_poll_stop, platform_hide_cursor,
                                   platform_present};
    return fixed;
}
