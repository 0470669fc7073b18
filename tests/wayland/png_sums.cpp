// Sums of PNG pictures, for comparing compositor grabs with reference frames
// (needs no display):
//   png_sums [--region X,Y,W,H | --outside X,Y,W,H] A.png...
// prints "SUM WIDTHxHEIGHT LIT A.png" for each file: SUM an FNV-1a hash of
// the RGB bytes of the pixels counted (alpha is ignored, as a compositor
// shows an opaque output), LIT how many of them are not black.  --region
// counts only the pixels of that rectangle, --outside only those beyond it,
// row by row; WIDTHxHEIGHT is always the whole picture's size.
// Status 2 if a file cannot be read or a rectangle is malformed.
#include "tools/common/png_file.h"

#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

struct Rectangle {
    long x = 0, y = 0, width = 0, height = 0;
};

static bool parse_rectangle(const char *text, Rectangle &r)
{
    char end = 0;
    return sscanf(text, "%ld,%ld,%ld,%ld%c", &r.x, &r.y, &r.width, &r.height, &end) == 4 && r.x >= 0 &&
           r.y >= 0 && r.width > 0 && r.height > 0;
}

static bool read_picture(const char *path, int &width, int &height, std::vector<uint8_t> &rgba)
{
    std::string error;
    if (read_png_file(path, width, height, rgba, error))
        return true;
    fprintf(stderr, "png_sums: %s\n", error.c_str());
    return false;
}

int main(int argc, char **argv)
{
    enum { ALL, INSIDE, OUTSIDE } mode = ALL;
    Rectangle rectangle;
    int first = 1;
    if (argc >= 3 && (std::string_view(argv[1]) == "--region" || std::string_view(argv[1]) == "--outside")) {
        mode = std::string_view(argv[1]) == "--region" ? INSIDE : OUTSIDE;
        if (!parse_rectangle(argv[2], rectangle)) {
            fprintf(stderr, "png_sums: a rectangle is X,Y,WIDTH,HEIGHT, not %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: png_sums [--region X,Y,W,H | --outside X,Y,W,H] A.png...\n");
        return 2;
    }
    for (int i = first; i < argc; i++) {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        if (!read_picture(argv[i], width, height, rgba))
            return 2;
        unsigned int hash = 2166136261u;
        unsigned long lit = 0;
        for (long y = 0; y < height; y++) {
            for (long x = 0; x < width; x++) {
                bool inside = x >= rectangle.x && x < rectangle.x + rectangle.width && y >= rectangle.y &&
                              y < rectangle.y + rectangle.height;
                if ((mode == INSIDE && !inside) || (mode == OUTSIDE && inside))
                    continue;
                const uint8_t *p = &rgba[((size_t)y * width + x) * 4];
                lit += (p[0] | p[1] | p[2]) != 0;
                for (int c = 0; c < 3; c++)
                    hash = (hash ^ p[c]) * 16777619u;
            }
        }
        printf("%08x %dx%d %lu %s\n", hash, width, height, lit, argv[i]);
    }
    return 0;
}
