// Values of the options: sizes, clock ranges and lists, output patterns.
#include "tools/render/render.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace render {

namespace {

// A whole number of at most 9 digits, the whole text.
bool parse_count(const std::string &text, long &value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// A whole number of any length, the whole text; a value beyond `cap` is
// given as cap + 1, so that every such number is told apart from those in
// range without overflowing.
bool parse_whole(const std::string &text, long cap, long &value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > cap) {
            value = cap + 1;
            break;
        }
    }
    return true;
}

bool parse_number(const std::string &text, double &value) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return *end == 0 && errno == 0 && std::isfinite(value);
}

}  // namespace

bool parse_size(const std::string &text, int &width, int &height, std::string &error) {
    size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !parse_count(text.substr(0, x), w) || !parse_count(text.substr(x + 1), h)) {
        error = "--size " + text + ": expected WIDTHxHEIGHT, e.g. 1920x1080";
        return false;
    }
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        error = "--size " + text + ": each side must be from 1 to 16384 pixels";
        return false;
    }
    width = (int)w;
    height = (int)h;
    return true;
}

bool parse_range(const std::string &text, std::vector<double> &clocks, std::string &error) {
    size_t dots = text.find("..");
    const long last_clock = 16777216;  // the single-precision clock counts every frame up to here
    long a = 0, b = 0;
    if (dots == std::string::npos || !parse_whole(text.substr(0, dots), last_clock, a) ||
        !parse_whole(text.substr(dots + 2), last_clock, b)) {
        error = "--frames " + text + ": expected A..B with whole clock values, e.g. 0..599";
        return false;
    }
    if (b > last_clock) {
        error = "--frames " + text + ": the clock stops at 16777216";
        return false;
    }
    if (b < a) {
        error = "--frames " + text + ": the end comes before the start";
        return false;
    }
    for (long i = a; i <= b; ++i) clocks.push_back((double)i);
    return true;
}

bool parse_list(const std::string &text, std::vector<double> &clocks, std::string &error) {
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double value = 0;
        if (!parse_number(item, value)) {
            error = "--frame " + text + ": \"" + item + "\" is not a clock value";
            return false;
        }
        clocks.push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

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
