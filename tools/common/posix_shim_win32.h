// The few POSIX names the tools use that MinGW's runtime spells its own way,
// included before every tool source of a Windows build (-include).
#ifndef SHELLWAVE_POSIX_SHIM_WIN32_H
#define SHELLWAVE_POSIX_SHIM_WIN32_H

#include <fcntl.h>
#include <stdlib.h>

// A file descriptor that no started program inherits.  Every open() of the
// tools that passes it writes a data file, so it also asks for binary mode:
// Windows opens files in text mode by default, which would write each 0x0a
// byte as 0x0d 0x0a.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif

// realpath: the absolute form of a path, into a buffer of PATH_MAX bytes.
static inline char *realpath(const char *path, char *resolved) { return _fullpath(resolved, path, 260); }

#endif
