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

// Reads an entry from its lines as the list holds them: each continued with
// a backslash, the entry ended by "\n"; false when they hold no command.
bool parse_lines(const std::string &lines, Entry &entry);

// The entry as the settings tool writes it into the list: its lines, each
// ending in a backslash, the command ending in "\n".
std::string format_entry(const Entry &entry);

// The program an entry runs: the base name of its command's first word,
// its quotes and escapes read as the daemon and the shell read them.
std::string program_of(const Entry &entry);

// WORD as one word for the shell: as it is when it holds only letters,
// digits and _@%+=:,./-, else in single quotes (a quote inside as '"'"').
std::string shell_quoted(const std::string &word);

// PATH as the first word of an entry's command (XScreenSaver runs the
// command through the shell): quoted for the shell, its backslashes
// doubled for the resource reader; "" for a path with a line break or
// another control character, which the list cannot hold.
std::string command_word(const std::string &path);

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
