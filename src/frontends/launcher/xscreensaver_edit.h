// The edit of XScreenSaver's programs list in the text of a preferences
// file (~/.xscreensaver), the way XScreenSaver's own settings tool writes
// it: the hack's entry added, brought up to date or taken out, and a new
// preferences file made.  Only the lines of the hack's own entry change;
// every other line keeps its bytes.
#pragma once

#include <string>

#include "src/frontends/launcher/xscreensaver_entry.h"

namespace xscreensaver_list
{

// What an edit did to the text of a preferences file.
struct Edit {
    std::string text;  // the whole file after the edit
    bool changed = false;
    std::string said;  // one line for the user
};

// Makes ENTRY the list's entry for its program: added at the end of the
// list, or an entry of the same program brought up to date in its place
// (its arguments kept), or nothing when it is there already.
Edit add_entry(const std::string &file_text, const Entry &entry);

// Takes every entry of PROGRAM out of the list; "selected:" follows the
// entries that move up.
Edit remove_program(const std::string &file_text, const std::string &program);

// A new preferences file as the settings tool writes one: the defaults of
// XScreenSaver's app-defaults file (its text; empty if there is none) and
// its programs list, with ENTRY at the end.  HEADER is the second comment
// line ("Written by ...").
std::string new_file(const std::string &app_defaults_text, const std::string &header,
                     const Entry &entry);

}  // namespace xscreensaver_list
