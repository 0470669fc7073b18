// The values of shellwave-render's options (main.cpp): sizes, clock ranges
// and lists.
#include "tools/render/render.h"

#include <cerrno>
#include <cmath>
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

}  // namespace render
