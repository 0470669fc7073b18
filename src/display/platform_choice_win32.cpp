// The program's platform on Windows: always the Win32 one.
#include "src/display/platform.h"
#include "src/display/platform_win32.h"

const Platform &program_platform()
{
    return win32_platform;
}
