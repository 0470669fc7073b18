// Which reference frame a grab shows, within a tolerance: the grab is
// compared with shellwave-render's frames DIR/NNNNN.png for the clock values
// FIRST..LAST, pixels inside the rectangles given by --skip X,Y,W,H left out
// (a panel, an icon over the picture):
//   frame_match GRAB.png DIR FIRST LAST [--skip X,Y,W,H]...
// prints "CLOCK MEAN FAR" for the nearest frame: MEAN the mean difference
// per channel (R, G, B) in levels, FAR the share of pixels (in per cent) of
// which a channel is off by more than 32.  Status 0 when that frame is
// within the page's tolerance against shellwave-render (MEAN at most 1, FAR
// at most 0.5 %), 1 when no frame is, 2 when a picture cannot be read.
#include "tools/common/png_file.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

struct Rect {
    int x, y, width, height;
};

static bool skipped(const std::vector<Rect> &skips, int x, int y)
{
    for (const Rect &r : skips) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
            return true;
    }
    return false;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: frame_match GRAB.png DIR FIRST LAST [--skip X,Y,W,H]...\n");
        return 2;
    }
    std::vector<Rect> skips;
    for (int i = 5; i + 1 < argc; i += 2) {
        Rect r;
        if (std::string(argv[i]) != "--skip" ||
            sscanf(argv[i + 1], "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height) != 4) {
            fprintf(stderr, "frame_match: a skipped rectangle is --skip X,Y,W,H\n");
            return 2;
        }
        skips.push_back(r);
    }
    int width, height;
    std::vector<uint8_t> grab;
    std::string error;
    if (!read_png_file(argv[1], width, height, grab, error)) {
        fprintf(stderr, "frame_match: %s\n", error.c_str());
        return 2;
    }
    std::vector<char> counted(width * height);
    long pixels = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            counted[y * width + x] = !skipped(skips, x, y);
            pixels += counted[y * width + x];
        }
    }
    int first = atoi(argv[3]), last = atoi(argv[4]);
    int best = -1;
    double best_mean = 1e9, best_far = 100;
    for (int clock = first; clock <= last; clock++) {
        char name[4096];
        snprintf(name, sizeof name, "%s/%05d.png", argv[2], clock);
        int w, h;
        std::vector<uint8_t> frame;
        if (!read_png_file(name, w, h, frame, error)) {
            fprintf(stderr, "frame_match: %s\n", error.c_str());
            return 2;
        }
        if (w != width || h != height)
            continue;
        long long sum = 0;
        long far = 0;
        for (int i = 0; i < width * height; i++) {
            if (!counted[i])
                continue;
            int off = 0;
            for (int c = 0; c < 3; c++) {
                int d = abs((int)grab[i * 4 + c] - (int)frame[i * 4 + c]);
                sum += d;
                off = d > off ? d : off;
            }
            far += off > 32;
        }
        double mean = (double)sum / (3.0 * pixels);
        if (mean < best_mean) {
            best = clock;
            best_mean = mean;
            best_far = 100.0 * far / pixels;
        }
    }
    printf("%d %.3f %.3f\n", best, best_mean, best_far);
    return best >= 0 && best_mean <= 1.0 && best_far <= 0.5 ? 0 : 1;
}
