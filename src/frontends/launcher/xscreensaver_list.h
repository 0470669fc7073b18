// The user's XScreenSaver programs list (~/.xscreensaver), edited the way
// XScreenSaver's own settings tool writes it: the launcher's
// --add-to-xscreensaver and --remove-from-xscreensaver.  Only the lines of
// the hack's own entry change; every other line keeps its bytes.
#pragma once

#include <string>

namespace xscreensaver_list {

// One entry of the programs list: "[-] [VISUAL:] ["NAME"] COMMAND".
struct Entry {
    bool enabled = true;
    std::string visual;   // "GL" for an OpenGL hack, or empty
    std::string name;     // the name the settings tool lists, or empty
    std::string command;  // the command line, words separated by one space
};

// Reads an entry's text (continuation lines already joined); false when it
// holds no command.
bool parse_entry(const std::string &text, Entry &entry);

// The entry as the settings tool writes it into the list: its lines, each
// ending in a backslash, the command ending in "\n".
std::string format_entry(const Entry &entry);

// The program an entry runs: the base name of its command's first word.
std::string program_of(const Entry &entry);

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
std::string new_file(const std::string &app_defaults_text, const std::string &header, const Entry &entry);

// The whole commands, on files: the preferences file at PATH (created from
// the app-defaults file at APP_DEFAULTS when there is none), written through
// a symbolic link, under a temporary name renamed into place, its mode
// kept, the previous contents kept in PATH.before-shellwave.  Return 0, or 1
// with SAID naming what failed.
int add_to_file(const std::string &path, const std::string &app_defaults, const Entry &entry,
                std::string &said);
int remove_from_file(const std::string &path, const std::string &program, std::string &said);

}  // namespace xscreensaver_list
