// Writing into an output that is not a regular file (a device, a FIFO, or a
// pipe, socket or terminal named through /dev/stdout or /dev/fd/N), on
// Linux.
//
// Such an output is opened once and written through that descriptor.  A
// name of one of this process's own descriptors (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N) is never opened again by name:
// its descriptor is copied, which works for sockets too and never takes the
// kernel's "pipe:[N]" link text for a file name.  Anything else is opened
// without waiting, so a FIFO with no reader is refused rather than waited
// on, and then written with blocking writes.
#ifndef SHELLWAVE_OUTPUT_DESCRIPTOR_H
#define SHELLWAVE_OUTPUT_DESCRIPTOR_H

#include <string>

// The descriptor number that path names (/dev/stdout is 1), or -1.
int descriptor_named(const std::string &path);

// A descriptor open for writing on the output at path (close-on-exec), or
// -1 with "PATH: cannot open for writing: reason" in error.
int open_through(const std::string &path, std::string &error);

#endif
