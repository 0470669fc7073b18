// The user's XScreenSaver programs list (~/.xscreensaver), edited the way
// XScreenSaver's own settings tool writes it: the launcher's
// --add-to-xscreensaver and --remove-from-xscreensaver.  Three rooms: an
// entry's grammar and layout (xscreensaver_entry.h), the edit of the list in
// a file's text (xscreensaver_edit.h) and the safe rewrite of the file
// itself (xscreensaver_file.h).
#pragma once

#include "src/frontends/launcher/xscreensaver_entry.h"
#include "src/frontends/launcher/xscreensaver_edit.h"
#include "src/frontends/launcher/xscreensaver_file.h"
