// Sums of PNG pictures, for comparing compositor grabs with reference frames
// (needs no display):
//   png_sums [--region X,Y,W,H | --outside X,Y,W,H] A.png...
// prints "SUM WIDTHxHEIGHT LIT A.png" for each file: SUM an FNV-1a hash of
// the RGB bytes of the pixels counted (alpha is ignored, as a compositor
// shows an opaque output), LIT how many of them are not black.  --region
// counts only the pixels of that rectangle, --outside only those beyond it,
// row by row; WIDTHxHEIGHT is always the whole picture's size.
//   png_sums --unpremultiplied SHOT.png REF.png...
// prints the first REF that SHOT shows, for a SHOT that a compositor wrote
// from premultiplied pixels whose fourth byte is not opacity (weston's
// screenshooter saves an XRGB client's unused byte as alpha, and its PNG
// writer divides each channel by it, modulo 256): REF's RGB, divided so by
// SHOT's alpha, must equal SHOT's RGB in every pixel; status 1 if none
// does.  Status 2 if a file cannot be read or a rectangle is malformed.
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

// How a PNG writer stores a premultiplied channel value c of alpha a.
static uint8_t unpremultiplied(unsigned c, unsigned a)
{
    return a == 0 ? 0 : (uint8_t)((c * 255 + a / 2) / a);
}

static int shown_reference(int argc, char **argv)
{
    int width = 0, height = 0;
    std::vector<uint8_t> shot;
    if (!read_picture(argv[2], width, height, shot))
        return 2;
    for (int i = 3; i < argc; i++) {
        int ref_width = 0, ref_height = 0;
        std::vector<uint8_t> ref;
        if (!read_picture(argv[i], ref_width, ref_height, ref))
            return 2;
        if (ref_width != width || ref_height != height)
            continue;
        bool same = true;
        for (size_t p = 0; same && p < shot.size(); p += 4)
            for (int c = 0; c < 3; c++)
                same = same && unpremultiplied(ref[p + c], shot[p + 3]) == shot[p + c];
        if (same) {
            printf("%s\n", argv[i]);
            return 0;
        }
    }
    return 1;
}

int main(int argc, char **argv)
{
    if (argc >= 4 && std::string_view(argv[1]) == "--unpremultiplied")
        return shown_reference(argc, argv);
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
        fprintf(stderr, "usage: png_sums [--region X,Y,W,H | --outside X,Y,W,H] A.png... | "
                        "png_sums --unpremultiplied SHOT.png REF.png...\n");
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
