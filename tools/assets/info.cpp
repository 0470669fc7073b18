// shellwave-assets: what a data file holds, read as the program reads it.
//
// The file is taken apart here byte by byte (a short file reads as zeros
// from where it ends, bytes past the end of the data are never read), and
// then handed to the program's own loader, whose verdict gives the exit
// status: 1 where the program would refuse the file.
#include "tools/assets/assets.h"
#include "tools/common/count_words.h"

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace assets {

namespace {

// The file's bytes, zero from where it ends, as the program's reads leave them.
struct Bytes {
    std::vector<uint8_t> data;  // as much of the file as the program can read
    uint64_t size = 0;          // the whole file
    uint8_t at(size_t i) const { return i < data.size() ? data[i] : 0; }
    uint16_t u16(size_t i) const { return (uint16_t)(at(i) | (at(i + 1) << 8)); }
    float f32(size_t i) const {
        uint32_t bits = (uint32_t)at(i) | ((uint32_t)at(i + 1) << 8) | ((uint32_t)at(i + 2) << 16) |
                        ((uint32_t)at(i + 3) << 24);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

// Where a short mesh file ends, named by the field it ends in.
std::string mesh_end_place(size_t size, size_t v, size_t t) {
    if (size < 2) return "inside the vertex count: it reads as " + std::to_string(v) + ", and no triangle";
    if (size < 2 + 12 * v) return "inside the positions: the rest read as 0, and there is no triangle";
    if (size < 2 + 20 * v)
        return "inside the texture coordinates: the rest read as (0, 0), and there is no triangle";
    if (size < 4 + 20 * v)
        return "before the triangle count: it reads as " + std::to_string(t) + ", no triangle";
    return "inside the triangles: the missing values read as vertex index 0";
}

void report_bounds(const Bytes &b, size_t v) {
    double lo[5], hi[5];
    int non_finite = 0;
    for (int k = 0; k < 5; ++k) lo[k] = INFINITY, hi[k] = -INFINITY;
    for (size_t i = 0; i < v; ++i)
        for (int k = 0; k < 5; ++k) {
            float f = k < 3 ? b.f32(2 + 12 * i + 4 * k) : b.f32(2 + 12 * v + 8 * i + 4 * (k - 3));
            if (!std::isfinite(f)) {
                ++non_finite;
                continue;
            }
            lo[k] = std::fmin(lo[k], f);
            hi[k] = std::fmax(hi[k], f);
        }
    if (v == 0 || lo[0] > hi[0]) return;
    const char *axes[5] = {"x", "y", "z", "s", "t"};
    std::printf("  positions (file units; scene units are %.1f times these):", LOAD_SCALE);
    for (int k = 0; k < 3; ++k) std::printf(" %s %g..%g", axes[k], lo[k], hi[k]);
    std::printf("\n  texture coordinates:");
    for (int k = 3; k < 5; ++k) std::printf(" %s %g..%g", axes[k], lo[k], hi[k]);
    std::printf("\n");
    if (non_finite)
        std::printf("  warning: %s %s infinite or NaN\n", count_of(non_finite, "value", "values").c_str(),
                    agreeing(non_finite, "is", "are"));
}

// Prints what the file holds; returns false where the store has no room.
bool report_mesh_layout(const std::string &path, const Bytes &b) {
    size_t size = (size_t)b.size, v = b.u16(0), t = b.u16(2 + 20 * v);
    size_t complete = 4 + 20 * v + 8 * t;
    std::printf("%s: mesh file of %s; %s, %s\n", path.c_str(), count_of(size, "byte", "bytes").c_str(),
                count_of(v, "vertex", "vertices").c_str(), count_of(t, "triangle", "triangles").c_str());
    if (size < complete)
        std::printf("  short: %s of the %zu the counts call for; it ends %s\n",
                    count_of(size, "byte", "bytes").c_str(), complete, mesh_end_place(size, v, t).c_str());
    else if (size > complete)
        std::printf("  %s after the last triangle %s never read\n",
                    count_of(size - complete, "byte", "bytes").c_str(),
                    agreeing(size - complete, "is", "are"));
    bool fits = true;
    if (v > (size_t)MESH_LIMIT || t > (size_t)MESH_LIMIT) {
        std::printf("  refused: the program holds at most %d vertices and %d triangles\n", MESH_LIMIT,
                    MESH_LIMIT);
        fits = false;
    }
    report_bounds(b, v);
    size_t beyond_count = 0, beyond_store = 0, degenerate = 0;
    for (size_t j = 0; j < t; ++j) {
        uint16_t c[3] = {b.u16(4 + 20 * v + 8 * j), b.u16(6 + 20 * v + 8 * j), b.u16(8 + 20 * v + 8 * j)};
        for (uint16_t k : c) {
            beyond_store += k >= MESH_LIMIT;
            beyond_count += k >= v && k < MESH_LIMIT;
        }
        degenerate += c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
    }
    if (beyond_count)
        std::printf(
            "  warning: %s %s vertices at or beyond the vertex count %zu: %s drawn "
            "at the origin with texture coordinate (0, 0)\n",
            count_of(beyond_count, "corner", "corners").c_str(), agreeing(beyond_count, "names", "name"), v,
            agreeing(beyond_count, "it is", "they are"));
    if (beyond_store) {
        std::printf("  refused: %s %s an index at or beyond %d, past the store\n",
                    count_of(beyond_store, "corner", "corners").c_str(),
                    agreeing(beyond_store, "has", "have"), MESH_LIMIT);
        fits = false;
    }
    if (degenerate)
        std::printf("  note: %s %s a corner and %s nothing\n",
                    count_of(degenerate, "triangle", "triangles").c_str(),
                    agreeing(degenerate, "repeats", "repeat"), agreeing(degenerate, "covers", "cover"));
    return fits;
}

int report_mesh(const std::string &path, const Bytes &b) {
    bool fits = report_mesh_layout(path, b);
    // The program's store starts empty; clear it so nothing of an earlier
    // load shows through.
    vertex_count = triangle_count = 0;
    std::memset(mesh_positions, 0, sizeof mesh_positions);
    std::memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    std::memset(mesh_triangles, 0, sizeof mesh_triangles);
    if (!try_load_mesh_file(path.c_str())) {
        std::printf("  the program refuses this file: %s\n", load_failure);
        return 1;
    }
    std::printf(fits ? "  the program accepts this file\n"
                     : "  the program's loader accepts this file, although it does not fit the store\n");
    return fits ? 0 : 1;
}

int report_image(const std::string &path, const Bytes &b) {
    size_t size = (size_t)b.size;
    std::printf("%s: image file of %s\n", path.c_str(), count_of(size, "byte", "bytes").c_str());
    if (size < (size_t)IMAGE_BYTES)
        std::printf("  short: %zu of %d bytes; pixels from %zu on are opaque black\n", size, IMAGE_BYTES,
                    size / 4);
    else if (size > (size_t)IMAGE_BYTES)
        std::printf("  %s after the image %s never read\n",
                    count_of(size - IMAGE_BYTES, "byte", "bytes").c_str(),
                    agreeing(size - IMAGE_BYTES, "is", "are"));
    double mean[4] = {0, 0, 0, 0};
    for (int i = 0; i < IMAGE_BYTES; ++i) mean[i % 4] += b.at(i);
    for (double &m : mean) m /= IMAGE_SIZE * IMAGE_SIZE;
    std::printf("  byte means p0 %.1f  p1 %.1f  p2 %.1f  p3 %.1f\n", mean[0], mean[1], mean[2], mean[3]);
    std::printf("  as the shell texture: mean red 0, green %.1f, blue %.1f\n", mean[2], mean[1]);
    std::printf("  as the mesh texture:  mean red %.1f, green %.1f, blue 0\n", mean[1], mean[0]);
    static unsigned char buffer[TEXTURE_BYTES];
    if (!try_load_raw_file(path.c_str(), buffer, TEXTURE_BYTES)) {
        std::printf("  the program refuses this file: %s\n", load_failure);
        return 1;
    }
    std::printf("  the program accepts this file\n");
    return 0;
}

}  // namespace

int report_file(const std::string &path, const std::string &kind) {
    std::string as = kind;
    if (as.empty()) {
        std::string ext = std::filesystem::path(path).extension().string();
        if (ext == ".raw")
            as = "image";
        else if (ext == ".3d")
            as = "mesh";
        else {
            std::fprintf(stderr,
                         "shellwave-assets: %s: cannot tell an image (.raw) from a mesh (.3d); "
                         "name it with --as\n",
                         path.c_str());
            return 1;
        }
    }
    Bytes b;
    std::string error;
    // The program reads at most this much of either kind: a huge file or a
    // device costs no more than a small one, and a FIFO or a folder is
    // refused without waiting.
    const size_t most = as == "image" ? (size_t)IMAGE_BYTES : 4 + 20 * (size_t)65535 + 8 * (size_t)65535;
    if (!read_prefix(path, most, b.data, b.size, error)) {
        std::fprintf(stderr, "shellwave-assets: %s\n", error.c_str());
        return 1;
    }
    return as == "image" ? report_image(path, b) : report_mesh(path, b);
}

}  // namespace assets
