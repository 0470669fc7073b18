// Tests of shellwave-assets: the default data files hold what the program
// needs and are the same every run; PNG and OBJ inputs come out of the
// program's own loaders as they went in; `info` names what is wrong with a
// file and exits 1 exactly where the program refuses it.
#include "tools/assets/assets.h"
#include "tools/assets/detmath.h"
#include "tools/common/png_file.h"
#include "tests/file_support.h"

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using tool_tests::run_tool;
using tool_tests::ToolRun;
using tool_tests::write_bytes;
using tool_tests::write_text;

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-assets-test");
}

// Loads a mesh file into the program's store, emptied first.
bool load_into_store(const fs::path &path)
{
    vertex_count = triangle_count = 0;
    std::memset(mesh_positions, 0, sizeof mesh_positions);
    std::memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    std::memset(mesh_triangles, 0, sizeof mesh_triangles);
    return try_load_mesh_file(path.string().c_str());
}

// ---- The default data ---------------------------------------------------

TEST(DefaultData, EveryRunWritesTheSameBytes)
{
    fs::path a = scratch() / "defaults-a", b = scratch() / "defaults-b" / "nested";
    ASSERT_EQ(run_tool("defaults " + a.string()).status, 0);
    ASSERT_EQ(run_tool("defaults " + b.string()).status, 0);  // makes the missing folders too
    std::map<std::string, std::vector<uint8_t>> made{
        {"sp_txt1.raw", assets::make_shell_image()},
        {"kar.raw", assets::make_mesh_image()},
        {"kar1.3d", assets::encode_mesh(assets::make_knot_mesh())}};
    for (const auto &[name, bytes] : made) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(a / name), bytes);
        EXPECT_EQ(read_file(b / name), bytes);
    }
    EXPECT_EQ(made["sp_txt1.raw"].size(), 262144u);
    EXPECT_EQ(made["kar.raw"].size(), 262144u);
}

TEST(DefaultData, OwnSineMatchesTheLibraryOne)
{
    // The generator's bytes rest on this sine instead of the platform's.
    double worst = 0.0;
    for (int i = -20000; i <= 20000; ++i) {
        double x = i * 0.00314159 * 1.7;
        worst = std::fmax(worst, std::fabs(detmath::sine(x) - std::sin(x)));
        worst = std::fmax(worst, std::fabs(detmath::cosine(x) - std::cos(x)));
    }
    EXPECT_LT(worst, 1e-12);
}

TEST(DefaultData, MeshFitsTheStoreAndLoads)
{
    fs::path dir = scratch() / "defaults-a";
    ASSERT_EQ(run_tool("defaults " + dir.string()).status, 0);
    ASSERT_TRUE(load_into_store(dir / "kar1.3d")) << load_failure;
    assets::Mesh mesh = assets::make_knot_mesh();
    EXPECT_EQ(vertex_count, mesh.vertex_count());
    EXPECT_EQ(triangle_count, mesh.triangle_count());
    EXPECT_LE(vertex_count, MAX_MESH_VERTICES);
    EXPECT_LE(triangle_count, MAX_MESH_TRIANGLES);
    EXPECT_GT(triangle_count, 1000);  // a smooth shape, not a token one
    for (int j = 0; j < triangle_count; ++j) {
        for (int c = 0; c < 3; ++c)
            ASSERT_LT(mesh_triangles[j][c], vertex_count) << "triangle " << j;
        ASSERT_EQ(mesh_triangles[j][3], 0) << "triangle " << j;
    }
    // The load scales by 0.3: the shape spans several scene units, well
    // inside the view from 50 units away.
    double half = 0.0;
    for (int i = 0; i < vertex_count; ++i)
        for (int k = 0; k < 3; ++k)
            half = std::fmax(half, std::fabs(mesh_positions[i][k]));
    EXPECT_GT(half, 3.0);
    EXPECT_LT(half, 15.0);
}

TEST(DefaultData, MeshIsClosedConsistentlyWoundAndFacesOutward)
{
    assets::Mesh mesh = assets::make_knot_mesh();
    // Merge the seam copies: vertices with the same position bits are one.
    std::map<std::array<uint32_t, 3>, int> by_position;
    std::vector<int> merged(mesh.vertex_count());
    for (int v = 0; v < mesh.vertex_count(); ++v) {
        std::array<uint32_t, 3> key;
        std::memcpy(key.data(), &mesh.positions[3 * v], 12);
        merged[v] = by_position.emplace(key, (int)by_position.size()).first->second;
    }
    EXPECT_LT(by_position.size(), (size_t)mesh.vertex_count());  // there were seam copies
    std::map<std::pair<int, int>, int> directed;
    double volume = 0.0;
    for (int j = 0; j < mesh.triangle_count(); ++j) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = merged[mesh.triangles[4 * j + k]];
        ASSERT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << "degenerate triangle " << j;
        for (int k = 0; k < 3; ++k)
            ++directed[{c[k], c[(k + 1) % 3]}];
        const float *p = &mesh.positions[3 * mesh.triangles[4 * j]];
        const float *q = &mesh.positions[3 * mesh.triangles[4 * j + 1]];
        const float *r = &mesh.positions[3 * mesh.triangles[4 * j + 2]];
        volume += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                   p[2] * (q[0] * r[1] - q[1] * r[0])) /
                  6.0;
    }
    // Closed and consistently wound: each edge once in each direction.
    for (const auto &[edge, count] : directed) {
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
        ASSERT_EQ(directed.count({edge.second, edge.first}), 1u)
            << "open edge " << edge.first << "-" << edge.second;
    }
    EXPECT_GT(volume, 0.0);  // counter-clockwise seen from outside
}

TEST(DefaultData, MeshTextureCoordinatesRunWithoutAJump)
{
    assets::Mesh mesh = assets::make_knot_mesh();
    for (int j = 0; j < mesh.triangle_count(); ++j)
        for (int axis = 0; axis < 2; ++axis) {
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k) {
                float s = mesh.texcoords[2 * mesh.triangles[4 * j + k] + axis];
                lo = std::fmin(lo, s);
                hi = std::fmax(hi, s);
            }
            ASSERT_LT(hi - lo, 0.5f) << "triangle " << j << " spans a seam in coordinate " << axis;
        }
}

// Texels of an image after the program's own rewrite.
std::vector<uint8_t> as_texture(std::vector<uint8_t> bytes, assets::Role role)
{
    if (role == assets::Role::shell)
        rewrite_sphere_image(bytes.data());
    else
        rewrite_mesh_image(bytes.data());
    return bytes;
}

double channel_mean(const std::vector<uint8_t> &texels, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < 65536; ++i)
        sum += texels[4 * i + channel];
    return sum / 65536;
}

// Mean difference across the wrap (last column to first, or last row to
// first) against the mean difference between neighbours inside the image.
void expect_tiles(const std::vector<uint8_t> &texels, bool across_rows)
{
    double wrap = 0.0, inside = 0.0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int i) {
                    return (double)(across_rows ? texels[4 * (i * 256 + a) + c]
                                                : texels[4 * (a * 256 + i) + c]);
                };
                double step = std::fabs(at((b + 1) % 256) - at(b));
                (b == 255 ? wrap : inside) += step;
            }
    wrap /= 256.0;
    inside /= 255.0 * 256.0;
    EXPECT_LT(wrap, 1.5 * inside + 1.0)
        << (across_rows ? "rows" : "columns") << " do not wrap smoothly";
}

TEST(DefaultData, ShellImageIsATealNebulaWithSparseStars)
{
    std::vector<uint8_t> t = as_texture(assets::make_shell_image(), assets::Role::shell);
    EXPECT_EQ(channel_mean(t, 0), 0.0);
    // Four shells add 0.3 each: mid-level means glow without washing out.
    for (int c = 1; c <= 2; ++c) {
        EXPECT_GT(channel_mean(t, c), 30.0) << "channel " << c;
        EXPECT_LT(channel_mean(t, c), 140.0) << "channel " << c;
    }
    // Stars: texels far brighter than the mean of their four neighbours.
    int stars = 0;
    for (int y = 1; y < 255; ++y)
        for (int x = 0; x < 256; ++x) {
            auto blue = [&](int xx, int yy) {
                return (double)t[4 * (yy * 256 + (xx + 256) % 256) + 2];
            };
            double around =
                (blue(x - 1, y) + blue(x + 1, y) + blue(x, y - 1) + blue(x, y + 1)) / 4.0;
            stars += blue(x, y) > around + 60.0;
        }
    EXPECT_GT(stars, 30);
    EXPECT_LT(stars, 650);   // under 1 % of the texels
    expect_tiles(t, false);  // around the sphere
    // The first and last rows meet at the poles: each must be nearly one colour.
    for (int y : {0, 255})
        for (int c = 1; c <= 2; ++c) {
            int lo = 255, hi = 0;
            for (int x = 0; x < 256; ++x) {
                lo = std::min(lo, (int)t[4 * (y * 256 + x) + c]);
                hi = std::max(hi, (int)t[4 * (y * 256 + x) + c]);
            }
            EXPECT_LE(hi - lo, 16) << "row " << y << " channel " << c;
        }
}

TEST(DefaultData, MeshImageIsWarmAndTilesBothWays)
{
    std::vector<uint8_t> t = as_texture(assets::make_mesh_image(), assets::Role::mesh);
    EXPECT_GT(channel_mean(t, 0), 1.5 * channel_mean(t, 1));  // reds and oranges
    EXPECT_GT(channel_mean(t, 0), 90.0);
    EXPECT_EQ(channel_mean(t, 2), 0.0);
    expect_tiles(t, false);
    expect_tiles(t, true);
}

// ---- texture ------------------------------------------------------------

struct Quadrants {
    uint8_t colour[4][3];  // top left, top right, bottom left, bottom right
};

const Quadrants PICTURE{{{200, 60, 120}, {30, 220, 90}, {90, 10, 250}, {250, 240, 5}}};

void write_quadrant_png(const fs::path &path, int width, int height)
{
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t *c = PICTURE.colour[(y >= height / 2) * 2 + (x >= width / 2)];
            uint8_t *p = &rgba[4 * ((size_t)y * width + x)];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(write_png_file(path.string(), width, height, 4, rgba.data(), error)) << error;
}

TEST(TextureCommand, PictureShowsInTheRolesChannelsAfterTheRewrite)
{
    struct Case {
        int width, height;
        const char *role;
    } cases[] = {{37, 23, "shell"}, {37, 23, "mesh"}, {600, 300, "shell"}, {600, 300, "mesh"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.role);
        bool shell = std::string(c.role) == "shell";
        fs::path png = scratch() / "quadrants.png", raw = scratch() / "quadrants.raw";
        write_quadrant_png(png, c.width, c.height);
        ToolRun run = run_tool("texture " + png.string() + " " + raw.string() + " --for " + c.role);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(shell ? "no red" : "no blue"), std::string::npos) << run.output;
        static unsigned char buffer[TEXTURE_BYTES];
        std::memset(buffer, 0, sizeof buffer);
        ASSERT_EQ(fs::file_size(raw), (uintmax_t)TEXTURE_BYTES);
        ASSERT_TRUE(try_load_raw_file(raw.string().c_str(), buffer, TEXTURE_BYTES)) << load_failure;
        if (shell)
            rewrite_sphere_image(buffer);
        else
            rewrite_mesh_image(buffer);
        // The middle of each quadrant; row 0 is the picture's top row.
        const int centres[4][2] = {{64, 64}, {192, 64}, {64, 192}, {192, 192}};
        for (int q = 0; q < 4; ++q) {
            const uint8_t *want = PICTURE.colour[q];
            const unsigned char *got = &buffer[4 * (centres[q][1] * 256 + centres[q][0])];
            int expect[4] = {shell ? 0 : want[0], want[1], shell ? want[2] : 0, 255};
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], expect[k], 2) << "quadrant " << q << " byte " << k;
        }
    }
}

TEST(TextureCommand, RefusesWhatIsNoPicture)
{
    fs::path bogus = scratch() / "bogus.png";
    write_text(bogus, "not a picture");
    ToolRun run = run_tool("texture " + bogus.string() + " " + (scratch() / "x.raw").string() +
                           " --for mesh");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(bogus.string()), std::string::npos) << run.output;
    ToolRun bad_role = run_tool("texture a.png b.raw --for sky");
    EXPECT_EQ(bad_role.status, 1);
    EXPECT_NE(bad_role.output.find("sky"), std::string::npos) << bad_role.output;
}

// ---- mesh ---------------------------------------------------------------

// A box from (0, 0, 0) to (2, 4, 6), faces as quads; with its own texture
// coordinates per face, or none.
std::string box_obj(bool per_face_texcoords)
{
    std::ostringstream obj;
    for (int i = 0; i < 8; ++i)
        obj << "v " << 2 * (i & 1) << " " << 4 * ((i >> 1) & 1) << " " << 6 * (i >> 2) << "\n";
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                             {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    if (per_face_texcoords)
        for (int f = 0; f < 6; ++f)
            obj << "vt " << f * 0.1 << " 0\nvt " << f * 0.1 + 0.1 << " 0\nvt " << f * 0.1 + 0.1
                << " 0.25\nvt " << f * 0.1 << " 0.25\n";
    for (int f = 0; f < 6; ++f) {
        obj << "f";
        for (int k = 0; k < 4; ++k) {
            obj << " " << faces[f][k];
            if (per_face_texcoords)
                obj << "/" << 4 * f + k + 1;
        }
        obj << "\n";
    }
    return obj.str();
}

TEST(MeshCommand, BoxLoadsWithItsCountsAndPlacement)
{
    double knot_half = assets::default_mesh_half_extent();
    ASSERT_GT(knot_half, 0.0);
    struct Case {
        bool texcoords, keep_units;
        int vertices;
    } cases[] = {{true, false, 24}, {false, false, 8}, {true, true, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.texcoords ? "per-face texcoords" : "no texcoords") +
                     (c.keep_units ? ", --keep-units" : ""));
        fs::path obj = scratch() / "box.obj", out = scratch() / "box.3d";
        write_text(obj, box_obj(c.texcoords));
        ToolRun run = run_tool("mesh " + obj.string() + " " + out.string() +
                               (c.keep_units ? " --keep-units" : ""));
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(load_into_store(out)) << load_failure;
        EXPECT_EQ(vertex_count, c.vertices);
        EXPECT_EQ(triangle_count, 12);
        // Scene units: the OBJ's own, or centred and scaled so the longest
        // side (z, 6 units) matches the default mesh.
        const double size[3] = {2, 4, 6};
        for (int i = 0; i < vertex_count; ++i)
            for (int k = 0; k < 3; ++k) {
                double p = mesh_positions[i][k];
                double want = c.keep_units
                                  ? (p > size[k] / 2 ? size[k] : 0.0)
                                  : (p > 0 ? 1 : -1) * size[k] / 6.0 * knot_half * MESH_SCALE;
                EXPECT_NEAR(p, want, 1e-4 * (1 + std::fabs(want)))
                    << "vertex " << i << " axis " << k;
            }
        // The OBJ's v runs up the picture, the file's t down it.
        for (int i = 0; i < vertex_count && c.texcoords; ++i) {
            float t = mesh_texcoords[i][1];
            EXPECT_TRUE(std::fabs(t - 1.0f) < 1e-6f || std::fabs(t - 0.75f) < 1e-6f) << t;
        }
    }
}

TEST(MeshCommand, RefusesAModelBeyondTheStoreWithNoSimplify)
{
    // An 80 x 80 grid of quads: 6561 vertices, 12800 triangles.  Without
    // --no-simplify it is simplified (test_import).
    std::ostringstream obj;
    for (int y = 0; y <= 80; ++y)
        for (int x = 0; x <= 80; ++x)
            obj << "v " << x << " " << y << " 0\n";
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            int a = y * 81 + x + 1;
            obj << "f " << a << " " << a + 1 << " " << a + 82 << " " << a + 81 << "\n";
        }
    fs::path path = scratch() / "grid.obj", out = scratch() / "grid.3d";
    write_text(path, obj.str());
    fs::remove(out);
    ToolRun run = run_tool("mesh --no-simplify " + path.string() + " " + out.string());
    EXPECT_EQ(run.status, 1);
    for (const char *word : {"6561", "12800", "5000", "grid.obj"})
        EXPECT_NE(run.output.find(word), std::string::npos)
            << word << " missing in: " << run.output;
    EXPECT_FALSE(fs::exists(out));
}

TEST(MeshCommand, RefusesAMissingOrFacelessModel)
{
    fs::path empty = scratch() / "points.obj";
    write_text(empty, "v 0 0 0\nv 1 0 0\n");
    // Face indices beyond the model's vertices or texture coordinates (found by fuzzing).
    fs::path beyond = scratch() / "beyond.obj";
    write_text(beyond, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 6\n");
    fs::path behind = scratch() / "behind.obj";
    write_text(behind, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 2 3\n");
    struct Case {
        std::string in, says;
    } cases[] = {{empty.string(), "no faces"},
                 {(scratch() / "absent.obj").string(), "absent.obj"},
                 {beyond.string(), "out of range"},
                 {behind.string(), "out of range"}};
    for (const Case &c : cases) {
        ToolRun run = run_tool("mesh " + c.in + " " + (scratch() / "x.3d").string());
        EXPECT_EQ(run.status, 1) << c.in;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(MeshCommand, FaceNamingAMissingTextureCoordinateLosesTheMeshsTextureCoordinates)
{
    // The import library drops the texture coordinates of a mesh one of
    // whose faces names a coordinate the file lacks (found by fuzzing the
    // old reader, which passed it through and read out of bounds; the
    // sanitizer build runs this too).  The vertices then get projected
    // coordinates, never bytes from outside the file's.
    fs::path no_texcoord = scratch() / "no_texcoord.obj", out = scratch() / "no_texcoord.3d";
    write_text(no_texcoord, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.5\nf 1/1 2/4 3/1\n");
    ToolRun run = run_tool("mesh " + no_texcoord.string() + " " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(load_into_store(out)) << load_failure;
    ASSERT_EQ(vertex_count, 3);
    const float projected[3][2] = {{0, 0}, {2, 0}, {0, 2}};  // the triangle's corners, twice across
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(mesh_texcoords[i][k], projected[i][k]) << "vertex " << i;
}

// ---- info ---------------------------------------------------------------

std::vector<uint8_t> mesh_bytes(int v, int t, std::vector<uint16_t> corners, size_t keep = SIZE_MAX)
{
    assets::Mesh m;
    for (int i = 0; i < v; ++i)
        m.positions.insert(m.positions.end(), {(float)i, 1.0f, -2.0f});
    m.texcoords.assign(2 * (size_t)v, 0.5f);
    m.triangles = corners;
    std::vector<uint8_t> bytes = assets::encode_mesh(m);
    // A count written apart from the records it claims.
    bytes[0] = (uint8_t)v;
    bytes[1] = (uint8_t)(v >> 8);
    bytes[2 + 20 * (size_t)v] = (uint8_t)t;
    bytes[3 + 20 * (size_t)v] = (uint8_t)(t >> 8);
    if (keep < bytes.size())
        bytes.resize(keep);
    return bytes;
}

TEST(InfoCommand, SaysWhatIsWrongAndExitsWhereTheProgramRefuses)
{
    std::vector<uint8_t> good = mesh_bytes(3, 1, {0, 1, 2, 0});  // 72 bytes
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), 10, 0xAB);
    std::vector<uint8_t> big_v(4 + 20 * 5001, 0);
    big_v[0] = 5001 & 0xFF;
    big_v[1] = 5001 >> 8;
    std::vector<uint8_t> big_t = mesh_bytes(3, 6000, {0, 1, 2, 0});
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        int status;
        std::vector<std::string> says;
    } cases[] = {
        {"good.3d", good, 0, {"3 vertices, 1 triangle", "accepts"}},
        {"long.3d", longer, 0, {"10 bytes after the last triangle"}},
        {"empty.3d", {}, 0, {"0 vertices, 0 triangles", "short"}},
        {"cut-positions.3d",
         mesh_bytes(3, 1, {0, 1, 2, 0}, 20),
         0,
         {"short", "inside the positions"}},
        {"cut-triangles.3d",
         mesh_bytes(3, 1, {0, 1, 2, 0}, 68),
         0,
         {"short", "inside the triangles"}},
        {"past-count.3d",
         mesh_bytes(3, 1, {0, 1, 4, 0}),
         0,
         {"1 corner names vertices at or beyond the vertex count 3"}},
        {"past-store.3d", mesh_bytes(3, 1, {0, 5000, 2, 0}), 1, {"at or beyond 5000", "refuses"}},
        {"many-vertices.3d", big_v, 1, {"5001 vertices", "refuses"}},
        {"many-triangles.3d", big_t, 1, {"6000 triangles", "refuses"}},
        {"image.raw", std::vector<uint8_t>(262144, 7), 0, {"262144 bytes", "accepts"}},
        {"short.raw", std::vector<uint8_t>(1000, 7), 0, {"short", "from 250 on are opaque black"}},
        {"long.raw", std::vector<uint8_t>(262150, 7), 0, {"6 bytes after the image"}},
        {"noname.bin", good, 1, {"--as"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = scratch() / c.name;
        write_bytes(path, c.bytes);
        ToolRun run = run_tool("info " + path.string());
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string &word : c.says)
            EXPECT_NE(run.output.find(word), std::string::npos)
                << "'" << word << "' missing in: " << run.output;
    }
    ToolRun as_mesh = run_tool("info --as mesh " + (scratch() / "noname.bin").string());
    EXPECT_EQ(as_mesh.status, 0) << as_mesh.output;
    ToolRun missing = run_tool("info " + (scratch() / "absent.3d").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("absent.3d"), std::string::npos) << missing.output;
}

// Files that are not regular files, and huge ones: info and preview read
// only what the program reads, so a FIFO is refused at once (not waited
// on), a device or a folder is named in one line with status 1, and a file
// of gigabytes costs what a small one does.
TEST(InfoCommand, RefusesWhatIsNotARegularFileAndReadsOnlyWhatTheProgramReads)
{
    fs::path dir = scratch() / "kinds";
    fs::create_directories(dir / "folder.raw");
    ASSERT_EQ(mkfifo((dir / "fifo.3d").c_str(), 0666), 0);
    struct Case {
        std::string arguments, says;
    } refused[] = {
        {"info --as image /dev/zero", "/dev/zero: not a regular file"},
        {"info " + (dir / "fifo.3d").string(), "fifo.3d: not a regular file"},
        {"info " + (dir / "folder.raw").string(), "folder.raw: a folder, not a file"},
        {"preview /dev/zero " + (dir / "p.png").string() + " --for mesh",
         "/dev/zero: not a regular file"},
        {"preview " + (dir / "fifo.3d").string() + " " + (dir / "p.png").string() + " --for mesh",
         "not a regular file"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "p.png"));

    // A data folder whose kar.raw is a folder: the other two are reported,
    // that one named, status 1.
    fs::path data = scratch() / "data-with-folder";
    ASSERT_EQ(run_tool("defaults " + data.string()).status, 0);
    fs::remove(data / "kar.raw");
    fs::create_directories(data / "kar.raw");
    ToolRun folder = run_tool("info --data " + data.string());
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_NE(folder.output.find("kar.raw: a folder, not a file"), std::string::npos)
        << folder.output;
    EXPECT_NE(folder.output.find("sp_txt1.raw: image file of 262144 bytes"), std::string::npos)
        << folder.output;

    // 3 GiB, sparse: the size is reported and the tail never read.
    fs::path huge = dir / "huge.raw";
    write_bytes(huge, std::vector<uint8_t>(262144, 9));
    fs::resize_file(huge, 3ull << 30);
    ToolRun big = run_tool("info " + huge.string());
    EXPECT_EQ(big.status, 0) << big.output;
    EXPECT_NE(big.output.find("image file of 3221225472 bytes"), std::string::npos) << big.output;
    EXPECT_NE(big.output.find("3220963328 bytes after the image are never read"), std::string::npos)
        << big.output;
    fs::remove(huge);
}

// The tool's standard output named as the file to make, while it is a pipe
// (`mesh model.obj /dev/stdout | ...`): the reader gets the bytes the same
// command writes to a file, and nothing else (the report goes to stderr).
TEST(Outputs, StandardOutputAsAPipeGetsTheFileAlone)
{
    fs::path dir = scratch() / "to-stdout";
    ASSERT_EQ(run_tool("defaults " + dir.string()).status, 0);
    write_text(dir / "box.obj", box_obj(true));
    write_quadrant_png(dir / "quadrants.png", 37, 23);
    const std::string commands[] = {
        "preview " + (dir / "kar.raw").string() + " OUT --for mesh",
        "texture " + (dir / "quadrants.png").string() + " OUT --for shell",
        "mesh " + (dir / "box.obj").string() + " OUT",
    };
    for (const std::string &command : commands) {
        SCOPED_TRACE(command);
        auto with = [&](const std::string &out) {
            std::string c = command;
            return c.replace(c.find("OUT"), 3, out);
        };
        fs::path file = dir / "made";
        ToolRun made = run_tool(with(file.string()));
        ASSERT_EQ(made.status, 0) << made.output;
        bytes expected = read_file(file);
        ASSERT_FALSE(expected.empty());
        // Standard output is popen's pipe; standard error is dropped.
        std::string shell =
            std::string(SHELLWAVE_ASSETS_TOOL) + " " + with("/dev/stdout") + " 2>/dev/null";
        FILE *pipe = popen(shell.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<uint8_t> got;
        uint8_t chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            got.insert(got.end(), chunk, chunk + n);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the pipe got other bytes than the file";
    }
}

}  // namespace
