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
#include <sys/stat.h>
#include <unistd.h>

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

std::vector<std::string> words_of(const std::string &s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// An entry's raw text as one line: continuations (backslash, newline) out.
std::string joined(const std::string &raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            i++;
            continue;
        }
        out += raw[i];
    }
    return out;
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
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol + 1;
        size_t p = at;
        while (p < line_end && blank(text[p])) p++;
        if (text.compare(p, 8, "programs") == 0) {
            size_t q = p + 8;
            while (q < line_end && blank(text[q])) q++;
            if (q < line_end && text[q] == ':') {
                block.found = true;
                block.begin = at;
                block.value = q + 1;
                // The value goes on while a line ends with a backslash.
                size_t end = line_end;
                while (end < text.size() && end >= 2 && text[end - 1] == '\n' && text[end - 2] == '\\') {
                    size_t next = text.find('\n', end);
                    end = next == std::string::npos ? text.size() : next + 1;
                }
                block.end = end;
                return block;
            }
        }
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
    Entry entry;
};

std::vector<Span> spans_of(const std::string &text, const Block &block) {
    std::vector<Span> spans;
    size_t i = block.value, start = block.value;
    size_t stop = block.end;
    auto add = [&](size_t from, size_t to, bool separated) {
        // Skip blanks, newlines and continuations to the first character.
        size_t b = from;
        while (b < to) {
            if (blank(text[b]) || text[b] == '\n')
                b++;
            else if (text[b] == '\\' && b + 1 < to && text[b + 1] == '\n')
                b += 2;
            else
                break;
        }
        if (b >= to) return;
        size_t e = to;
        if (!separated)
            while (e > b && (blank(text[e - 1]) || text[e - 1] == '\n' || text[e - 1] == '\\')) e--;
        Span s{b, e, separated, false, 0, 0, false, {}};
        std::string body = joined(text.substr(b, e - b));
        if (separated) body.resize(body.size() - 2);
        if (!parse_entry(body, s.entry)) return;
        // Whole lines: blanks only from the line's start (not the header line).
        size_t lb = text.rfind('\n', b == 0 ? 0 : b - 1);
        lb = lb == std::string::npos || b == 0 ? 0 : lb + 1;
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
        s.whole = clean_start && clean_end;
        s.line_begin = lb;
        spans.push_back(s);
    };
    while (i < stop) {
        if (text[i] == '\\' && i + 1 < stop && text[i + 1] == 'n') {
            add(start, i + 2, true);
            i += 2;
            start = i;
        } else if (text[i] == '\\' && i + 1 < stop && text[i + 1] == '\n') {
            i += 2;
        } else {
            i++;
        }
    }
    add(start, stop, false);
    return spans;
}

// The entry in the one-line form used where it shares a line with others.
std::string one_line(const Entry &e) {
    std::string s = e.enabled ? "" : "- ";
    if (!e.visual.empty()) s += e.visual + ": ";
    if (!e.name.empty()) s += "\"" + e.name + "\" ";
    return s + e.command + " \\n";
}

// Takes the backslash (and the blanks before it) off the line that ends at
// END, so that the list ends there.
void end_list_at(std::string &text, size_t end) {
    if (end < 2 || text[end - 1] != '\n' || text[end - 2] != '\\') return;
    size_t b = end - 2;
    while (b > 0 && blank(text[b - 1])) b--;
    text.erase(b, end - 1 - b);
}

// The "selected:" index, moved for an entry taken out at INDEX.
void follow_removal(std::string &text, int index) {
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol;
        if (text.compare(at, 9, "selected:") == 0) {
            size_t p = at + 9;
            while (p < line_end && blank(text[p])) p++;
            size_t q = p;
            if (q < line_end && text[q] == '-') q++;
            while (q < line_end && text[q] >= '0' && text[q] <= '9') q++;
            if (q == p) return;
            int selected = std::atoi(text.substr(p, q - p).c_str());
            if (selected == index)
                selected = -1;
            else if (selected > index)
                selected--;
            else
                return;
            text.replace(p, q - p, std::to_string(selected));
            return;
        }
        at = line_end + 1;
    }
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

std::string program_of(const Entry &entry) {
    std::string first = entry.command.substr(0, entry.command.find(' '));
    size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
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

Edit add_entry(const std::string &file_text, const Entry &entry) {
    Edit edit{file_text, false, ""};
    std::string &text = edit.text;
    std::string program = program_of(entry);
    Block block = find_block(text);
    if (!block.found) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (!text.empty()) text += '\n';
        text += header_line() + format_entry(entry) + "\n";
        edit.changed = true;
        edit.said = "added to a new programs list";
        return edit;
    }
    std::vector<Span> spans = spans_of(text, block);
    for (const Span &s : spans) {
        if (program_of(s.entry) != program) continue;
        // The same program: brought up to date in its place, its own
        // arguments kept (the settings tool writes the hack's settings there).
        Entry wanted = entry;
        std::string own_args =
            s.entry.command.substr(std::min(s.entry.command.size(), s.entry.command.find(' ')));
        std::string our_program = entry.command.substr(0, entry.command.find(' '));
        wanted.command = our_program + own_args;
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
            text.replace(
                s.content_begin, s.content_end - s.content_begin,
                s.separated ? one_line(wanted) : one_line(wanted).substr(0, one_line(wanted).size() - 3));
        }
        edit.changed = true;
        edit.said = "brought up to date in the programs list";
        return edit;
    }
    std::string lines = format_entry(entry);
    if (spans.empty()) {
        // Only the header: the entry goes right after it.
        size_t header_end = text.find('\n', block.begin);
        header_end = header_end == std::string::npos ? text.size() : header_end + 1;
        bool continued = header_end >= 2 && text[header_end - 1] == '\n' && text[header_end - 2] == '\\';
        if (continued) {
            text.insert(header_end, lines);
        } else {
            lines.erase(lines.size() - 2, 1);
            text.replace(block.begin, header_end - block.begin, header_line() + lines);
        }
    } else {
        Span last = spans.back();
        size_t at = last.content_end;
        if (!last.separated) {
            text.insert(at, " \\n");
            at += 3;
        }
        size_t p = at;
        while (p < text.size() && blank(text[p])) p++;
        if (p + 1 < text.size() && text[p] == '\\' && text[p + 1] == '\n') {
            text.insert(p + 2, lines);
        } else {
            lines.erase(lines.size() - 2, 1);
            if (p >= text.size())
                text += "\\\n" + lines;
            else
                text.insert(p, "\\\n" + lines.substr(0, lines.size() - 1));
        }
    }
    edit.changed = true;
    edit.said = "added to the programs list";
    return edit;
}

Edit remove_program(const std::string &file_text, const std::string &program) {
    Edit edit{file_text, false, "not in the programs list"};
    std::string &text = edit.text;
    for (;;) {
        Block block = find_block(text);
        if (!block.found) return edit;
        std::vector<Span> spans = spans_of(text, block);
        int index = -1;
        for (size_t k = 0; k < spans.size(); k++)
            if (program_of(spans[k].entry) == program) {
                index = (int)k;
                break;
            }
        if (index < 0) return edit;
        const Span &s = spans[index];
        if (s.whole) {
            text.erase(s.line_begin, s.line_end - s.line_begin);
            if (!s.continued) end_list_at(text, s.line_begin);
        } else {
            size_t b = s.content_begin, e = s.content_end;
            while (e < text.size() && blank(text[e])) e++;
            // Nothing after it on its line: the blanks before it go too.
            if (e >= text.size() || text[e] == '\n' || text[e] == '\\')
                while (b > block.value && blank(text[b - 1])) b--;
            text.erase(b, e - b);
        }
        follow_removal(text, index);
        edit.changed = true;
        edit.said = "taken out of the programs list";
    }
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

bool read_file(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

// Writes TEXT to PATH under a temporary name in its folder, with MODE, and
// renames it into place.
bool write_file(const std::string &path, const std::string &text, mode_t mode, std::string &said) {
    std::string temporary = path + ".shellwave-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        said = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    bool ok = done == text.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(name.data(), path.c_str()) != 0) {
        said = "cannot write " + path + ": " + std::strerror(errno);
        unlink(name.data());
        return false;
    }
    return true;
}

// The file a link at PATH leads to (dotfiles are often links), or PATH.
std::string real_place(const std::string &path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// Writes EDIT to PATH, the old text kept as PATH.before-shellwave.
int apply(const std::string &path, const std::string &old_text, const Edit &edit, std::string &said) {
    std::string target = real_place(path);
    struct stat st;
    mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (!write_file(target + ".before-shellwave", old_text, mode, said)) return 1;
    if (!write_file(target, edit.text, mode, said)) return 1;
    said = path + ": " + edit.said + " (the previous file is " + target + ".before-shellwave)";
    return 0;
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
    std::string text;
    if (!read_file(path, text)) {
        if (errno != ENOENT) {
            said = "cannot read " + path + ": " + std::strerror(errno);
            return 1;
        }
        std::string defaults;
        bool have_defaults = read_file(app_defaults, defaults);
        const char *user = getenv("USER");
        std::string written = std::string("Written by shellwave --add-to-xscreensaver") +
                              (user && *user ? std::string(" for ") + user : std::string());
        std::string made = new_file(have_defaults ? defaults : "", written + ".", entry);
        if (!write_file(path, made, 0644, said)) return 1;
        said = path + ": a new preferences file with the programs list" +
               (have_defaults ? " of " + app_defaults
                              : std::string(" (no ") + app_defaults + ": is XScreenSaver installed?)") +
               " and the entry added";
        return 0;
    }
    Edit edit = add_entry(text, entry);
    if (!edit.changed) {
        said = path + ": " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, text, edit, said);
}

int remove_from_file(const std::string &path, const std::string &program, std::string &said) {
    std::string text;
    if (!read_file(path, text)) {
        if (errno == ENOENT) {
            said = path + ": no such file, nothing to take out";
            return 0;
        }
        said = "cannot read " + path + ": " + std::strerror(errno);
        return 1;
    }
    Edit edit = remove_program(text, program);
    if (!edit.changed) {
        said = path + ": " + program + " is " + edit.said + ", nothing changed";
        return 0;
    }
    return apply(path, text, edit, said);
}

}  // namespace xscreensaver_list
