// For tests of the GLFW platform only: the one display window that
// glfw_platform.open_display made (NULL before), which the platform itself keeps
// to its own file.
#ifndef SHELLWAVE_PLATFORM_GLFW_WINDOW_H
#define SHELLWAVE_PLATFORM_GLFW_WINDOW_H

#include <GLFW/glfw3.h>

GLFWwindow *glfw_display_window();

#endif
