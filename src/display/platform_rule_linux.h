// The rule that picks the program's platform on Linux
// (platform_rule_linux.cpp), shared by the program (platform_choice_linux.cpp)
// and by the launcher, which chooses what to run by it.
#ifndef SHELLWAVE_PLATFORM_RULE_LINUX_H
#define SHELLWAVE_PLATFORM_RULE_LINUX_H

enum LinuxPlatform { LINUX_X11, LINUX_WAYLAND };

// SHELLWAVE_PLATFORM forces one by name; unset (or empty), Wayland when
// WAYLAND_DISPLAY (or WAYLAND_SOCKET) is set and a compositor answers
// within WAYLAND_ANSWER_MS (wayland_connect: the connection is kept for the
// Wayland platform), else X11.  Another value of the variable ends the process with one line
// "NAME: ..." on stderr and status 1.
LinuxPlatform linux_platform_rule(const char *name);

#endif
