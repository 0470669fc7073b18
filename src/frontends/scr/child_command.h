// The command line of a child process on Windows.  A child's C run-time
// (and CommandLineToArgvW) splits its one command line into arguments:
// blanks separate them, double quotes group them, and backslashes are
// literal except before a double quote, where each pair stands for one
// backslash and an odd one makes the quote literal.  An argument passed
// through this routine comes back to the child exactly as it was, whatever
// blanks, quotes or trailing backslashes it holds (a folder "C:\models\").
#ifndef SHELLWAVE_SCR_CHILD_COMMAND_H
#define SHELLWAVE_SCR_CHILD_COMMAND_H

#include <wchar.h>

// Appends argument to the command line in line (capacity size characters,
// terminator included), in double quotes, after a blank unless line is
// empty; true if it fits, else line is left as it was.
bool append_argument(wchar_t *line, int size, const wchar_t *argument);

#endif
