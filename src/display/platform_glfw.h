// The program's Linux platform over GLFW (platform_glfw.cpp): the full-screen
// window on an X server, Escape, the hidden cursor and unpaced presentation.
// It needs no settings.
#ifndef SHELLWAVE_PLATFORM_GLFW_H
#define SHELLWAVE_PLATFORM_GLFW_H

#include "src/display/platform.h"

extern const Platform glfw_platform;

#endif
