// The frames' file names: output patterns and the name of each frame.
#include "tools/render/render.h"

#include <cmath>
#include <cstdio>

namespace render {

bool check_pattern(const std::string &pattern, bool &numbered, std::string &error) {
    numbered = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < pattern.size() && (pattern[j] == '0' || pattern[j] == '-')) ++j;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i') || j - i > 4 || numbered) {
            error = "--out " + pattern +
                    ": a pattern takes one integer conversion such as %05d (write %% for a %)";
            return false;
        }
        numbered = true;
        i = j;
    }
    if (pattern.empty()) {
        error = "--out: empty file name";
        return false;
    }
    return true;
}

bool output_name(const std::string &pattern, double clock, std::string &name, std::string &error) {
    bool numbered = false;
    if (!check_pattern(pattern, numbered, error)) return false;
    if (numbered && clock != std::floor(clock)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", clock);
        error = "--out " + pattern + " numbers files by clock value, and " + text + " is not a whole number";
        return false;
    }
    // The number is a 64-bit integer, so large clock values keep their own
    // names instead of wrapping.
    if (numbered && !(std::fabs(clock) < 9.2e18)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", clock);
        error = "--out " + pattern + ": " + text + " is too large to number a file";
        return false;
    }
    std::string format = pattern;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = format.find_first_of("di", i);
        format.insert(j, "ll");
        break;
    }
    std::vector<char> buffer(pattern.size() + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), (long long)clock);
#pragma GCC diagnostic pop
    name = buffer.data();
    return true;
}

}  // namespace render
