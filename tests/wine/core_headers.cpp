// Compiled in the Windows build only: the core's headers bring no part of
// <windows.h> into the files that include them, and leave none of the
// definitions gl_api.h makes for <GL/gl.h> behind.  Including <windows.h>
// after them still works.
#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/common/gl_api.h"
#include "src/common/rounding.h"
#include "src/common/shellwave.h"
#include "src/display/platform.h"

#if defined(_WINDOWS_) || defined(APIENTRY) || defined(WINGDIAPI) || defined(CALLBACK)
#error "a core header brings in windows.h or leaves its definitions behind"
#endif

#include <windows.h>

float core_headers_check(float x)
{
    return fsin(x) + (float)GetSystemMetrics(SM_CXSCREEN);
}
