// Where the tools' output files go, and the temporary files they make on
// the way there.
//
// A tool makes an output under a temporary name beside it and renames it
// into place once it is complete.  That is right for a regular file (or a
// name not yet taken), and wrong for anything else: renaming over a device
// node, a FIFO or a symbolic link would replace it with a regular file.  So
// a symbolic link is followed to the file it names (the link stays), and an
// existing file that is not a regular file (/dev/stdout, /dev/null, a FIFO)
// is written into as it is, never replaced or removed.
//
// Temporary files and folders that a tool registers are removed when
// SIGINT, SIGTERM or SIGHUP ends it, so an interrupted run leaves none.
#ifndef SHELLWAVE_OUTPUT_FILE_H
#define SHELLWAVE_OUTPUT_FILE_H

#include <string>

struct OutputTarget {
    std::string path;      // the file to make or write: symbolic links followed
    bool through = false;  // an existing non-regular file, written into as it is
};

// Where an output named `path` goes.  False, with "PATH: reason" in error,
// for a folder, a link loop or a name that cannot be looked up.
bool resolve_output(const std::string &path, OutputTarget &target, std::string &error);

// A temporary name beside path, unique to this process and call.
std::string temporary_beside(const std::string &path);

// Copies the file at `from` into the existing non-regular file `to` (a
// device, a FIFO with a reader).  False with "TO: reason" in error.
bool copy_into(const std::string &from, const std::string &to, std::string &error);

// Temporary files (and folders, removed after the files) that are removed
// if a signal ends the process; forget them once renamed or removed.  At
// most 64 at a time; the handlers are installed on first use.
void remember_temporary(const std::string &path, bool folder = false);
void forget_temporary(const std::string &path);
void forget_all_temporaries();  // in a forked worker that has its own

// Holds SIGINT, SIGTERM and SIGHUP for a short step that must not be cut
// in half (a set of renames); a signal that came meanwhile then acts.
void hold_signals();
void release_signals();

#endif
