// One entry of XScreenSaver's programs list (~/.xscreensaver): its
// grammar, "[-] [VISUAL:] ["NAME"] COMMAND", read and written as
// XScreenSaver's own settings tool lays it out, and the layout pieces the
// list's edit shares (xscreensaver_edit.h).
#pragma once

#include <cstddef>
#include <string>

namespace xscreensaver_list
{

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

// The layout pieces the list's edit shares.

// A blank: a space or a tab.
bool blank(char c);

// The column after LINE, the last line of it, with tabs every 8 columns.
int column_of(const std::string &line);

// Tabs, then spaces, up to column TARGET.
void pad_to(std::string &line, int target);

void strip_trailing_blanks(std::string &line);

// Whether the character at AT is escaped: an odd number of backslashes
// right before it.  A newline so escaped continues its line ("\\" is an
// escaped backslash and ends the value); an n so escaped ends an entry.
bool escaped(const std::string &text, size_t at);

// An entry's raw text as one line: continuations (backslash, newline) out.
std::string joined(const std::string &raw);

// The length of a command's first word.
size_t first_word_size(const std::string &command);

// The line the list's header "programs:" would have in a new file.
std::string header_line();

}  // namespace xscreensaver_list
