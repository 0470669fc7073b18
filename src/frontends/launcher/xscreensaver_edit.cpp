// The programs list edited in a preferences file's text, as XScreenSaver's
// settings tool writes it (see xscreensaver_edit.h).
//
// The list is one resource, "programs:", whose value runs over several lines
// joined by a backslash at the end of each; entries are separated by the two
// characters \n.  An entry's own lines are laid out by format_entry
// (xscreensaver_entry.cpp).
#include "src/frontends/launcher/xscreensaver_edit.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace xscreensaver_list
{

namespace
{

// Whether the line that ends at END (just after its newline) is continued.
bool continued_before(const std::string &text, size_t end)
{
    return end >= 1 && end <= text.size() && text[end - 1] == '\n' && escaped(text, end - 1);
}

// The programs resource in a preferences file: [begin, end) are its lines,
// value is where its value starts (after the colon).
struct Block {
    bool found = false;
    size_t begin = 0, value = 0, end = 0;
};

Block find_block(const std::string &text)
{
    Block block;
    size_t at = 0;
    bool in_value = false;  // the line continues another resource's value
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol + 1;
        size_t p = at;
        while (p < line_end && blank(text[p]))
            p++;
        if (!in_value && text.compare(p, 8, "programs") == 0) {
            size_t q = p + 8;
            while (q < line_end && blank(text[q]))
                q++;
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
    bool valid;  // an entry, not text that holds no command
};

// The entries of the list, in one pass over it.
std::vector<Span> spans_of(const std::string &text, const Block &block)
{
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
        if (b >= to)
            return;
        size_t e = to;
        if (!separated)
            // The list's end: its newline, then the continuations and blanks
            // of the lines before it.
            for (;;) {
                while (e > b && blank(text[e - 1]))
                    e--;
                if (e > b && text[e - 1] == '\n') {
                    e--;
                    if (escaped(text, e))
                        e--;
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
            if (!blank(text[k]))
                clean_start = false;
        size_t p = e;
        while (p < text.size() && blank(text[p]))
            p++;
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
            if (text[i + 1] == '\n')
                line = i + 2;
            i += 2;
        } else {
            if (text[i] == '\n')
                line = i + 1;
            i++;
        }
    }
    add(start, start_line, stop, false);
    return spans;
}

// The entry in the one-line form used where it shares a line with others.
std::string one_line(const Entry &e)
{
    std::string s = e.enabled ? "" : "- ";
    if (!e.visual.empty())
        s += e.visual + ": ";
    if (!e.name.empty())
        s += "\"" + e.name + "\" ";
    return s + e.command + " \\n";
}

// The "selected:" index, moved for the entries taken out (REMOVED, in
// order, of ENTRIES): the selected one gone selects nothing, later ones
// move up, an index past the list stays as it was.
void follow_removal(std::string &text, const std::vector<int> &removed, int entries)
{
    size_t at = 0;
    bool in_value = false;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t line_end = eol == std::string::npos ? text.size() : eol;
        if (!in_value && text.compare(at, 9, "selected:") == 0) {
            size_t p = at + 9;
            while (p < line_end && blank(text[p]))
                p++;
            size_t q = p;
            if (q < line_end && text[q] == '-')
                q++;
            while (q < line_end && text[q] >= '0' && text[q] <= '9')
                q++;
            if (q == p)
                return;
            int selected = std::atoi(text.substr(p, q - p).c_str()), before = 0;
            if (selected < 0 || selected >= entries)
                return;  // none, or none of the list's
            for (int index : removed) {
                if (index == selected) {
                    before = -1;
                    break;
                }
                if (index < selected)
                    before++;
            }
            if (before == 0)
                return;
            text.replace(p, q - p, std::to_string(before < 0 ? -1 : selected - before));
            return;
        }
        in_value = eol != std::string::npos && escaped(text, eol);
        at = line_end + 1;
    }
}

// A file whose every line ends in CR LF is edited as if it ended in LF
// and written back with CR LF.
bool crlf_lines(const std::string &text)
{
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r')
                return false;
            lines++;
        }
    return lines > 0;
}

std::string without_cr(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string with_cr(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

namespace
{

Edit add_lf(const std::string &file_text, const Entry &entry)
{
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
        if (!text.empty() && escaped(text, text.size()))
            text += "\n";
        text += text.empty() ? "" : "\n";
        text += header_line() + format_entry(entry) + "\n";
        edit.changed = true;
        edit.said = "added to a new programs list";
        return edit;
    }
    std::vector<Span> spans = spans_of(text, block);
    for (const Span &s : spans) {
        if (!s.valid || program_of(s.entry) != program)
            continue;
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
            if (!s.continued)
                lines.erase(lines.size() - 2, 1);  // the list ends here
            text.replace(s.line_begin, s.line_end - s.line_begin, lines);
        } else {
            std::string line = one_line(wanted);
            if (!s.separated)
                line.erase(line.size() - 3);  // the list ends here: no " \n"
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

Edit remove_lf(const std::string &file_text, const std::string &program)
{
    Edit edit{file_text, false, "not in the programs list"};
    const std::string &text = file_text;
    Block block = find_block(text);
    if (!block.found)
        return edit;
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
            while (e < text.size() && blank(text[e]))
                e++;
            // Nothing after it on its line: the blanks before it go too.
            if (e >= text.size() || text[e] == '\n' || text[e] == '\\')
                while (b > block.value && blank(text[b - 1]))
                    b--;
        }
        if (!cuts.empty() && b < cuts.back().second)
            b = cuts.back().second;
        cuts.push_back({b, std::max(b, e)});
    }
    if (removed.empty())
        return edit;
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
                if (cut.second <= end)
                    gone += cut.second - cut.first;
            size_t q = end - gone;  // just after its \n, in OUT
            size_t from = q - 2;
            if (from > 0 && out[from - 1] == ' ')
                from--;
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
template <typename EditLf> Edit with_line_ends_kept(const std::string &file_text, EditLf edit_lf)
{
    if (!crlf_lines(file_text))
        return edit_lf(file_text);
    Edit edit = edit_lf(without_cr(file_text));
    edit.text = with_cr(edit.text);
    return edit;
}

}  // namespace

Edit add_entry(const std::string &file_text, const Entry &entry)
{
    return with_line_ends_kept(file_text,
                               [&](const std::string &text) { return add_lf(text, entry); });
}

Edit remove_program(const std::string &file_text, const std::string &program)
{
    return with_line_ends_kept(file_text,
                               [&](const std::string &text) { return remove_lf(text, program); });
}

namespace
{

// The resources of an app-defaults file ("*name: value" lines, continued
// with a backslash; "!" starts a comment): the raw value of NAME, or
// FALLBACK when the file does not set it.
std::string resource(const std::string &app_defaults, const std::string &name,
                     const std::string &fallback)
{
    std::istringstream in(app_defaults);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size() + 2, "*" + name + ":") != 0)
            continue;
        std::string value = line.substr(name.size() + 2);
        while (!value.empty() && value.back() == '\\' && std::getline(in, line)) {
            value.pop_back();
            value += "\\\n" + line;
        }
        size_t b = 0;
        while (b < value.size() && blank(value[b]))
            b++;
        return value.substr(b);
    }
    return fallback;
}

// "name:" and its value, in the settings tool's columns: the value at
// column 16 after tabs, or at 20 after blanks, or right after the colon.
std::string preference(const std::string &name, const std::string &value)
{
    std::string line = name + ":";
    if (line.size() < 16)
        pad_to(line, 16);
    else
        while (line.size() < 20)
            line += ' ';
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

}  // namespace

std::string new_file(const std::string &app_defaults, const std::string &header, const Entry &entry)
{
    std::string text = "# XScreenSaver Preferences File\n# " + header + "\n\n";
    for (const Preference &p : PREFERENCES)
        text += p.name ? preference(p.name, resource(app_defaults, p.resource, p.fallback)) : "\n";
    // The system's list as the settings tool lays it out, then the entry.
    text += header_line();
    std::string programs = joined(resource(app_defaults, "programs", ""));
    size_t start = 0;
    for (size_t at; (at = programs.find("\\n", start)) != std::string::npos; start = at + 2) {
        Entry e;
        if (parse_entry(programs.substr(start, at - start), e) &&
            program_of(e) != program_of(entry))
            text += format_entry(e);
    }
    text += format_entry(entry) + "\n\n";
    for (const Preference &p : LAST_PREFERENCES)
        text += preference(p.name, resource(app_defaults, p.resource, p.fallback));
    return text + "\n";
}

}  // namespace xscreensaver_list
