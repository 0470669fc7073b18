// The safe rewrite of the user's XScreenSaver preferences file
// (~/.xscreensaver): the launcher's --add-to-xscreensaver and
// --remove-from-xscreensaver on the file itself.  The edit of its text is
// xscreensaver_edit.h.
#pragma once

#include <string>

#include "src/frontends/launcher/xscreensaver_edit.h"

namespace xscreensaver_list
{

// The whole commands, on files: the preferences file at PATH (created from
// the app-defaults file at APP_DEFAULTS when there is none), written through
// a symbolic link, under a temporary name renamed into place, its owner and
// mode kept, the previous contents kept in PATH.before-shellwave.  Refused,
// with nothing changed: a PATH that is not a regular file (a folder, a
// FIFO), a link to nothing, a file another program changed while it was
// read or edited, and, as root, a link to a file of another user than the
// link's.  Return 0, or 1 with SAID naming what failed (one line).
int add_to_file(const std::string &path, const std::string &app_defaults, const Entry &entry,
                std::string &said);
int remove_from_file(const std::string &path, const std::string &program, std::string &said);

}  // namespace xscreensaver_list
