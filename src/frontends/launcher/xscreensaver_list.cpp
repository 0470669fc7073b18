// The user's XScreenSaver programs list, edited as XScreenSaver's settings
// tool writes it (see xscreensaver_list.h).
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
#include "src/frontends/launcher/xscreensaver_list.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace xscreensaver_list {

namespace {

const int NAME_END = 30;  // where a short name's closing quote ends
const int COMMAND_COLUMN = 32;
const int CONTINUATION = 34;  // "\t\t\t\t  "
const int WORD_LIMIT = 73;    // a word may end here at the latest
const int WHOLE_LIMIT = 75;   // a command that ends here at the latest stays on one line
const int END_COLUMN = 76;    // where the closing \n starts
const int BREAK_COLUMN = 78;  // where a continued line's backslash stands

bool blank(char c) { return c == ' ' || c == '\t'; }

// The column after TEXT, the last line of it, with tabs every 8 columns.
int column_of(const std::string &line) {
    int col = 0;
    for (char c : line) col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    return col;
}

// Tabs, then spaces, up to column TARGET.
void pad_to(std::string &line, int target) {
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

void strip_trailing_blanks(std::string &line) {
    while (!line.empty() && blank(line.back())) line.pop_back();
}

std::string trimmed(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && (blank(s[a]) || s[a] == '\n')) a++;
    while (b > a && (blank(s[b - 1]) || s[b - 1] == '\n')) b--;
    return s.substr(a, b - a);
}

// The words of a command as the shell splits them: blanks inside quotes
// and escaped characters belong to their word, so that a quoted path with
// blanks is never broken over two lines (the daemon would read the break's
// tabs into the path).
std::vector<std::string> words_of(const std::string &s) {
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
            if (c == quote) quote = 0;
        } else if (blank(c) || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            if (c == '\'' || c == '"') quote = c;
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The length of a command's first word.
size_t first_word_size(const std::string &command) {
    std::vector<std::string> words = words_of(command);
    return words.empty() ? 0 : words[0].size();
}

// An entry's raw text as one line: continuations (backslash, newline) out.
std::string joined(const std::string &raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            i++;
            continue;
        }
        if (raw[i] == '\\' && i + 1 < raw.size()) out += raw[i++];  // an escaped character
        out += raw[i];
    }
    return out;
}

// Whether the character at AT is escaped: an odd number of backslashes
// right before it.  A newline so escaped continues its line ("\\" is an
// escaped backslash and ends the value); an n so escaped ends an entry.
bool escaped(const std::string &text, size_t at) {
    size_t n = 0;
    while (n < at && text[at - 1 - n] == '\\') n++;
    return n % 2 == 1;
}

// Whether the line that ends at END (just after its newline) is continued.
bool continued_before(const std::string &text, size_t end) {
    return end >= 1 && end <= text.size() && text[end - 1] == '\n' && escaped(text, end - 1);
}

// The line the list's header "programs:" would have in a new file.
std::string header_line() {
    std::string line = "programs:";
    pad_to(line, BREAK_COLUMN);
    return line + "\\\n";
}

// The programs resource in a preferences file: [begin, end) are its lines,
// value is where its value starts (after the colon).
struct Block {
    bool found = false;
    size_t begin = 0, value = 0, end = 0;
};

Block find_block(const std::string &text) {
    Block block;
    size_t at = 0;
    bool in_value = false;  // the line continues another resource's value
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol + 1;
        size_t p = at;
        while (p < line_end && blank(text[p])) p++;
        if (!in_value && text.compare(p, 8, "programs") == 0) {
            size_t q = p + 8;
            while (q < line_end && blank(text[q])) q++;
            if (q < line_end && text[q] == ':') {
                block.found = true;
                block.begin = at;
                block.value = q + 1;
                // The value goes on while a line ends with a backslash.
                size_t end = line_end;
                while (end < text.size() && continued_before(text, end)) {
                    size_t next = text.find('\n', end);
                    end = next == std::string::npos ? text.size() : next + 1;
                }
                block.end = end;
                return block;
            }
        }
        in_value = continued_before(text, line_end);
        at = line_end;
    }
    return block;
}

// An entry of the list as it lies in the file: its text from the first
// character to the end of its \n (or of its last character, for a last
// entry without one), and whether it has whole lines of its own.
struct Span {
    size_t content_begin, content_end;
    bool separated;               // ends with \n
    bool whole;                   // only blanks before it on its first line, only
                                  // blanks and a backslash (or nothing) after it
    size_t line_begin, line_end;  // its lines, when whole
    bool continued;               // its last line ends with a backslash
    size_t last_newline;          // where its last line ends (its newline, or the
                                  // end of the text)
    Entry entry;
    bool valid;                   // an entry, not text that holds no command
};

// The entries of the list, in one pass over it.
std::vector<Span> spans_of(const std::string &text, const Block &block) {
    std::vector<Span> spans;
    size_t stop = block.end;
    // FROM..TO is an entry's text, FROM_LINE the start of FROM's line.
    auto add = [&](size_t from, size_t from_line, size_t to, bool separated) {
        // Skip blanks, newlines and continuations to the first character.
        size_t b = from, lb = from_line;
        while (b < to) {
            if (blank(text[b])) {
                b++;
            } else if (text[b] == '\n') {
                lb = ++b;
            } else if (text[b] == '\\' && b + 1 < to && text[b + 1] == '\n') {
                b += 2;
                lb = b;
            } else {
                break;
            }
        }
        if (b >= to) return;
        size_t e = to;
        if (!separated)
            // The list's end: its newline, then the continuations and blanks
            // of the lines before it.
            for (;;) {
                while (e > b && blank(text[e - 1])) e--;
                if (e > b && text[e - 1] == '\n') {
                    e--;
                    if (escaped(text, e)) e--;
                    continue;
                }
                break;
            }
        Span s{b, e, separated, false, 0, 0, false, 0, {}, false};
        // Text that is no entry is kept as a span too, so that an entry
        // added after it is separated from it; it matches no program.
        s.valid = parse_lines(text.substr(b, e - b), s.entry);
        // Whole lines: blanks only from the line's start (not the header line).
        bool clean_start = lb > block.begin;
        for (size_t k = lb; k < b; k++)
            if (!blank(text[k])) clean_start = false;
        size_t p = e;
        while (p < text.size() && blank(text[p])) p++;
        bool clean_end = false;
        if (p + 1 < text.size() && text[p] == '\\' && text[p + 1] == '\n') {
            clean_end = true;
            s.continued = true;
            s.line_end = p + 2;
        } else if (p >= text.size() || text[p] == '\n') {
            clean_end = true;
            s.line_end = p >= text.size() ? p : p + 1;
        }
        size_t nl = text.find('\n', e);
        s.last_newline = nl == std::string::npos ? text.size() : nl;
        s.whole = clean_start && clean_end;
        s.line_begin = lb;
        spans.push_back(s);
    };
    size_t i = block.value, start = block.value, line = block.begin, start_line = block.begin;
    while (i < stop) {
        if (text[i] == '\\' && i + 1 < stop && text[i + 1] == 'n') {
            add(start, start_line, i + 2, true);
            i += 2;
            start = i;
            start_line = line;
        } else if (text[i] == '\\' && i + 1 < stop) {
            // A continuation or an escaped character.
            if (text[i + 1] == '\n') line = i + 2;
            i += 2;
        } else {
            if (text[i] == '\n') line = i + 1;
            i++;
        }
    }
    add(start, start_line, stop, false);
    return spans;
}

// The entry in the one-line form used where it shares a line with others.
std::string one_line(const Entry &e) {
    std::string s = e.enabled ? "" : "- ";
    if (!e.visual.empty()) s += e.visual + ": ";
    if (!e.name.empty()) s += "\"" + e.name + "\" ";
    return s + e.command + " \\n";
}

// The "selected:" index, moved for the entries taken out (REMOVED, in
// order, of ENTRIES): the selected one gone selects nothing, later ones
// move up, an index past the list stays as it was.
void follow_removal(std::string &text, const std::vector<int> &removed, int entries) {
    size_t at = 0;
    bool in_value = false;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol;
        if (!in_value && text.compare(at, 9, "selected:") == 0) {
            size_t p = at + 9;
            while (p < line_end && blank(text[p])) p++;
            size_t q = p;
            if (q < line_end && text[q] == '-') q++;
            while (q < line_end && text[q] >= '0' && text[q] <= '9') q++;
            if (q == p) return;
            int selected = std::atoi(text.substr(p, q - p).c_str()), before = 0;
            if (selected < 0 || selected >= entries) return;  // none, or none of the list's
            for (int index : removed) {
                if (index == selected) {
                    before = -1;
                    break;
                }
                if (index < selected) before++;
            }
            if (before == 0) return;
            text.replace(p, q - p, std::to_string(before < 0 ? -1 : selected - before));
            return;
        }
        in_value = eol != std::string::npos && escaped(text, eol);
        at = line_end + 1;
    }
}

// A file whose every line ends in CR LF is edited as if it ended in LF
// and written back with CR LF.
bool crlf_lines(const std::string &text) {
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r') return false;
            lines++;
        }
    return lines > 0;
}

std::string without_cr(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string with_cr(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The first word of a command as the shell would run it: the resource's
// escapes read, then the shell's quotes and backslashes.
std::string first_word_unquoted(const std::string &command) {
    std::string word;
    char quote = 0;
    std::string plain;
    for (size_t i = 0; i < command.size(); i++) {
        if (command[i] == '\\' && i + 1 < command.size()) i++;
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

bool parse_entry(const std::string &text, Entry &entry) {
    entry = Entry{};
    std::string s = trimmed(text);
    if (!s.empty() && s[0] == '-') {
        entry.enabled = false;
        s = trimmed(s.substr(1));
    }
    // A visual: one word ending in a colon, before the name or command.
    size_t word_end = 0;
    while (word_end < s.size() && !blank(s[word_end]) && s[word_end] != '"') word_end++;
    if (word_end > 1 && s[word_end - 1] == ':') {
        entry.visual = s.substr(0, word_end - 1);
        s = trimmed(s.substr(word_end));
    }
    if (!s.empty() && s[0] == '"') {
        size_t close = s.find('"', 1);
        if (close == std::string::npos) return false;
        entry.name = s.substr(1, close - 1);
        s = trimmed(s.substr(close + 1));
    }
    std::vector<std::string> words = words_of(s);
    for (const std::string &w : words) entry.command += (entry.command.empty() ? "" : " ") + w;
    return !entry.command.empty();
}

bool parse_lines(const std::string &lines, Entry &entry) {
    std::string body = joined(lines);
    while (!body.empty() && (blank(body.back()) || body.back() == '\n')) body.pop_back();
    size_t n = body.size();
    if (n >= 2 && body[n - 1] == 'n' && escaped(body, n - 1)) body.resize(n - 2);
    return parse_entry(body, entry);
}

std::string program_of(const Entry &entry) {
    std::string first = first_word_unquoted(entry.command);
    size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

std::string shell_quoted(const std::string &word) {
    bool plain = !word.empty();
    for (char c : word)
        if (!(std::isalnum((unsigned char)c) || std::strchr("_@%+=:,./-", c))) plain = false;
    if (plain) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return out + "'";
}

std::string command_word(const std::string &path) {
    std::string out;
    for (char c : path) {
        if ((unsigned char)c < 0x20 || c == 0x7f) return "";
        out += c;
    }
    out = shell_quoted(out);
    // The resource reader takes a backslash as an escape: doubled, the
    // shell gets one.
    std::string escaped;
    for (char c : out) escaped += c == '\\' ? "\\\\" : std::string(1, c);
    return escaped;
}

std::string format_entry(const Entry &e) {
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

    if (!e.enabled) line += '-';
    if (!e.visual.empty()) line += std::string(e.enabled ? "  " : " ") + e.visual + ": ";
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
        if (whole) words = {e.command};
    }
    bool first_word = true;
    for (const std::string &w : words) {
        int col = column_of(line);
        if (first_word) {
            // On the first line even the first word must fit; a
            // continuation line takes it whatever its length.
            if (first_line && !whole && col + (int)w.size() > WORD_LIMIT) break_line();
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

namespace {

Edit add_lf(const std::string &file_text, const Entry &entry) {
    Edit edit{file_text, false, ""};
    std::string &text = edit.text;
    std::string program = program_of(entry);
    Block block = find_block(text);
    if (!block.found) {
        // A new list at the end, after a blank line (right after a last line
        // without its newline); taking the entry out again takes the list
        // out with it.
        // (A last line continued but without its newline gets an empty
        // line after it, which ends that value.)
        if (!text.empty() && escaped(text, text.size())) text += "\n";
        text += text.empty() ? "" : "\n";
        text += header_line() + format_entry(entry) + "\n";
        edit.changed = true;
        edit.said = "added to a new programs list";
        return edit;
    }
    std::vector<Span> spans = spans_of(text, block);
    for (const Span &s : spans) {
        if (!s.valid || program_of(s.entry) != program) continue;
        // The same program: brought up to date in its place, its own
        // arguments kept (the settings tool writes the hack's settings there).
        Entry wanted = entry;
        std::string own_args = s.entry.command.substr(first_word_size(s.entry.command));
        wanted.command = entry.command.substr(0, first_word_size(entry.command)) + own_args;
        if (s.entry.enabled == wanted.enabled && s.entry.visual == wanted.visual &&
            s.entry.name == wanted.name && s.entry.command == wanted.command) {
            edit.said = "already in the programs list";
            return edit;
        }
        if (s.whole) {
            std::string lines = format_entry(wanted);
            if (!s.continued) lines.erase(lines.size() - 2, 1);  // the list ends here
            text.replace(s.line_begin, s.line_end - s.line_begin, lines);
        } else {
            std::string line = one_line(wanted);
            if (!s.separated) line.erase(line.size() - 3);  // the list ends here: no " \n"
            text.replace(s.content_begin, s.content_end - s.content_begin, line);
        }
        edit.changed = true;
        edit.said = "brought up to date in the programs list";
        return edit;
    }
    // The entry's lines go after the list's last line.  A list that ends
    // on that line is continued with a backslash right before its newline
    // and the entry's lines end the list; a last entry without its \n gets
    // one and the entry's lines go without theirs.  Taking the entry out
    // undoes exactly this.
    std::string lines = format_entry(entry);
    size_t last_newline;
    bool continued;
    if (spans.empty()) {
        size_t nl = text.find('\n', block.begin);
        last_newline = nl == std::string::npos ? text.size() : nl;
        continued = nl != std::string::npos && escaped(text, nl);
    } else {
        last_newline = spans.back().last_newline;
        continued = spans.back().continued;
        if (!spans.back().separated) {
            text.insert(spans.back().content_end, " \\n");
            last_newline += 3;
            lines.erase(lines.size() - 4);  // its "\n\" and newline
            strip_trailing_blanks(lines);
            lines += "\\\n";
        }
    }
    if (continued) {
        text.insert(last_newline + 1, lines);
    } else {
        lines.erase(lines.size() - 2, 1);  // the list ends with the entry
        if (last_newline < text.size()) {
            text.insert(last_newline + 1, lines);
            text.insert(last_newline, "\\");
        } else {
            text += "\\\n" + lines.substr(0, lines.size() - 1);
        }
    }
    edit.changed = true;
    edit.said = "added to the programs list";
    return edit;
}

Edit remove_lf(const std::string &file_text, const std::string &program) {
    Edit edit{file_text, false, "not in the programs list"};
    const std::string &text = file_text;
    Block block = find_block(text);
    if (!block.found) return edit;
    std::vector<Span> spans = spans_of(text, block);
    // What goes, as ranges of the text in order, in one pass.
    std::vector<std::pair<size_t, size_t>> cuts;
    std::vector<int> removed;
    int last_kept = -1, index = -1;  // INDEX counts the entries, as "selected:" does
    for (size_t k = 0; k < spans.size(); k++) {
        const Span &s = spans[k];
        index += s.valid ? 1 : 0;
        if (!s.valid || program_of(s.entry) != program) {
            last_kept = (int)k;
            continue;
        }
        removed.push_back(index);
        size_t b = s.line_begin, e = s.line_end;
        if (!s.whole) {
            b = s.content_begin;
            e = s.content_end;
            while (e < text.size() && blank(text[e])) e++;
            // Nothing after it on its line: the blanks before it go too.
            if (e >= text.size() || text[e] == '\n' || text[e] == '\\')
                while (b > block.value && blank(text[b - 1])) b--;
        }
        if (!cuts.empty() && b < cuts.back().second) b = cuts.back().second;
        cuts.push_back({b, std::max(b, e)});
    }
    if (removed.empty()) return edit;
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (const auto &cut : cuts) {
        out.append(text, at, cut.first - at);
        at = cut.second;
    }
    size_t tail_at = out.size();  // where the last cut was, in OUT
    out.append(text, at, std::string::npos);
    const Span &last = spans.back();
    if (last_kept != (int)spans.size() - 1) {
        // The list's last entry went.  The list ended on its line: it now
        // ends on the line before, whose backslash goes (with its newline,
        // when the entry's line had none).
        if (last.whole && !last.continued && tail_at >= 2 && out[tail_at - 1] == '\n' &&
            escaped(out, tail_at - 1)) {
            bool had_newline = last.line_end > last.last_newline;
            out.erase(tail_at - 2, had_newline ? 1 : 2);
        }
        // It had no \n of its own: neither has the entry now last.
        if (!last.separated && last_kept >= 0) {
            size_t end = spans[last_kept].content_end;
            size_t gone = 0;
            for (const auto &cut : cuts)
                if (cut.second <= end) gone += cut.second - cut.first;
            size_t q = end - gone;  // just after its \n, in OUT
            size_t from = q - 2;
            if (from > 0 && out[from - 1] == ' ') from--;
            out.erase(from, q - from);
        }
    }
    // A list this program's add made at the end of the file goes with it
    // ("selected:" then counts in the app-defaults' list again).
    std::string rest = last_kept < 0 ? out.substr(block.begin) : "";
    if (last_kept < 0 && (rest == header_line() + "\n" || rest == header_line()))
        out.erase(block.begin > 0 && out[block.begin - 1] == '\n' ? block.begin - 1 : block.begin);
    else
        follow_removal(out, removed, index + 1);
    edit.text = out;
    edit.changed = true;
    edit.said = "taken out of the programs list";
    return edit;
}

// EDIT_LF (an edit of a file with LF line ends) on FILE_TEXT: a file whose
// every line ends in CR LF is edited as one with LF and written back with
// CR LF.
template <typename EditLf>
Edit with_line_ends_kept(const std::string &file_text, EditLf edit_lf) {
    if (!crlf_lines(file_text)) return edit_lf(file_text);
    Edit edit = edit_lf(without_cr(file_text));
    edit.text = with_cr(edit.text);
    return edit;
}

}  // namespace

Edit add_entry(const std::string &file_text, const Entry &entry) {
    return with_line_ends_kept(file_text, [&](const std::string &text) { return add_lf(text, entry); });
}

Edit remove_program(const std::string &file_text, const std::string &program) {
    return with_line_ends_kept(file_text,
                               [&](const std::string &text) { return remove_lf(text, program); });
}

namespace {

// The resources of an app-defaults file ("*name: value" lines, continued
// with a backslash; "!" starts a comment): the raw value of NAME, or
// FALLBACK when the file does not set it.
std::string resource(const std::string &app_defaults, const std::string &name, const std::string &fallback) {
    std::istringstream in(app_defaults);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size() + 2, "*" + name + ":") != 0) continue;
        std::string value = line.substr(name.size() + 2);
        while (!value.empty() && value.back() == '\\' && std::getline(in, line)) {
            value.pop_back();
            value += "\\\n" + line;
        }
        size_t b = 0;
        while (b < value.size() && blank(value[b])) b++;
        return value.substr(b);
    }
    return fallback;
}

// "name:" and its value, in the settings tool's columns: the value at
// column 16 after tabs, or at 20 after blanks, or right after the colon.
std::string preference(const std::string &name, const std::string &value) {
    std::string line = name + ":";
    if (line.size() < 16)
        pad_to(line, 16);
    else
        while (line.size() < 20) line += ' ';
    return line + value + "\n";
}

// What the settings tool writes, in its order: the name in the file, the
// app-defaults resource it comes from, and its value when there is none.
struct Preference {
    const char *name, *resource, *fallback;
};
const Preference PREFERENCES[] = {
    {"timeout", "timeout", "0:10:00"},
    {"cycle", "cycle", "0:10:00"},
    {"lock", "lock", "False"},
    {"lockTimeout", "lockTimeout", "0:00:00"},
    {"passwdTimeout", "passwdTimeout", "0:00:30"},
    {"visualID", "visualID", "default"},
    {"installColormap", "installColormap", "True"},
    {"verbose", "verbose", "False"},
    {"splash", "splash", "True"},
    {"splashDuration", "splashDuration", "0:00:05"},
    {"demoCommand", "demoCommand", "xscreensaver-settings"},
    {"nice", "nice", "10"},
    {"fade", "fade", "True"},
    {"unfade", "unfade", "True"},
    {"fadeSeconds", "fadeSeconds", "0:00:03"},
    {"ignoreUninstalledPrograms", "ignoreUninstalledPrograms", "False"},
    {"dpmsEnabled", "dpmsEnabled", "False"},
    {"dpmsQuickOff", "dpmsQuickoffEnabled", "False"},
    {"dpmsStandby", "dpmsStandby", "2:00:00"},
    {"dpmsSuspend", "dpmsSuspend", "2:00:00"},
    {"dpmsOff", "dpmsOff", "4:00:00"},
    {"grabDesktopImages", "grabDesktopImages", "False"},
    {"grabVideoFrames", "grabVideoFrames", "False"},
    {"chooseRandomImages", "chooseRandomImages", "False"},
    {"imageDirectory", "imageDirectory", ""},
    {nullptr, nullptr, nullptr},
    {"mode", "mode", "random"},
    {"selected", "selected", "-1"},
    {nullptr, nullptr, nullptr},
    {"textMode", "textMode", "url"},
    {"textLiteral", "textLiteral", "XScreenSaver"},
    {"textFile", "textFile", ""},
    {"textProgram", "textProgram", "fortune"},
    {"textURL", "textURL", ""},
    {"dialogTheme", "dialogTheme", "default"},
    {"settingsGeom", "settingsGeom", "0,0 -1,-1"},
    {nullptr, nullptr, nullptr},
};
const Preference LAST_PREFERENCES[] = {
    {"pointerHysteresis", "pointerHysteresis", "10"},
    {"authWarningSlack", "authWarningSlack", "20"},
};

// The preferences file as it was read, once: its descriptor stays open
// until the new text is in place, so that a change by another program in
// the meantime shows.
struct Original {
    int fd = -1;
    struct stat st {};
    std::string target;  // the file itself, links followed
    std::string text;
    std::string link_to;  // what a dangling link names
};

enum Read { READ_OK, READ_NONE, READ_DANGLING, READ_REFUSED };

bool same_state(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// All of FD's bytes from its start.
bool read_all(int fd, std::string &text) {
    text.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, (size_t)n);
        at += n;
    }
}

std::string user_name(uid_t uid) {
    struct passwd *pw = getpwuid(uid);
    return pw ? pw->pw_name : std::to_string(uid);
}

// Opens and reads the file at PATH, following links.  Only a regular file
// is read (a FIFO would block, a folder is no file); the status before and
// after the read must agree, or another program was writing it.
Read read_original(const std::string &path, Original &o, std::string &said) {
    struct stat link_st;
    if (lstat(path.c_str(), &link_st) != 0) {
        if (errno == ENOENT) return READ_NONE;
        said = "cannot read " + path + ": " + std::strerror(errno);
        return READ_REFUSED;
    }
    o.target = path;
    bool link = S_ISLNK(link_st.st_mode);
    if (link) {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved)) {
            int error = errno;
            char to[PATH_MAX];
            ssize_t n = readlink(path.c_str(), to, sizeof to);
            o.link_to = n > 0 ? std::string(to, (size_t)n) : std::string("?");
            if (error == ENOENT) return READ_DANGLING;
            said = "cannot follow the link " + path + ": " + std::strerror(error);
            return READ_REFUSED;
        }
        o.target = resolved;
    }
    int fd = open(o.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
        return READ_REFUSED;
    }
    struct stat before, after;
    std::string where = link ? " (where its link leads)" : "";
    if (fstat(fd, &before) != 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
    } else if (S_ISDIR(before.st_mode)) {
        said = path + " is a folder" + where + ", not a preferences file: nothing changed";
    } else if (!S_ISREG(before.st_mode)) {
        said = path + " is not a regular file" + where +
               " (a FIFO, a device or a socket): nothing changed";
    } else if (geteuid() == 0 && link && link_st.st_uid != before.st_uid) {
        // Root follows a user's link only to that user's own file.
        said = path + " is a link of " + user_name(link_st.st_uid) + " to a file of " +
               user_name(before.st_uid) + ": not followed as root, nothing changed";
    } else if (!read_all(fd, o.text) || fstat(fd, &after) != 0) {
        said = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!same_state(before, after) || (off_t)o.text.size() != after.st_size) {
        said = path + " changed while it was read (another program is writing it): nothing "
                      "changed, try again";
    } else {
        o.fd = fd;
        o.st = after;
        return READ_OK;
    }
    close(fd);
    return READ_REFUSED;
}

// Whether the file is still the one read, as it was read: the same file at
// its place, the same status and the same bytes.
bool unchanged(const Original &o) {
    struct stat now, there;
    std::string again;
    return fstat(o.fd, &now) == 0 && same_state(now, o.st) && stat(o.target.c_str(), &there) == 0 &&
           there.st_dev == now.st_dev && there.st_ino == now.st_ino && read_all(o.fd, again) &&
           again == o.text;
}

// TEXT under a temporary name beside PATH, with MODE and, when run as root,
// the owner OWNER:GROUP.  Its name, or "" (SAID says why).
std::string temporary_beside(const std::string &path, const std::string &text, mode_t mode,
                             uid_t owner, gid_t group, std::string &said) {
    std::string temporary = path + ".shellwave-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        said = "cannot write beside " + path + ": " + std::strerror(errno);
        return "";
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    bool ok = done == text.size() && fchmod(fd, mode) == 0 &&
              (geteuid() != 0 || fchown(fd, owner, group) == 0) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        said = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        unlink(name.data());
        return "";
    }
    return name.data();
}

// Writes EDIT over the file read, the text read kept as
// TARGET.before-shellwave, both with the file's owner and mode; nothing
// when the file changed since it was read.
int apply(const std::string &path, Original &o, const Edit &edit, std::string &said) {
    mode_t mode = o.st.st_mode & 07777;
    std::string backup = o.target + ".before-shellwave";
    std::string kept = temporary_beside(backup, o.text, mode, o.st.st_uid, o.st.st_gid, said);
    std::string made =
        kept.empty() ? "" : temporary_beside(o.target, edit.text, mode, o.st.st_uid, o.st.st_gid, said);
    int status = 1;
    if (made.empty()) {
    } else if (!unchanged(o)) {
        said = path + " was changed by another program while it was edited: nothing changed, try again";
    } else if (rename(kept.c_str(), backup.c_str()) != 0) {
        said = "cannot write " + backup + ": " + std::strerror(errno);
    } else if (rename(made.c_str(), o.target.c_str()) != 0) {
        said = "cannot write " + o.target + ": " + std::strerror(errno);
    } else {
        said = path + ": " + edit.said + " (the previous file is " + backup + ")";
        status = 0;
    }
    if (status) {
        if (!kept.empty()) unlink(kept.c_str());
        if (!made.empty()) unlink(made.c_str());
    }
    close(o.fd);
    o.fd = -1;
    return status;
}

// A new file at PATH, where there was none: owned, when run as root, by
// the owner of its folder; never over a file that appeared meanwhile.
bool create(const std::string &path, const std::string &text, std::string &said) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        said = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string made = temporary_beside(path, text, 0644, st.st_uid, st.st_gid, said);
    if (made.empty()) return false;
    int moved = renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that: a link refuses an existing name too.
        moved = link(made.c_str(), path.c_str());
        if (moved == 0) unlink(made.c_str());
    }
    if (moved != 0) {
        said = errno == EEXIST ? path + " appeared while it was made: nothing changed, try again"
                               : "cannot write " + path + ": " + std::strerror(errno);
        unlink(made.c_str());
        return false;
    }
    return true;
}

bool read_text(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

}  // namespace

std::string new_file(const std::string &app_defaults, const std::string &header, const Entry &entry) {
    std::string text = "# XScreenSaver Preferences File\n# " + header + "\n\n";
    for (const Preference &p : PREFERENCES)
        text += p.name ? preference(p.name, resource(app_defaults, p.resource, p.fallback)) : "\n";
    // The system's list as the settings tool lays it out, then the entry.
    text += header_line();
    std::string programs = joined(resource(app_defaults, "programs", ""));
    size_t start = 0;
    for (size_t at; (at = programs.find("\\n", start)) != std::string::npos; start = at + 2) {
        Entry e;
        if (parse_entry(programs.substr(start, at - start), e) && program_of(e) != program_of(entry))
            text += format_entry(e);
    }
    text += format_entry(entry) + "\n\n";
    for (const Preference &p : LAST_PREFERENCES)
        text += preference(p.name, resource(app_defaults, p.resource, p.fallback));
    return text + "\n";
}

int add_to_file(const std::string &path, const std::string &app_defaults, const Entry &entry,
                std::string &said) {
    Original o;
    Read read = read_original(path, o, said);
    if (read == READ_DANGLING) {
        said = path + " is a link to " + o.link_to +
               ", which does not exist: make that file or remove the link (nothing changed)";
        return 1;
    }
    if (read == READ_REFUSED) return 1;
    if (read == READ_NONE) {
        std::string defaults;
        bool have_defaults = read_text(app_defaults, defaults);
        const char *user = getenv("USER");
        std::string written = std::string("Written by shellwave --add-to-xscreensaver") +
                              (user && *user ? std::string(" for ") + user : std::string());
        std::string made = new_file(have_defaults ? defaults : "", written + ".", entry);
        if (!create(path, made, said)) return 1;
        said = path + ": a new preferences file with the programs list" +
               (have_defaults ? " of " + app_defaults
                              : std::string(" (no ") + app_defaults + ": is XScreenSaver installed?)") +
               " and the entry added";
        return 0;
    }
    Edit edit = add_entry(o.text, entry);
    if (!edit.changed) {
        close(o.fd);
        said = path + ": " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, o, edit, said);
}

int remove_from_file(const std::string &path, const std::string &program, std::string &said) {
    Original o;
    Read read = read_original(path, o, said);
    if (read == READ_NONE || read == READ_DANGLING) {
        said = path + (read == READ_NONE ? ": no such file"
                                         : " is a link to " + o.link_to + ", which does not exist") +
               ", nothing to take out";
        return 0;
    }
    if (read == READ_REFUSED) return 1;
    Edit edit = remove_program(o.text, program);
    if (!edit.changed) {
        close(o.fd);
        said = path + ": " + program + " is " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, o, edit, said);
}

}  // namespace xscreensaver_list
