// The screen saver's command line (shellwave.scr, src/frontends/scr.cpp),
// read in wide characters, so that a file name in any script reaches the
// import tool as it is: /s, /p HWND, /c[:HWND], /import FILE and /default,
// case-insensitive, after '/' or '-'.
#ifndef SHELLWAVE_SCR_COMMAND_LINE_H
#define SHELLWAVE_SCR_COMMAND_LINE_H

#include <windows.h>

enum saver_mode { MODE_CONFIGURE, MODE_FULL_SCREEN, MODE_PREVIEW, MODE_IMPORT, MODE_DEFAULT };

enum parse_result { PARSED, NOT_KNOWN, USAGE_ERROR };

// The line after the program's own name (in quotes or up to a blank).
const wchar_t *arguments_of(const wchar_t *line);

// What the line asks for: PARSED with mode (and the handle or file) set,
// USAGE_ERROR for a call from a command line (/import, /default) that is
// not well formed, NOT_KNOWN for anything else this saver does not know.
// The window handle goes to parent_window (NULL when none is named), the
// file after /import to model_file (model_file_size characters, terminator
// included).
parse_result parse_command_line(const wchar_t *line, saver_mode *mode, HWND *parent_window,
                                wchar_t *model_file, int model_file_size);

#endif
