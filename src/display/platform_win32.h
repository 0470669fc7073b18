// The program's Win32 platform (platform_win32.cpp): the full-screen "EDIT"
// window, Escape by GetAsyncKeyState, the hidden cursor and unpaced
// presentation.  It needs no settings.
#ifndef SHELLWAVE_PLATFORM_WIN32_H
#define SHELLWAVE_PLATFORM_WIN32_H

#include "src/display/platform.h"

extern const Platform win32_platform;

#endif
