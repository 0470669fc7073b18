// Counts in the tools' messages with words that agree with them: "1 texture"
// and "2 textures", "0 triangles"; "1 value is", "3 values are".
#ifndef SHELLWAVE_COUNT_WORDS_H
#define SHELLWAVE_COUNT_WORDS_H

#include <string>

// The number and the noun for it: one for exactly 1, many otherwise.
inline std::string count_of(unsigned long long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The word that agrees with a count (a verb, a noun without the number).
inline const char *agreeing(unsigned long long n, const char *one, const char *many) {
    return n == 1 ? one : many;
}

#endif
