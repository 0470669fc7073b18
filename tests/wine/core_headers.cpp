// Compiled in the Windows build only: the core's headers bring no part of
// <windows.h> into the files that include them, and leave none of the
// definitions gl_api.h makes for <GL/gl.h> behind.  Including <windows.h>
// after them still works.
#include "assets/load_checks.h"
#include "common/data_location.h"
#include "common/gl_api.h"
#include "common/rounding.h"
#include "common/shellwave.h"
#include "display/platform.h"

#if defined(_WINDOWS_) || defined(APIENTRY) || defined(WINGDIAPI) || defined(CALLBACK)
#error "a core header brings in windows.h or leaves its definitions behind"
#endif

#include <windows.h>

float core_headers_check(float x)
{
    return fsin(x) + (float)GetSystemMetrics(SM_CXSCREEN);
}
