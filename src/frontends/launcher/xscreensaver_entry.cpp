// An entry of the user's XScreenSaver programs list, read and written as
// XScreenSaver's settings tool writes it (see xscreensaver_entry.h).
//
// The list is one resource, "programs:", whose value runs over several lines
// joined by a backslash at the end of each; entries are separated by the two
// characters \n.  The settings tool lays each entry out in columns: the
// disabled mark and the visual, the name ending at column 30, the command
// from column 32, continuation lines from column 34 (tabs every 8 columns),
// a line broken before a word that would end past column 73, the \n of the
// entry's end at column 76 and a line's backslash at column 78.  Entries
// this file writes come out byte for byte as the settings tool would write
// them (the tests hold a list written by it).
#include "src/frontends/launcher/xscreensaver_entry.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace xscreensaver_list
{

namespace
{

const int NAME_END = 30;  // where a short name's closing quote ends
const int COMMAND_COLUMN = 32;
const int CONTINUATION = 34;  // "\t\t\t\t  "
const int WORD_LIMIT = 73;    // a word may end here at the latest
const int WHOLE_LIMIT = 75;   // a command that ends here at the latest stays on one line
const int END_COLUMN = 76;    // where the closing \n starts
const int BREAK_COLUMN = 78;  // where a continued line's backslash stands

std::string trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (blank(s[a]) || s[a] == '\n'))
        a++;
    while (b > a && (blank(s[b - 1]) || s[b - 1] == '\n'))
        b--;
    return s.substr(a, b - a);
}

// The words of a command as the shell splits them: blanks inside quotes
// and escaped characters belong to their word, so that a quoted path with
// blanks is never broken over two lines (the daemon would read the break's
// tabs into the path).
std::vector<std::string> words_of(const std::string &s)
{
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            word += c;
            word += s[++i];
        } else if (quote) {
            word += c;
            if (c == quote)
                quote = 0;
        } else if (blank(c) || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            if (c == '\'' || c == '"')
                quote = c;
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The first word of a command as the shell would run it: the resource's
// escapes read, then the shell's quotes and backslashes.
std::string first_word_unquoted(const std::string &command)
{
    std::string word;
    char quote = 0;
    std::string plain;
    for (size_t i = 0; i < command.size(); i++) {
        if (command[i] == '\\' && i + 1 < command.size())
            i++;
        plain += command[i];
    }
    for (size_t i = 0; i < plain.size(); i++) {
        char c = plain[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (c == '\\' && i + 1 < plain.size()) {
            word += plain[++i];
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (blank(c)) {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

}  // namespace

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

int column_of(const std::string &line)
{
    int col = 0;
    for (char c : line)
        col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    return col;
}

void pad_to(std::string &line, int target)
{
    int col = column_of(line);
    while ((col / 8 + 1) * 8 <= target) {
        line += '\t';
        col = (col / 8 + 1) * 8;
    }
    while (col < target) {
        line += ' ';
        col++;
    }
}

void strip_trailing_blanks(std::string &line)
{
    while (!line.empty() && blank(line.back()))
        line.pop_back();
}

bool escaped(const std::string &text, size_t at)
{
    size_t n = 0;
    while (n < at && text[at - 1 - n] == '\\')
        n++;
    return n % 2 == 1;
}

std::string joined(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            i++;
            continue;
        }
        if (raw[i] == '\\' && i + 1 < raw.size())
            out += raw[i++];  // an escaped character
        out += raw[i];
    }
    return out;
}

size_t first_word_size(const std::string &command)
{
    std::vector<std::string> words = words_of(command);
    return words.empty() ? 0 : words[0].size();
}

std::string header_line()
{
    std::string line = "programs:";
    pad_to(line, BREAK_COLUMN);
    return line + "\\\n";
}

bool parse_entry(const std::string &text, Entry &entry)
{
    entry = Entry{};
    std::string s = trimmed(text);
    if (!s.empty() && s[0] == '-') {
        entry.enabled = false;
        s = trimmed(s.substr(1));
    }
    // A visual: one word ending in a colon, before the name or command.
    size_t word_end = 0;
    while (word_end < s.size() && !blank(s[word_end]) && s[word_end] != '"')
        word_end++;
    if (word_end > 1 && s[word_end - 1] == ':') {
        entry.visual = s.substr(0, word_end - 1);
        s = trimmed(s.substr(word_end));
    }
    if (!s.empty() && s[0] == '"') {
        size_t close = s.find('"', 1);
        if (close == std::string::npos)
            return false;
        entry.name = s.substr(1, close - 1);
        s = trimmed(s.substr(close + 1));
    }
    std::vector<std::string> words = words_of(s);
    for (const std::string &w : words)
        entry.command += (entry.command.empty() ? "" : " ") + w;
    return !entry.command.empty();
}

bool parse_lines(const std::string &lines, Entry &entry)
{
    std::string body = joined(lines);
    while (!body.empty() && (blank(body.back()) || body.back() == '\n'))
        body.pop_back();
    size_t n = body.size();
    if (n >= 2 && body[n - 1] == 'n' && escaped(body, n - 1))
        body.resize(n - 2);
    return parse_entry(body, entry);
}

std::string program_of(const Entry &entry)
{
    std::string first = first_word_unquoted(entry.command);
    size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

std::string shell_quoted(const std::string &word)
{
    bool plain = !word.empty();
    for (char c : word)
        if (!(std::isalnum((unsigned char)c) || std::strchr("_@%+=:,./-", c)))
            plain = false;
    if (plain)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return out + "'";
}

std::string command_word(const std::string &path)
{
    std::string out;
    for (char c : path) {
        if ((unsigned char)c < 0x20 || c == 0x7f)
            return "";
        out += c;
    }
    out = shell_quoted(out);
    // The resource reader takes a backslash as an escape: doubled, the
    // shell gets one.
    std::string escaped;
    for (char c : out)
        escaped += c == '\\' ? "\\\\" : std::string(1, c);
    return escaped;
}

std::string format_entry(const Entry &e)
{
    std::string out, line;
    bool first_line = true;
    auto break_line = [&]() {
        strip_trailing_blanks(line);
        if (column_of(line) < END_COLUMN)
            pad_to(line, BREAK_COLUMN);
        else
            line += "   ";
        out += line + "\\\n";
        line = "\t\t\t\t  ";
        first_line = false;
    };

    if (!e.enabled)
        line += '-';
    if (!e.visual.empty())
        line += std::string(e.enabled ? "  " : " ") + e.visual + ": ";
    if (!e.name.empty()) {
        int quoted = (int)e.name.size() + 2;
        // A short name ends at column 30; a long one follows one blank.
        if (quoted + column_of(line) < COMMAND_COLUMN)
            pad_to(line, NAME_END - quoted);
        else
            line += ' ';
        line += "\"" + e.name + "\"";
        if (column_of(line) >= COMMAND_COLUMN)
            break_line();
        else
            line += ' ';
    }
    std::vector<std::string> words = words_of(e.command);
    bool whole = false;
    if (first_line) {
        pad_to(line, COMMAND_COLUMN);
        whole = column_of(line) + (int)e.command.size() <= WHOLE_LIMIT;
        if (whole)
            words = {e.command};
    }
    bool first_word = true;
    for (const std::string &w : words) {
        int col = column_of(line);
        if (first_word) {
            // On the first line even the first word must fit; a
            // continuation line takes it whatever its length.
            if (first_line && !whole && col + (int)w.size() > WORD_LIMIT)
                break_line();
            line += w;
            first_word = false;
        } else if (col + 1 + (int)w.size() > WORD_LIMIT) {
            break_line();
            line += w;
        } else {
            line += " " + w;
        }
    }
    if (column_of(line) < END_COLUMN)
        pad_to(line, END_COLUMN);
    else
        line += ' ';
    return out + line + "\\n\\\n";
}

}  // namespace xscreensaver_list
