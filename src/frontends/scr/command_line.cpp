// The screen saver's command line (see command_line.h).
#include "src/frontends/scr/command_line.h"

#include <string.h>
#include <wchar.h>

static bool is_blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

static const wchar_t *skip_blanks(const wchar_t *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

const wchar_t *arguments_of(const wchar_t *line)
{
    if (*line == L'"') {
        const wchar_t *end = wcschr(line + 1, L'"');
        line = end ? end + 1 : line + wcslen(line);
    } else {
        while (*line && !is_blank(*line))
            ++line;
    }
    return skip_blanks(line);
}

// Reads a decimal window handle after a blank or a colon; true if the rest
// of the line is that number and nothing else.
static bool read_handle(const wchar_t *p, HWND *handle)
{
    if (*p == L':')
        ++p;
    p = skip_blanks(p);
    if (*p < L'0' || *p > L'9')
        return false;
    unsigned long long value = 0;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10 + (unsigned)(*p - L'0');
        if (value > 0xffffffffull)
            return false;
        ++p;
    }
    if (*skip_blanks(p) != L'\0')
        return false;
    *handle = (HWND)(ULONG_PTR)value;
    return true;
}

// True if p is an option (after '/' or '-') whose word begins with prefix,
// in any case: "/import", "/importfile" and "-DEFAULTS" are calls from a
// command line, whatever their mistakes.
static bool option_begins(const wchar_t *p, const wchar_t *prefix)
{
    return (*p == L'/' || *p == L'-') && _wcsnicmp(p + 1, prefix, wcslen(prefix)) == 0;
}

// If p is the word option (any case) after '/' or '-', ending the line or
// followed by a blank, the rest of the line after it; else NULL.
static const wchar_t *word_option(const wchar_t *p, const wchar_t *option)
{
    if (!option_begins(p, option))
        return NULL;
    p += 1 + wcslen(option);
    return *p == L'\0' || is_blank(*p) ? skip_blanks(p) : NULL;
}

// The file name after /import: in double quotes, where backslashes before
// a quote come in pairs as a command line writes them ("C:\models\\" is
// C:\models\, and so is "C:\models\" as cmd users type it) and a name
// holds no quote of its own, or else up to the end of the line (trailing
// blanks dropped).  False if there is none, it is not closed, something
// follows it, or it is too long.
static bool read_file_name(const wchar_t *p, wchar_t *name, int size)
{
    int length = 0;
    if (*p == L'"') {
        for (++p;;) {
            int backslashes = 0;
            while (p[backslashes] == L'\\')
                ++backslashes;
            bool before_quote = p[backslashes] == L'"';
            // An odd run before a quote would make the quote part of the
            // name, which no name holds: at the end of the line it is the
            // closing quote after backslashes written once.
            bool last_quote = before_quote && *skip_blanks(p + backslashes + 1) == L'\0';
            if (before_quote && backslashes % 2 != 0 && !last_quote)
                return false;
            int kept = before_quote && backslashes % 2 == 0 ? backslashes / 2 : backslashes;
            if (length + kept + 1 >= size)
                return false;
            for (int i = 0; i < kept; ++i)
                name[length++] = L'\\';
            p += backslashes;
            if (*p == L'\0')
                return false;  // not closed
            if (*p == L'"')
                break;
            name[length++] = *p++;
        }
        if (*skip_blanks(p + 1) != L'\0')
            return false;
    } else {
        const wchar_t *end = p + wcslen(p);
        while (end > p && is_blank(end[-1]))
            --end;
        if (end - p >= size)
            return false;
        for (; p < end; ++p)
            name[length++] = *p;
    }
    name[length] = L'\0';
    return length > 0;
}

parse_result parse_command_line(const wchar_t *line, saver_mode *mode, HWND *parent_window,
                                wchar_t *model_file, int model_file_size)
{
    const wchar_t *p = skip_blanks(line);
    *mode = MODE_CONFIGURE;
    *parent_window = NULL;
    if (*p == L'\0')
        return PARSED;
    if (option_begins(p, L"import")) {
        *mode = MODE_IMPORT;
        const wchar_t *rest = word_option(p, L"import");
        return rest && read_file_name(rest, model_file, model_file_size) ? PARSED : USAGE_ERROR;
    }
    if (option_begins(p, L"default")) {
        *mode = MODE_DEFAULT;
        const wchar_t *rest = word_option(p, L"default");
        return rest && *rest == L'\0' ? PARSED : USAGE_ERROR;
    }
    if (*p != L'/' && *p != L'-')
        return NOT_KNOWN;
    wchar_t option = p[1];
    p += 2;
    if (option == L'\0' || !(*p == L'\0' || *p == L':' || is_blank(*p)))
        return NOT_KNOWN;
    bool known;
    switch (option) {
    case L's':
    case L'S':
        *mode = MODE_FULL_SCREEN;
        known = *skip_blanks(p) == L'\0';
        break;
    case L'p':
    case L'P':
        *mode = MODE_PREVIEW;
        known = read_handle(p, parent_window);
        break;
    case L'c':
    case L'C':
        *mode = MODE_CONFIGURE;
        known = *skip_blanks(p) == L'\0' || read_handle(p, parent_window);
        break;
    default:
        known = false;
    }
    return known ? PARSED : NOT_KNOWN;
}
