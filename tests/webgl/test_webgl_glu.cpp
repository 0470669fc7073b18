// The layer's sphere and mipmaps against the Linux build's libGLU, bit for
// bit: the same calls go to both, and what GLU hands to OpenGL is recorded
// through GL entry points of the test's own (glu_recorder.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/display/webgl/layer.h"
#include "tests/webgl/glu_recorder.h"
#include "tests/file_support.h"

// The program's image rewrites (the core's, declared here because its
// header brings the system's GL headers).
void rewrite_sphere_image(unsigned char *pixels);
void rewrite_mesh_image(unsigned char *pixels);

namespace
{

using namespace webgl;

const unsigned QUAD_STRIP = 0x0008;

uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The first corner where the two streams differ, or "" if none.
std::string first_difference(const std::vector<float> &glu, const float *layer, size_t floats)
{
    if (glu.size() != floats)
        return "GLU gives " + std::to_string(glu.size() / 8) + " corners, the layer " +
               std::to_string(floats / 8);
    static const char *part[8] = {"x", "y", "z", "nx", "ny", "nz", "s", "t"};
    for (size_t i = 0; i < floats; i++) {
        if (bits(glu[i]) != bits(layer[i])) {
            char line[160];
            std::snprintf(line, sizeof line, "corner %zu %s: GLU %a, layer %a", i / 8, part[i % 8],
                          glu[i], layer[i]);
            return line;
        }
    }
    return "";
}

struct sphere_case {
    double radius;
    int slices, stacks;
    bool inside, textured;
};

// The program's four shells first, then other radii and divisions and the
// other orientation.  (Without texture coordinates GLU closes the poles
// with fans, which the program never draws.)
const sphere_case sphere_cases[] = {
    {200, 20, 20, true, true}, {240, 20, 20, true, true},  {280, 20, 20, true, true},
    {320, 20, 20, true, true}, {1, 20, 20, true, true},    {0.3, 7, 3, true, true},
    {1e6, 32, 31, true, true}, {200, 20, 20, false, true}, {200, 2, 1, true, true},
};

TEST(webgl_glu, SphereStreamIsGluBitForBit)
{
    for (const sphere_case &c : sphere_cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", " + std::to_string(c.slices) + "x" +
                     std::to_string(c.stacks) + (c.inside ? " inside" : " outside"));
        std::vector<unsigned> modes;
        std::vector<float> glu =
            glu_sphere_triangles(c.radius, c.slices, c.stacks, c.inside, c.textured, modes);
        int count = sphere_triangles(c.radius, c.slices, c.stacks, c.inside, c.textured);
        EXPECT_EQ(count, 2 * c.slices * c.stacks);
        EXPECT_EQ(first_difference(glu, &sphere_vertices[0][0], (size_t)count * 3 * 8), "");
        // GLU draws one quad strip per stack, which is what the layer splits.
        EXPECT_EQ(modes, std::vector<unsigned>(c.stacks, QUAD_STRIP));
    }
}

std::string first_level_difference(const std::vector<glu_level> &glu, int width, int height,
                                   const unsigned char *rgba)
{
    static unsigned char levels[MAX_LEVEL_BYTES];
    int count = mipmap_levels(width, height, rgba, levels);
    if ((size_t)count != glu.size())
        return "GLU gives " + std::to_string(glu.size()) + " levels, the layer " +
               std::to_string(count);
    const unsigned char *level = levels;
    for (int i = 0; i < count; i++) {
        if (glu[i].level != i || glu[i].width != width || glu[i].height != height)
            return "level " + std::to_string(i) + " is " + std::to_string(glu[i].width) + "x" +
                   std::to_string(glu[i].height) + " in GLU";
        for (int b = 0; b < width * height * 4; b++) {
            if (glu[i].rgba[b] != level[b])
                return "level " + std::to_string(i) + " byte " + std::to_string(b) + ": GLU " +
                       std::to_string(glu[i].rgba[b]) + ", layer " + std::to_string(level[b]);
        }
        level += width * height * 4;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return "";
}

TEST(webgl_glu, DefaultTexturesMipmapsAreGluByteForByte)
{
    bytes sphere = read_file(DEFAULT_DATA_DIR "/sp_txt1.raw");
    bytes mesh = read_file(DEFAULT_DATA_DIR "/kar.raw");
    ASSERT_EQ(sphere.size(), 262144u);
    ASSERT_EQ(mesh.size(), 262144u);
    rewrite_sphere_image(sphere.data());
    rewrite_mesh_image(mesh.data());
    EXPECT_EQ(first_level_difference(glu_mipmaps(256, 256, sphere.data()), 256, 256, sphere.data()),
              "");
    EXPECT_EQ(first_level_difference(glu_mipmaps(256, 256, mesh.data()), 256, 256, mesh.data()),
              "");
}

// Random bytes reach every rounding case of the box filter; the narrow
// images take the halvings where one side is already 1.
TEST(webgl_glu, OddImagesMipmapsAreGluByteForByte)
{
    const int sizes[][2] = {{256, 256}, {16, 4}, {4, 16}, {1, 8}, {8, 1}, {1, 1}, {2, 2}};
    std::mt19937 random(15);
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        bytes image((size_t)size[0] * size[1] * 4);
        for (unsigned char &b : image)
            b = (unsigned char)random();
        EXPECT_EQ(first_level_difference(glu_mipmaps(size[0], size[1], image.data()), size[0],
                                         size[1], image.data()),
                  "");
    }
}

}  // namespace
