// The quoting of one argument for a child's command line (see the header).
#include "src/frontends/scr/child_command.h"

// How many backslashes to write for the run of them at p, and where the
// run ends: doubled before a quote of the argument (plus one of the quote's
// own) and before the closing quote, as they are elsewhere.
static int backslashes_to_write(const wchar_t *p, const wchar_t **after)
{
    int count = 0;
    while (p[count] == L'\\')
        ++count;
    *after = p + count;
    if (p[count] == L'"')
        return 2 * count + 1;
    if (p[count] == L'\0')
        return 2 * count;
    return count;
}

bool append_argument(wchar_t *line, int size, const wchar_t *argument)
{
    int at = (int)wcslen(line);
    int needed = (at > 0 ? 1 : 0) + 2;  // the blank and the two quotes
    for (const wchar_t *p = argument; *p;) {
        const wchar_t *after;
        needed += backslashes_to_write(p, &after);
        p = after;
        if (*p) {
            ++needed;
            ++p;
        }
    }
    if (at + needed + 1 > size)
        return false;
    if (at > 0)
        line[at++] = L' ';
    line[at++] = L'"';
    for (const wchar_t *p = argument;;) {
        const wchar_t *after;
        for (int i = backslashes_to_write(p, &after); i > 0; --i)
            line[at++] = L'\\';
        p = after;
        if (*p == L'\0')
            break;
        line[at++] = *p++;
    }
    line[at++] = L'"';
    line[at] = L'\0';
    return true;
}
