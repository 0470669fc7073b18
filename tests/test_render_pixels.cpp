// Real frames from Mesa's software rasteriser, headless, at 160x120: the
// colours the scene's blending implies, the orientation of the textures,
// and frames as a pure function of the clock.
//
// Uniform textures make every filtered texel the texel itself, whatever
// the mipmap level or filter weights, so the expected colours follow from
// the blend equations alone.  Without multisampling a pixel is either
// covered by a triangle or not, so every pixel is the background or the
// background under one, two or three mesh layers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "src/common/shellwave.h"
#include "src/display/headless.h"
#include "tests/data_fixtures.h"
#include "tests/file_support.h"

namespace
{

const int W = 160, H = 120;

struct rgb_value {
    int r, g, b;
};

typedef std::vector<unsigned char> frame;

void open_context()
{
    static bool opened = false;
    if (opened)
        return;
    ASSERT_TRUE(headless_open(W, H)) << headless_failure;
    opened = true;
    glClearColor(0, 0, 0, 1);
}

// Writes the three data files and sets the scene up from them, anew for
// each case: the previous set-up's quadric and textures are released first.
void load_scene(const bytes &sphere_image, const bytes &mesh_image, const mesh_fixture &mesh)
{
    open_context();
    if (sphere_quadric) {
        gluDeleteQuadric(sphere_quadric);
        glDeleteTextures(10, texture_names);
    }
    write_file("sp_txt1.raw", sphere_image);
    write_file("kar.raw", mesh_image);
    write_file("kar1.3d", mesh_file(mesh));
    ASSERT_EQ(chdir(test_dir().c_str()), 0);
    setup_scene();
}

frame render_at(float t)
{
    frame pixels(W * H * 3);
    frame_clock = t;
    render_frame();
    headless_read_rgb(pixels.data());
    return pixels;
}

// A square of side 2 * half (file units) in the z = 0 plane, which faces
// the camera at t = 0 (eye (0, 0, 50), looking at (0, 20, -12)), with the
// same texture coordinate (s, t) at every corner or, if s < 0, the corners
// of the texture.
mesh_fixture square(float half, float s, float t)
{
    mesh_fixture mesh;
    mesh.positions = {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0};
    if (s < 0)
        mesh.texcoords = {0, 0, 1, 0, 1, 1, 0, 1};
    else
        mesh.texcoords = {s, t, s, t, s, t, s, t};
    mesh.triangles = {0, 1, 2, 0, 0, 2, 3, 0};
    return mesh;
}

// How many pixels have each colour.
std::map<int, int> histogram(const frame &pixels)
{
    std::map<int, int> counts;
    for (size_t i = 0; i < pixels.size(); i += 3)
        counts[pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]]++;
    return counts;
}

bool near(int value, double expected, double tolerance)
{
    return std::fabs(value - expected) <= tolerance;
}

bool near_rgb(int packed, rgb_value expected, double tolerance)
{
    return near(packed >> 16, expected.r, tolerance) &&
           near(packed >> 8 & 255, expected.g, tolerance) &&
           near(packed & 255, expected.b, tolerance);
}

// c over d at alpha 0.8.
rgb_value over(rgb_value c, rgb_value d)
{
    auto mix = [](int a, int b) { return (int)std::lround(0.8 * a + 0.2 * b); };
    return {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b)};
}

// The four shells each add 0.3 x the shell texel, clamped at full
// intensity.  The blend runs in 8-bit steps: 0.3 becomes 77/255 and each
// of the four additions rounds, so a channel may be off by up to about 2
// (0.5 a step, and 4 x 0.002 x the texel for the alpha).  Red is exactly 0:
// the shell texture has none.
TEST(RenderPixels, BackgroundIsTheClampedSumOfTheFourShells)
{
    struct {
        unsigned char p1, p2;  // shell texel blue = p1, green = p2
    } cases[] = {{100, 50}, {20, 200}, {255, 255}};
    for (auto c : cases) {
        // p0 and p3 are ignored by the shell image; no mesh.
        load_scene(uniform_image(77, c.p1, c.p2, 9), uniform_image(0, 0, 0, 0), mesh_fixture{});
        frame pixels = render_at(0);
        double green = std::min(255.0, 4 * 0.3 * c.p2), blue = std::min(255.0, 4 * 0.3 * c.p1);
        int matching = 0;
        for (size_t i = 0; i < pixels.size(); i += 3)
            matching +=
                pixels[i] == 0 && near(pixels[i + 1], green, 2) && near(pixels[i + 2], blue, 2);
        EXPECT_EQ(matching, W * H) << "shell texel green " << (int)c.p2 << " blue " << (int)c.p1
                                   << ": centre pixel " << (int)pixels[(H / 2 * W + W / 2) * 3]
                                   << "," << (int)pixels[(H / 2 * W + W / 2) * 3 + 1] << ","
                                   << (int)pixels[(H / 2 * W + W / 2) * 3 + 2];
    }
}

// Every pixel is the background, or the mesh texel over it at 0.8 once,
// twice or three times (where copies overlap, the nearer later copy is
// blended over the earlier one).  One layer covers a good part of the
// frame, and two layers show where copies cross.  Blending at 0.8 is exact
// in 8 bits (204/255), so one rounding per layer: +-1 per layer.
TEST(RenderPixels, MeshPixelIsEightTenthsTexelOverWhatLiesBehind)
{
    // Mesh texel (red p1, green p0) = (240, 40); shell texel (0, 50, 100).
    load_scene(uniform_image(77, 100, 50, 9), uniform_image(40, 240, 123, 0), square(100, -1, 0));
    frame pixels = render_at(0);
    rgb_value background = {0, 60, 120};
    rgb_value texel = {240, 40, 0};
    rgb_value one = over(texel, background), two = over(texel, one), three = over(texel, two);
    int layers[4] = {0, 0, 0, 0}, other = 0, first_other = -1;
    for (auto [packed, count] : histogram(pixels)) {
        if (near_rgb(packed, background, 2))
            layers[0] += count;
        else if (near_rgb(packed, one, 1.5))
            layers[1] += count;
        else if (near_rgb(packed, two, 2.5))
            layers[2] += count;
        else if (near_rgb(packed, three, 3.5))
            layers[3] += count;
        else {
            other += count;
            first_other = packed;
        }
    }
    EXPECT_EQ(other, 0) << "e.g. " << (first_other >> 16) << "," << (first_other >> 8 & 255) << ","
                        << (first_other & 255);
    EXPECT_GT(layers[1], W * H / 10);
    EXPECT_GT(layers[2], 0);
    EXPECT_GT(layers[0], W * H / 10);
}

// The file's first rows are texel row 0, at t = 0, and s grows along a
// file row.  The mesh image has four quadrants of different colours; the
// square samples one point in the middle of a quadrant, far from any
// border, so linear filtering stays inside it.  The shells are black.
TEST(RenderPixels, TextureRowZeroIsTheFilesFirstRow)
{
    struct {
        float s, t;
        rgb_value colour;
    } cases[] = {
        {0.25f, 0.25f, {200, 0, 0}},    // the file's first rows, first half of each row
        {0.75f, 0.25f, {0, 200, 0}},    // first rows, second half
        {0.25f, 0.75f, {200, 200, 0}},  // last rows, first half
        {0.75f, 0.75f, {100, 50, 0}},   // last rows, second half
    };
    bytes image(TEXTURE_BYTES);
    for (int y = 0; y < TEXTURE_SIZE; y++) {
        for (int x = 0; x < TEXTURE_SIZE; x++) {
            rgb_value c = cases[(y >= 128) * 2 + (x >= 128)].colour;
            unsigned char *p = &image[(y * TEXTURE_SIZE + x) * 4];
            p[0] = (unsigned char)c.g;  // the mesh rewrite: green = p0, red = p1
            p[1] = (unsigned char)c.r;
        }
    }
    for (auto c : cases) {
        load_scene(uniform_image(0, 0, 0, 0), image, square(100, c.s, c.t));
        std::map<int, int> counts = histogram(render_at(0));
        rgb_value one = over(c.colour, {0, 0, 0});
        int found = 0, wrong = 0;
        for (auto [packed, count] : counts) {
            if (packed == 0)
                continue;
            // One to three layers over black: always the quadrant's
            // colour scaled by 0.8, 0.96 or 0.992.
            bool scaled = false;
            for (double k : {0.8, 0.96, 0.992})
                scaled = scaled || near_rgb(packed,
                                            {(int)std::lround(k * c.colour.r),
                                             (int)std::lround(k * c.colour.g), 0},
                                            1.5);
            (scaled ? found : wrong) += count;
        }
        EXPECT_GT(found, W * H / 10) << "s " << c.s << " t " << c.t;
        EXPECT_EQ(wrong, 0) << "s " << c.s << " t " << c.t << ": pixels of another quadrant";
        EXPECT_GT(counts[one.r << 16 | one.g << 8], 0) << "s " << c.s << " t " << c.t;
    }
}

// A frame depends on the clock and the data alone: frame 100 is the same
// bytes whether it comes first, again, or after another frame.
TEST(RenderPixels, SameClockGivesTheSameBytes)
{
    bytes shell(TEXTURE_BYTES), skin(TEXTURE_BYTES);
    for (int i = 0; i < TEXTURE_BYTES; i++) {
        shell[i] = (unsigned char)(i * 7 >> 4);
        skin[i] = (unsigned char)(i * 13 >> 6);
    }
    load_scene(shell, skin, square(60, -1, 0));
    frame first = render_at(100);
    frame other = render_at(250);
    frame again = render_at(100);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
    EXPECT_GT(histogram(first).size(), 100u);
}

}  // namespace
