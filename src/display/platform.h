// The platform layer under the frame loop.  Each platform (GLFW on Linux,
// Win32, the scripted headless one of the tests) provides these in one file
// of its own; main.cpp sees nothing else of the platform.
#ifndef SHELLWAVE_PLATFORM_H
#define SHELLWAVE_PLATFORM_H

// Covers the screen with the borderless top-most display window and makes a
// double-buffered OpenGL context current for it.  If the window, its pixel
// format or the context cannot be had, prints one line on stderr and exits
// with status 1.
void platform_open_display();

// True if Escape is down now or has been pressed since the previous poll.
bool platform_escape_polled();

void platform_hide_cursor();

// Presents the back buffer.
void platform_present();

#endif
