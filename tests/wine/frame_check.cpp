// frame_check: judges screenshots of the X screen taken with `xwd -root`.
//
//   frame_check lit SHOT.xwd [OUT.png]   exit 0 if at least 2 % of the
//                                        pixels are not black; optionally
//                                        writes the shot as a PNG to look at
//   frame_check differ A.xwd B.xwd       exit 0 if both are lit and at least
//                                        0.5 % of their pixels differ
//   frame_check near SHOT.xwd RRGGBB     exit 0 if at least 1 % of the pixels
//                                        are within 60 levels of the colour
//   frame_check match SHOT.xwd X Y DIR MAX
//                                        the part of the shot at X,Y of the
//                                        size of the frames DIR/NNNNN.png
//                                        (shellwave-render's, NNNNN the clock
//                                        value) against each of them: prints
//                                        the nearest one's clock value and its
//                                        mean difference in levels (over every
//                                        channel of every pixel); exit 0 if
//                                        that part is lit and the difference
//                                        is at most MAX
//
// Prints what it measured on stdout; exit 1 when the condition fails, 2 on
// an unreadable file.  Built for the host that runs Xvfb, not for Windows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/png_file.h"

namespace
{

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB per pixel, top row first
};

std::uint32_t be32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Moves a channel given by its mask down to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    std::uint32_t v = (pixel & mask) >> shift, top = mask >> shift;
    return top == 255 ? v : v * 255 / top;
}

// Reads a ZPixmap XWD file with 24 or 32 bits per pixel (what Xvfb at
// depth 24 gives).
bool read_xwd(const char *path, Shot &shot)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), {});
    if (f.size() < 100) {
        std::fprintf(stderr, "%s: not an xwd file\n", path);
        return false;
    }
    const unsigned char *h = f.data();
    std::uint32_t header_size = be32(h), version = be32(h + 4), format = be32(h + 8);
    std::uint32_t width = be32(h + 16), height = be32(h + 20), byte_order = be32(h + 28);
    std::uint32_t bpp = be32(h + 44), line = be32(h + 48);
    std::uint32_t rmask = be32(h + 56), gmask = be32(h + 60), bmask = be32(h + 64);
    std::uint32_t ncolors = be32(h + 76);
    std::size_t start = std::size_t(header_size) + std::size_t(ncolors) * 12;
    if (version != 7 || format != 2 || (bpp != 32 && bpp != 24) ||
        start + std::size_t(line) * height > f.size()) {
        std::fprintf(stderr, "%s: unsupported xwd layout\n", path);
        return false;
    }
    shot.width = int(width);
    shot.height = int(height);
    shot.rgb.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char *p = f.data() + start + std::size_t(y) * line + x * (bpp / 8);
            std::uint32_t v = 0;
            for (std::uint32_t b = 0; b < bpp / 8; ++b)
                v |= std::uint32_t(p[b]) << (byte_order == 0 ? 8 * b : 8 * (bpp / 8 - 1 - b));
            shot.rgb[std::size_t(y) * width + x] =
                (channel(v, rmask) << 16) | (channel(v, gmask) << 8) | channel(v, bmask);
        }
    return true;
}

bool write_png(const char *path, const Shot &shot)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(shot.rgb.size() * 3);
    for (std::uint32_t v : shot.rgb) {
        bytes.push_back((unsigned char)(v >> 16));
        bytes.push_back((unsigned char)(v >> 8));
        bytes.push_back((unsigned char)v);
    }
    std::string error;
    return write_png_file(path, shot.width, shot.height, 3, bytes.data(), error);
}

double lit_share(const Shot &s)
{
    std::size_t lit = 0;
    for (std::uint32_t v : s.rgb)
        lit += v != 0;
    return s.rgb.empty() ? 0.0 : double(lit) / double(s.rgb.size());
}

// The mean difference in levels between the part of s at (x, y) and the
// RGBA frame of width w; the share of that part's lit pixels in lit.
double mean_difference(const Shot &s, int x, int y, int w, int h,
                       const std::vector<std::uint8_t> &rgba, double &lit)
{
    unsigned long long total = 0, lit_pixels = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            std::uint32_t v = s.rgb[std::size_t(y + row) * s.width + x + col];
            const std::uint8_t *f = &rgba[(std::size_t(row) * w + col) * 4];
            lit_pixels += v != 0;
            for (int c = 0; c < 3; ++c) {
                int a = int((v >> (16 - 8 * c)) & 255u), b = f[c];
                total += unsigned(a > b ? a - b : b - a);
            }
        }
    lit = double(lit_pixels) / (double(w) * h);
    return double(total) / (3.0 * w * h);
}

// frame_check match: the nearest of the frames in dir to the part of the
// shot at (x, y).
int match(const char *path, int x, int y, const char *dir, double max_levels)
{
    Shot s;
    if (!read_xwd(path, s))
        return 2;
    std::vector<std::filesystem::path> frames;
    std::error_code error_code;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error_code))
        if (entry.path().extension() == ".png")
            frames.push_back(entry.path());
    double best = 1e9, lit = 0.0;
    long best_clock = -1;
    int width = 0, height = 0;
    for (const auto &frame : frames) {
        std::vector<std::uint8_t> rgba;
        std::string error;
        int w = 0, h = 0;
        if (!read_png_file(frame.string(), w, h, rgba, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        if (x < 0 || y < 0 || x + w > s.width || y + h > s.height) {
            std::printf("a %dx%d frame at %d,%d does not fit the %dx%d shot\n", w, h, x, y, s.width,
                        s.height);
            return 1;
        }
        double part_lit = 0.0;
        double d = mean_difference(s, x, y, w, h, rgba, part_lit);
        if (d < best) {
            best = d;
            lit = part_lit;
            best_clock = std::strtol(frame.stem().string().c_str(), nullptr, 10);
            width = w;
            height = h;
        }
    }
    if (best_clock < 0) {
        std::printf("no frames in %s\n", dir);
        return 1;
    }
    std::printf("%dx%d at %d,%d: %.2f %% lit, nearest frame clock %ld, %.4f levels apart\n", width,
                height, x, y, 100.0 * lit, best_clock, best);
    return lit >= 0.02 && best <= max_levels ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lit" && (argc == 3 || argc == 4)) {
        Shot s;
        if (!read_xwd(argv[2], s))
            return 2;
        double share = lit_share(s);
        std::printf("%dx%d, %.2f %% lit\n", s.width, s.height, 100.0 * share);
        if (argc == 4 && !write_png(argv[3], s)) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 2;
        }
        return share >= 0.02 ? 0 : 1;
    }
    if (mode == "differ" && argc == 4) {
        Shot a, b;
        if (!read_xwd(argv[2], a) || !read_xwd(argv[3], b))
            return 2;
        if (a.width != b.width || a.height != b.height) {
            std::printf("sizes differ\n");
            return 1;
        }
        std::size_t changed = 0;
        for (std::size_t i = 0; i < a.rgb.size(); ++i)
            changed += a.rgb[i] != b.rgb[i];
        double share = double(changed) / double(a.rgb.size());
        double lit_a = lit_share(a), lit_b = lit_share(b);
        std::printf("%.2f %% / %.2f %% lit, %.2f %% of pixels changed\n", 100.0 * lit_a,
                    100.0 * lit_b, 100.0 * share);
        return lit_a >= 0.02 && lit_b >= 0.02 && share >= 0.005 ? 0 : 1;
    }
    if (mode == "near" && argc == 4) {
        Shot s;
        if (!read_xwd(argv[2], s))
            return 2;
        std::uint32_t colour = std::uint32_t(std::strtoul(argv[3], nullptr, 16));
        std::size_t near = 0;
        for (std::uint32_t pixel : s.rgb) {
            bool close = true;
            for (int shift = 0; shift < 24; shift += 8) {
                int a = int((pixel >> shift) & 255u), b = int((colour >> shift) & 255u);
                close = close && (a > b ? a - b : b - a) <= 60;
            }
            near += close;
        }
        double share = double(near) / double(s.rgb.size());
        std::printf("%.2f %% of pixels near %06x\n", 100.0 * share, unsigned(colour));
        return share >= 0.01 ? 0 : 1;
    }
    if (mode == "match" && argc == 7)
        return match(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], std::atof(argv[6]));
    std::fprintf(stderr, "usage: frame_check lit SHOT.xwd [OUT.png] | differ A.xwd B.xwd | near "
                         "SHOT.xwd RRGGBB | match SHOT.xwd X Y DIR MAX\n");
    return 2;
}
