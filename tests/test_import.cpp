// Tests of `shellwave-assets import` and the picture decoding: real models
// of every common format (from Debian's assimp-testmodels) and small
// fixtures made here come out as a data folder that the program's own
// loaders accept; scene transforms, materials, texture seams and the
// simplification do what docs/own-models.md says; huge pictures are refused from
// their header.
#include "tools/assets/assets.h"
#include "tools/assets/import/isolated_import.h"
#include "tools/assets/import/model_import.h"
#include "tools/assets/picture.h"
#include "tools/common/png_file.h"
#include "tests/file_support.h"

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const fs::path MODELS = "/usr/share/assimp/models";  // Debian's assimp-testmodels

#define SKIP_WITHOUT_TEST_MODELS()                                                                 \
    if (!fs::is_directory(MODELS))                                                                 \
    GTEST_SKIP()                                                                                   \
        << "the real models are not installed (" << MODELS                                         \
        << " is missing): install Debian's assimp-testmodels (scripts/install-deps.sh --all)"

using tool_tests::quoted;
using tool_tests::run_tool;
using tool_tests::ToolRun;
using tool_tests::write_bytes;
using tool_tests::write_text;

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-import-test");
}

void write_solid_png(const fs::path &path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    std::string error;
    ASSERT_TRUE(write_png_file(path.string(), width, height, 4, rgba.data(), error)) << error;
}

// What the program reads from a data folder: the mesh in its store and the
// mesh texture after its rewrite.
struct Loaded {
    std::vector<uint8_t> texels;  // 256 x 256 RGBA after the mesh-image rewrite
    // The texel under a texture coordinate (s right, t down the file's rows).
    const uint8_t *at(float s, float t) const
    {
        int x = std::clamp((int)std::floor(s * 256.0f), 0, 255),
            y = std::clamp((int)std::floor(t * 256.0f), 0, 255);
        return &texels[4 * (y * 256 + x)];
    }
};

// Loads DIR's files with the program's loaders and checks what the store
// needs: counts within it, every corner below the vertex count, finite
// positions, 262144-byte images.
void load_folder(const fs::path &dir, Loaded &loaded)
{
    vertex_count = triangle_count = 0;
    std::memset(mesh_positions, 0, sizeof mesh_positions);
    std::memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    std::memset(mesh_triangles, 0, sizeof mesh_triangles);
    ASSERT_TRUE(try_load_mesh_file((dir / "kar1.3d").string().c_str())) << load_failure;
    ASSERT_GT(triangle_count, 0);
    ASSERT_LE(vertex_count, MAX_MESH_VERTICES);
    ASSERT_LE(triangle_count, MAX_MESH_TRIANGLES);
    for (int j = 0; j < triangle_count; ++j)
        for (int c = 0; c < 3; ++c)
            ASSERT_LT(mesh_triangles[j][c], vertex_count) << "triangle " << j;
    for (int i = 0; i < vertex_count; ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(std::isfinite(mesh_positions[i][k])) << "vertex " << i;
    for (const char *name : {"kar.raw", "sp_txt1.raw"})
        ASSERT_EQ(fs::file_size(dir / name), 262144u) << name;
    static unsigned char buffer[TEXTURE_BYTES];
    ASSERT_TRUE(try_load_raw_file((dir / "kar.raw").string().c_str(), buffer, TEXTURE_BYTES))
        << load_failure;
    rewrite_mesh_image(buffer);
    loaded.texels.assign(buffer, buffer + TEXTURE_BYTES);
}

double largest_half_extent()
{
    double half = 0.0;
    for (int i = 0; i < vertex_count; ++i)
        for (int k = 0; k < 3; ++k)
            half = std::fmax(half, std::fabs(mesh_positions[i][k]));
    return half;
}

// ---- Real models ----------------------------------------------------------

TEST(ImportRealModels, EveryFormatGivesAFolderTheProgramReads)
{
    SKIP_WITHOUT_TEST_MODELS();
    struct Case {
        const char *model;
        std::vector<std::string> says;
        int triangles;  // as written; 0: simplified to fit
    } cases[] = {
        {"glTF2/BoxTextured-glTF/BoxTextured.gltf",
         {"read as glTF2 2.0", "CesiumLogoFlat.png' (211x211)"},
         12},
        {"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf",
         {"read as glTF2 2.0", "embedded texture"},
         12},
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
         {"read as glTF2 2.0", "embedded texture"},
         12},
        {"OBJ/spider.obj",
         {"Wavefront", "atlas of 4 looks (4 textures, 0 colours)", "degenerate"},
         1312},
        {"FBX/spider.fbx",
         {"read as Autodesk FBX", "is not in the model's folder", "its colour is used"},
         1312},
        {"Collada/duck.dae", {"Collada", "not a PNG or JPEG", "1 camera", "1 light"}, 4212},
        {"3DS/fels.3ds", {"3DS"}, 768},
        {"PLY/Wuson.ply", {"PLY"}, 3732},
        {"STL/Spider_binary.stl", {"STL", "default mesh texture"}, 1312},
        {"BLEND/HUMAN.blend", {"Blender", "8560 triangles", "simplified with meshoptimizer"}, 0},
        {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
         {"115 meshes placed", "simplified with meshoptimizer", "atlas of 7 looks"},
         0},
    };
    double knot_half = assets::default_mesh_half_extent() * MESH_SCALE;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        fs::path dir = scratch() / "real" / fs::path(c.model).filename();
        ToolRun run = run_tool("import " + quoted(MODELS / c.model) + " " + quoted(dir));
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string &word : c.says)
            EXPECT_NE(run.output.find(word), std::string::npos)
                << "'" << word << "' missing in: " << run.output;
        Loaded loaded;
        load_folder(dir, loaded);
        if (c.triangles)
            EXPECT_EQ(triangle_count, c.triangles);
        else
            EXPECT_GT(triangle_count, 2500);  // simplified, but not to a token shape
        EXPECT_NEAR(largest_half_extent(), knot_half, 1e-3 * knot_half);  // centred and scaled
        EXPECT_EQ(read_file(dir / "sp_txt1.raw"), assets::make_shell_image());
    }
}

TEST(ImportRealModels, ATextureFillsTheImageAsTheTextureCommandMakesIt)
{
    SKIP_WITHOUT_TEST_MODELS();
    fs::path picture = MODELS / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png";
    fs::path expected = scratch() / "cesium.raw";
    ASSERT_EQ(
        run_tool("texture " + quoted(picture) + " " + quoted(expected) + " --for mesh").status, 0);
    // The same picture in a file beside the model, in a .glb and as a data
    // URI inside the .gltf.
    for (const char *model : {"glTF2/BoxTextured-glTF/BoxTextured.gltf",
                              "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                              "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf"}) {
        SCOPED_TRACE(model);
        fs::path dir = scratch() / "cesium" / fs::path(model).parent_path().filename();
        ToolRun run = run_tool("import " + quoted(MODELS / model) + " " + quoted(dir));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(read_file(dir / "kar.raw"), read_file(expected));
    }
}

TEST(ImportRealModels, BrokenModelsAreRefusedWithTheReason)
{
    SKIP_WITHOUT_TEST_MODELS();
    struct Case {
        const char *model, *says;
    } cases[] = {
        {"glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb",
         "the model has non-finite coordinates"},
        {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "has no faces"},
        {"glTF2/MissingBin/BoxTextured.gltf", "could not open referenced file"},
        {"glTF2/RecursiveNodes/RecursiveNodes.gltf", "recursive reference"},
        {"OBJ/point_cloud.obj", "no faces"},
        {"invalid/malformed.obj", "Invalid face index"},
        {"invalid/empty.ply", "empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        fs::path dir = scratch() / "broken" / fs::path(c.model).filename();
        ToolRun run = run_tool("import " + quoted(MODELS / c.model) + " " + quoted(dir));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(fs::path(c.model).filename().string() + ": "), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "kar1.3d"));
    }
}

// ---- Fixtures: the scene, materials, seams --------------------------------

std::string base64(const std::vector<uint8_t> &in)
{
    static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        size_t n = std::min<size_t>(3, in.size() - i);
        uint32_t v = (uint32_t)in[i] << 16 | (n > 1 ? in[i + 1] << 8 : 0) | (n > 2 ? in[i + 2] : 0);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

TEST(ImportScene, EveryNodeWithItsAccumulatedTransform)
{
    // One triangle mesh placed by two nodes under a parent that scales by 2:
    // one moved by (10, 0, 0), one turned a quarter about z.
    std::vector<uint8_t> buffer(44, 0);
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(buffer.data(), corners, 36);
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(buffer.data() + 36, indices, 6);
    std::ostringstream gltf;
    gltf << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"scale":[2,2,2],"children":[1,2]},{"mesh":0,"translation":[10,0,0]},
{"mesh":0,"rotation":[0,0,0.70710678,0.70710678]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
"buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)"
         << base64(buffer) << R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})";
    fs::path model = scratch() / "nodes" / "two.gltf", dir = scratch() / "nodes" / "out";
    write_text(model, gltf.str());
    ToolRun run = run_tool("import --keep-units " + quoted(model) + " " + quoted(dir));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("2 meshes placed"), std::string::npos) << run.output;
    Loaded loaded;
    load_folder(dir, loaded);
    ASSERT_EQ(triangle_count, 2);
    // With --keep-units a model unit is a scene unit after the load's 0.3.
    const double want[2][3][2] = {{{20, 0}, {22, 0}, {20, 2}}, {{0, 0}, {0, 2}, {-2, 0}}};
    for (int j = 0; j < 2; ++j)
        for (int c = 0; c < 3; ++c) {
            const float *p = mesh_positions[mesh_triangles[j][c]];
            EXPECT_NEAR(p[0], want[j][c][0], 1e-5) << "triangle " << j << " corner " << c;
            EXPECT_NEAR(p[1], want[j][c][1], 1e-5) << "triangle " << j << " corner " << c;
            EXPECT_NEAR(p[2], 0.0, 1e-5);
        }
}

// Four quads side by side, each with its own material: two textured (one
// with texture coordinates two repeats out, which an atlas cell cannot
// repeat), one with a colour only, and one sharing the first's texture.
void write_three_material_model(const fs::path &folder)
{
    write_solid_png(folder / "red.png", 16, 16, 220, 30, 0);
    write_solid_png(folder / "green.png", 8, 32, 20, 200, 0);
    write_text(folder / "three.mtl", "newmtl red\nKd 1 1 1\nmap_Kd red.png\n"
                                     "newmtl green\nKd 1 1 1\nmap_Kd green.png\n"
                                     "newmtl plain\nKd 0.4 0.8 0.0\n"
                                     "newmtl red_again\nKd 0 0 1\nmap_Kd red.png\n");
    std::ostringstream obj;
    obj << "mtllib three.mtl\n";
    for (int q = 0; q < 4; ++q)
        obj << "v " << 2 * q << " 0 0\nv " << 2 * q + 1 << " 0 0\nv " << 2 * q + 1 << " 1 0\nv "
            << 2 * q << " 1 0\n";
    obj << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        << "vt 2.1 -1.9\nvt 2.9 -1.9\nvt 2.9 -1.1\nvt 2.1 -1.1\n";
    obj << "usemtl red\nf 1/1 2/2 3/3 4/4\n"
        << "usemtl green\nf 5/5 6/6 7/7 8/8\n"
        << "usemtl plain\nf 9/1 10/2 11/3 12/4\n"
        << "usemtl red_again\nf 13/1 14/2 15/3 16/4\n";
    write_text(folder / "three.obj", obj.str());
}

TEST(ImportMaterials, EachMaterialsTrianglesShowItsOwnCellOfTheImage)
{
    fs::path folder = scratch() / "three", dir = folder / "out";
    write_three_material_model(folder);
    // Named as users do, from the model's folder.
    ToolRun run = run_tool("import three.obj out", folder.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("atlas of 3 looks (2 textures, 1 colour) in cells of 128x128"),
              std::string::npos)
        << run.output;
    Loaded loaded;
    load_folder(dir, loaded);
    ASSERT_EQ(triangle_count, 8);
    // Triangles in model order: two per quad.  Every corner of a triangle
    // lies in one cell, and the texel under every corner and the centre is
    // the material's colour (red and green as the mesh texture shows them).
    const uint8_t want[4][2] = {{220, 30}, {20, 200}, {102, 204}, {220, 30}};
    for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE("triangle " + std::to_string(j));
        float centre[2] = {0, 0};
        int cell[2] = {-1, -1};
        for (int c = 0; c < 3; ++c) {
            const float *uv = mesh_texcoords[mesh_triangles[j][c]];
            for (int k = 0; k < 2; ++k) {
                ASSERT_GE(uv[k], 0.0f);
                ASSERT_LE(uv[k], 1.0f);
                int in = (int)(uv[k] * 2.0f);
                if (c == 0)
                    cell[k] = in;
                EXPECT_EQ(in, cell[k]) << "corner " << c << " leaves the cell";
                centre[k] += uv[k] / 3;
            }
            const uint8_t *t = loaded.at(uv[0], uv[1]);
            EXPECT_NEAR(t[0], want[j / 2][0], 3) << "corner " << c;
            EXPECT_NEAR(t[1], want[j / 2][1], 3) << "corner " << c;
        }
        const uint8_t *t = loaded.at(centre[0], centre[1]);
        EXPECT_NEAR(t[0], want[j / 2][0], 3);
        EXPECT_NEAR(t[1], want[j / 2][1], 3);
        EXPECT_EQ(t[2], 0);
    }
    // The green quad's coordinates, two repeats out, are brought in: they
    // span 0.8 of its cell like they spanned 0.8 of the texture.
    float lo = 1, hi = 0;
    for (int j = 2; j < 4; ++j)
        for (int c = 0; c < 3; ++c) {
            lo = std::fmin(lo, mesh_texcoords[mesh_triangles[j][c]][0]);
            hi = std::fmax(hi, mesh_texcoords[mesh_triangles[j][c]][0]);
        }
    EXPECT_NEAR(hi - lo, 0.8 * 127 / 256, 1e-4);
}

TEST(ImportMaterials, UntexturedModelsGetTheirColoursOrTheDefaultTexture)
{
    fs::path folder = scratch() / "colours";
    write_text(folder / "one.mtl", "newmtl only\nKd 0.75 0.5 0.25\n");
    write_text(folder / "one.obj",
               "mtllib one.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl only\nf 1 2 3\n");
    write_text(folder / "bare.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\n");
    ToolRun one = run_tool("import " + quoted(folder / "one.obj") + " " + quoted(folder / "one"));
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_NE(one.output.find("the material's colour"), std::string::npos) << one.output;
    Loaded loaded;
    load_folder(folder / "one", loaded);
    for (int i = 0; i < 65536; ++i) {  // one colour everywhere
        ASSERT_EQ(loaded.texels[4 * i], 191);
        ASSERT_EQ(loaded.texels[4 * i + 1], 128);
    }
    ToolRun bare =
        run_tool("import " + quoted(folder / "bare.obj") + " " + quoted(folder / "bare"));
    ASSERT_EQ(bare.status, 0) << bare.output;
    EXPECT_NE(bare.output.find("default mesh texture"), std::string::npos) << bare.output;
    EXPECT_EQ(read_file(folder / "bare" / "kar.raw"), assets::make_mesh_image());
    // No texture coordinates: projected, so the default texture shows its
    // pattern instead of one texel.
    load_folder(folder / "bare", loaded);
    float lo = 9, hi = -9;
    for (int i = 0; i < vertex_count; ++i) {
        lo = std::fmin(lo, mesh_texcoords[i][0]);
        hi = std::fmax(hi, mesh_texcoords[i][0]);
    }
    EXPECT_FLOAT_EQ(hi - lo, 2.0f);
}

TEST(ImportMaterials, TexturesOutsideTheModelsFolderOrBeyondTheBudgetAreNotUsed)
{
    fs::path folder = scratch() / "reach";
    write_solid_png(scratch() / "reach-outside.png", 4, 4, 255, 0, 0);
    // A PNG whose header declares 20000 x 20000 pixels (the data is cut).
    std::vector<uint8_t> bomb;
    auto chunk = [&](const char *type, const std::vector<uint8_t> &data) {
        uint32_t n = (uint32_t)data.size();
        for (int k = 3; k >= 0; --k)
            bomb.push_back((uint8_t)(n >> (8 * k)));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : body) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        crc ^= 0xFFFFFFFFu;
        bomb.insert(bomb.end(), body.begin(), body.end());
        for (int k = 3; k >= 0; --k)
            bomb.push_back((uint8_t)(crc >> (8 * k)));
    };
    bomb = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk("IHDR", {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 2, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9C, 0x63, 0, 0});
    chunk("IEND", {});
    fs::create_directories(folder);
    write_bytes(folder / "bomb.png", bomb);
    write_text(folder / "reach.mtl", "newmtl out\nKd 0 1 0\nmap_Kd ../reach-outside.png\n"
                                     "newmtl big\nKd 1 0 0\nmap_Kd bomb.png\n");
    write_text(folder / "reach.obj", "mtllib absent.mtl\nmtllib /nowhere/absolute.mtl\nmtllib "
                                     "reach.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\n"
                                     "usemtl out\nf 1/1 2/1 3/1\nusemtl big\nf 2/1 4/1 3/1\n");
    ToolRun run = run_tool("import reach.obj out", folder.string());
    ASSERT_EQ(run.status, 0) << run.output;
    // A material library that is not there is named as missing, not as outside.
    EXPECT_EQ(run.output.find("absent.mtl', named by the model, lies outside"), std::string::npos)
        << run.output;
    for (const char *word : {"'absent.mtl', named by the model, is not in its folder",
                             "'nowhere/absolute.mtl', named by the model, is not in its folder",
                             "'../reach-outside.png' lies outside the model's folder",
                             "20000 x 20000", "8192", "atlas of 2 looks (0 textures, 2 colours)"})
        EXPECT_NE(run.output.find(word), std::string::npos)
            << "'" << word << "' missing in: " << run.output;
    Loaded loaded;
    load_folder(folder / "out", loaded);
    // The texture command refuses the bomb from its header, and says why.
    ToolRun texture = run_tool("texture " + quoted(folder / "bomb.png") + " " +
                               quoted(folder / "b.raw") + " --for mesh");
    EXPECT_EQ(texture.status, 1);
    EXPECT_NE(
        texture.output.find("declares 20000 x 20000 pixels; at most 67 megapixels (8192 x 8192)"),
        std::string::npos)
        << texture.output;
    EXPECT_FALSE(fs::exists(folder / "b.raw"));
}

// A grid of quads with a texture seam down the middle: the left half's u
// runs 0 to 0.5, the right half's 0.6 to 1.1, so the middle column of
// positions has two vertex records.
std::string seam_grid_obj(int n)
{
    std::ostringstream obj;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            obj << "v " << x << " " << y << " " << 0.02 * std::sin(x * 0.3) * std::cos(y * 0.2)
                << "\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            obj << "vt " << (x <= n / 2 ? x : x + 0.1 * n) / n << " " << (double)y / n << "\n";
    for (int y = 0; y <= n; ++y)  // the right half's copy of the middle column
        obj << "vt " << (n / 2 + 0.1 * n) / n << " " << (double)y / n << "\n";
    int column = (n + 1) * (n + 1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int a = y * (n + 1) + x + 1;
            int corners[4] = {a, a + 1, a + n + 2, a + n + 1};
            obj << "f";
            for (int c = 0; c < 4; ++c) {
                int v = corners[c], t = v;
                if (x == n / 2 && (c == 0 || c == 3))
                    t = column + (c == 0 ? y : y + 1) + 1;
                obj << " " << v << "/" << t;
            }
            obj << "\n";
        }
    return obj.str();
}

TEST(ImportSimplify, ReducesBeyondTheStoreKeepingSeamsAndOutline)
{
    fs::path model = scratch() / "seam.obj", out = scratch() / "seam.3d";
    write_text(model, seam_grid_obj(100));  // 10302 vertices, 20000 triangles
    ToolRun refused = run_tool("mesh --no-simplify " + quoted(model) + " " + quoted(out));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("10302 vertices"), std::string::npos) << refused.output;
    ToolRun run = run_tool("mesh " + quoted(model) + " " + quoted(out));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char *word :
         {"10302 vertices", "20000 triangles", "simplified with meshoptimizer", "estimated error"})
        EXPECT_NE(run.output.find(word), std::string::npos)
            << "'" << word << "' missing in: " << run.output;
    vertex_count = triangle_count = 0;
    ASSERT_TRUE(try_load_mesh_file(out.string().c_str())) << load_failure;
    EXPECT_LE(triangle_count, 5000);
    EXPECT_GT(triangle_count, 4000);  // as close to the store as the method gets
    EXPECT_LE(vertex_count, 5000);
    // No triangle crosses the seam: its corners are all left (u <= 0.5)
    // or all right (u >= 0.6).
    for (int j = 0; j < triangle_count; ++j) {
        int left = 0;
        for (int c = 0; c < 3; ++c) {
            float u = mesh_texcoords[mesh_triangles[j][c]][0];
            ASSERT_TRUE(u <= 0.5f + 1e-6f || u >= 0.6f - 1e-6f) << u;
            left += u <= 0.5f + 1e-6f;
        }
        ASSERT_TRUE(left == 0 || left == 3) << "triangle " << j << " crosses the seam";
    }
    // The outline stays: the four corners of the grid are still there.
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (int i = 0; i < vertex_count; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::fmin(lo[k], mesh_positions[i][k]);
            hi[k] = std::fmax(hi[k], mesh_positions[i][k]);
        }
    double half = assets::default_mesh_half_extent() * MESH_SCALE;
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(lo[k], -half, 1e-3 * half);
        EXPECT_NEAR(hi[k], half, 1e-3 * half);
    }
    for (double x : {-half, half})
        for (double y : {-half, half}) {
            bool found = false;
            for (int i = 0; i < vertex_count && !found; ++i)
                found = std::fabs(mesh_positions[i][0] - x) < 1e-3 * half &&
                        std::fabs(mesh_positions[i][1] - y) < 1e-3 * half;
            EXPECT_TRUE(found) << "corner " << x << ", " << y;
        }
}

TEST(ImportErrors, NonFiniteCoordinatesAreNamedAsSuch)
{
    for (const char *value : {"inf", "nan", "1e39"}) {  // 1e39 is beyond single precision
        SCOPED_TRACE(value);
        fs::path model = scratch() / "nonfinite.obj";
        write_text(model, std::string("v 0 0 0\nv 1 0 0\nv 0 ") + value + " 0\nf 1 2 3\n");
        for (const char *command : {"mesh", "import"}) {
            ToolRun run = run_tool(std::string(command) + " " + quoted(model) + " " +
                                   quoted(scratch() / "nf"));
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.output.find("nonfinite.obj: the model has non-finite coordinates"),
                      std::string::npos)
                << run.output;
        }
    }
}

TEST(ImportErrors, TheFolderKeepsItsShellImage)
{
    fs::path folder = scratch() / "keep";
    write_text(folder / "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::vector<uint8_t> mine(262144, 0x5A);
    fs::create_directories(folder / "out");
    write_bytes(folder / "out" / "sp_txt1.raw", mine);
    ToolRun run = run_tool("import " + quoted(folder / "tri.obj") + " " + quoted(folder / "out"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("sp_txt1.raw: kept"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(folder / "out" / "sp_txt1.raw"), mine);
}

// ---- Pictures ---------------------------------------------------------------

// Pixels of the given TurboJPEG format as a JPEG of quality 95 (empty if
// TurboJPEG refuses them).
std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t> &pixels, int width, int height,
                                 int format, int subsampling)
{
    tjhandle handle = tjInitCompress();
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    int ok = tjCompress2(handle, pixels.data(), width, 0, height, format, &jpeg, &size, subsampling,
                         95, 0);
    std::vector<uint8_t> out;
    if (ok == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::vector<uint8_t> make_jpeg(int width, int height, const std::vector<uint8_t> &rgb)
{
    return encode_jpeg(rgb, width, height, TJPF_RGB, TJSAMP_444);
}

TEST(Pictures, JpegShowsInTheTextureAndAHugeOneIsRefusedFromItsHeader)
{
    // Four quadrants of colour, as a JPEG.
    const uint8_t colours[4][3] = {{200, 60, 120}, {30, 220, 90}, {90, 10, 250}, {250, 240, 5}};
    int w = 96, h = 64;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&rgb[3 * (y * w + x)], colours[(y >= h / 2) * 2 + (x >= w / 2)], 3);
    std::vector<uint8_t> jpeg = make_jpeg(w, h, rgb);
    ASSERT_FALSE(jpeg.empty());
    fs::path path = scratch() / "quadrants.jpg", raw = scratch() / "quadrants.raw";
    write_bytes(path, jpeg);
    ToolRun run = run_tool("texture " + quoted(path) + " " + quoted(raw) + " --for mesh");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("96x64 picture"), std::string::npos) << run.output;
    static unsigned char buffer[TEXTURE_BYTES];
    ASSERT_TRUE(try_load_raw_file(raw.string().c_str(), buffer, TEXTURE_BYTES)) << load_failure;
    rewrite_mesh_image(buffer);
    const int centres[4][2] = {{64, 64}, {192, 64}, {64, 192}, {192, 192}};
    for (int q = 0; q < 4; ++q) {
        const unsigned char *got = &buffer[4 * (centres[q][1] * 256 + centres[q][0])];
        EXPECT_NEAR(got[0], colours[q][0], 6) << "quadrant " << q;
        EXPECT_NEAR(got[1], colours[q][1], 6) << "quadrant " << q;
        EXPECT_EQ(got[2], 0);
    }
    // The same JPEG with its frame header saying 60000 x 60000.
    std::vector<uint8_t> huge = jpeg;
    bool patched = false;
    for (size_t i = 2; i + 9 < huge.size() && !patched; ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 60000 >> 8;
            huge[i + 6] = huge[i + 8] = 60000 & 0xFF;
            patched = true;
        }
    ASSERT_TRUE(patched);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(
        assets::decode_picture(huge.data(), huge.size(), "huge.jpg", pixels, width, height, error));
    EXPECT_NE(error.find("huge.jpg: the picture declares 60000 x 60000 pixels"), std::string::npos)
        << error;
    EXPECT_TRUE(pixels.empty());
    // Budget edges: a side beyond 16384 alone, or the pixels beyond 8192^2.
    struct Size {
        long long w, h;
        bool ok;
    } sizes[] = {{8192, 8192, true},
                 {16384, 4096, true},
                 {16385, 1, false},
                 {8193, 8192, false},
                 {0, 5, false}};
    for (const Size &s : sizes)
        EXPECT_EQ(assets::picture_size_allowed(s.w, s.h, "p", error), s.ok) << s.w << " x " << s.h;
}

TEST(Pictures, WhatIsNoPictureIsRefused)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    const std::vector<uint8_t> inputs[] = {{},
                                           {'G', 'I', 'F', '8', '9', 'a'},
                                           {0xFF, 0xD8, 0xFF, 0xE0, 0, 3},
                                           {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}};
    for (const std::vector<uint8_t> &in : inputs) {
        EXPECT_FALSE(
            assets::decode_picture(in.data(), in.size(), "x.pic", pixels, width, height, error));
        EXPECT_EQ(error.rfind("x.pic: ", 0), 0u) << error;
    }
}

// ---- Many textures ----------------------------------------------------------

// A picture of its own for texture i: gradients down and across and fine
// stripes, so that another filter or cell size gives other bytes.
std::vector<uint8_t> texture_picture(int i, int side)
{
    std::vector<uint8_t> rgb((size_t)side * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t *p = &rgb[3 * ((size_t)y * side + x)];
            p[0] = (uint8_t)(y * 200 / (side - 1) + ((x / 3 + y / 5 + i) % 2) * 50);
            p[1] = (uint8_t)(x * 255 / (side - 1) + 29 * i);
            p[2] = (uint8_t)(90 + 17 * i);
        }
    return rgb;
}

// quads.obj in folder: one quad per material, material k ("m<k>") given by
// the lines of its MTL entry.
void write_quads_model(const fs::path &folder, const std::vector<std::string> &materials)
{
    std::ostringstream mtl, obj;
    obj << "mtllib quads.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    for (size_t k = 0; k < materials.size(); ++k) {
        mtl << "newmtl m" << k << "\n" << materials[k] << "\n";
        obj << "v " << 2 * k << " 0 0\nv " << 2 * k + 1 << " 0 0\nv " << 2 * k + 1 << " 1 0\nv "
            << 2 * k << " 1 0\n";
    }
    for (size_t k = 0; k < materials.size(); ++k)
        obj << "usemtl m" << k << "\nf " << 4 * k + 1 << "/1 " << 4 * k + 2 << "/2 " << 4 * k + 3
            << "/3 " << 4 * k + 4 << "/4\n";
    write_text(folder / "quads.mtl", mtl.str());
    write_text(folder / "quads.obj", obj.str());
}

// The mesh image of an n x n atlas: each textured cell is its picture as the
// texture command resamples it, to the cell's side; the others their colour.
struct CellLook {
    fs::path picture;  // empty: the colour
    uint8_t colour[3];
};

std::vector<uint8_t> expected_atlas(const std::vector<CellLook> &cells, int n)
{
    int side = 256 / n;
    std::vector<uint8_t> atlas(262144, 0);
    for (size_t c = 0; c < cells.size(); ++c) {
        std::vector<uint8_t> small;
        if (!cells[c].picture.empty()) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            std::string error;
            EXPECT_TRUE(assets::decode_picture_file(cells[c].picture.string(), rgba, w, h, error))
                << error;
            small = assets::resample_picture(rgba, w, h, side, side);
        }
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t *p =
                    &atlas[4 * ((size_t)((int)(c / n) * side + y) * 256 + (int)(c % n) * side + x)];
                if (small.empty())
                    std::memcpy(p, cells[c].colour, 3), p[3] = 255;
                else
                    std::memcpy(p, &small[4 * ((size_t)y * side + x)], 4);
            }
    }
    return assets::picture_to_image(atlas, 256, 256, assets::Role::mesh);
}

// Address space this process has mapped now.
uint64_t address_space_in_use()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * (uint64_t)sysconf(_SC_PAGESIZE);
}

TEST(ImportMaterials, ManyLargeTexturesTakeTheMemoryOfOne)
{
    // Eight distinct 2048 x 2048 textures, 16 MiB each decoded (128 MiB
    // together), imported with 64 MiB of address space beyond what this
    // process holds: each is resampled into its cell and freed before the
    // next is decoded.
    fs::path folder = scratch() / "many";
    fs::create_directories(folder);
    std::vector<std::string> materials;
    std::vector<CellLook> cells;
    for (int i = 0; i < 8; ++i) {
        std::string name = "t" + std::to_string(i) + ".jpg";
        std::vector<uint8_t> jpeg = make_jpeg(2048, 2048, texture_picture(i, 2048));
        ASSERT_FALSE(jpeg.empty());
        write_bytes(folder / name, jpeg);
        materials.push_back("Kd 1 1 1\nmap_Kd " + name);
        cells.push_back({folder / name, {0, 0, 0}});
    }
    write_quads_model(folder, materials);
    assets::IsolationLimits limits = assets::import_limits();
    if (assets::memory_limit_applies())
        limits.memory_bytes = address_space_in_use() + (64ull << 20);
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    std::string error;
    ASSERT_TRUE(assets::import_model_isolated((folder / "quads.obj").string(),
                                              assets::ImportOptions{}, mesh, image, report, error,
                                              limits))
        << error;
    EXPECT_EQ(report.texture_used, "an atlas of 8 looks (8 textures, 0 colours) in cells of 85x85");
    EXPECT_TRUE(image == expected_atlas(cells, 3))
        << "the cells are not the textures resampled as before";
}

TEST(ImportMaterials, ATextureFoundUnreadableOnlyWhenDecodedStillGetsCellsOfTheRightSize)
{
    // Five materials name five looks (a 3 x 3 grid), but the PNG of the
    // third is cut short: its material shows its colour, which the fifth
    // has too, so four looks remain and the cells are 128 wide.
    fs::path folder = scratch() / "cut";
    fs::create_directories(folder);
    std::vector<CellLook> cells;
    for (int i = 0; i < 3; ++i) {
        write_bytes(folder / ("t" + std::to_string(i) + ".jpg"),
                    make_jpeg(96, 80, texture_picture(i, 96)));
        cells.push_back({folder / ("t" + std::to_string(i) + ".jpg"), {0, 0, 0}});
    }
    std::vector<uint8_t> rgb = texture_picture(7, 64);
    std::string error;
    ASSERT_TRUE(write_png_file((folder / "cut.png").string(), 64, 64, 3, rgb.data(), error))
        << error;
    fs::resize_file(folder / "cut.png", fs::file_size(folder / "cut.png") / 2);
    write_quads_model(folder, {"Kd 1 1 1\nmap_Kd t0.jpg", "Kd 1 1 1\nmap_Kd t1.jpg",
                               "Kd 0.2 0.4 0.6\nmap_Kd cut.png", "Kd 1 1 1\nmap_Kd t2.jpg",
                               "Kd 0.2 0.4 0.6"});
    cells.insert(cells.begin() + 2, CellLook{fs::path(), {51, 102, 153}});
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    ASSERT_TRUE(assets::import_model((folder / "quads.obj").string(), assets::ImportOptions{}, mesh,
                                     image, report, error))
        << error;
    EXPECT_EQ(report.texture_used,
              "an atlas of 4 looks (3 textures, 1 colour) in cells of 128x128");
    EXPECT_TRUE(image == expected_atlas(cells, 2));
    int told = 0;
    for (const std::string &d : report.dropped)
        told += d.find("cut.png") != std::string::npos;
    EXPECT_EQ(told, 1) << "the unreadable texture is reported once";
}

}  // namespace

// A texture with partial alpha is composited over black once, whether it is
// the model's only texture or one cell of an atlas: its texels show the same
// colour either way (not darkened a second time in the atlas).
TEST(ImportMaterials, PartialAlphaIsCompositedOnceInAnAtlas)
{
    fs::path folder = scratch() / "half-alpha";
    fs::create_directories(folder);
    std::vector<uint8_t> half(16 * 16 * 4);
    for (size_t i = 0; i < half.size(); i += 4) {
        half[i] = 200;
        half[i + 1] = 100;
        half[i + 2] = 0;
        half[i + 3] = 128;
    }
    std::string error;
    ASSERT_TRUE(write_png_file((folder / "half.png").string(), 16, 16, 4, half.data(), error))
        << error;
    write_solid_png(folder / "green.png", 16, 16, 20, 200, 0);
    const char *quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 3 1 0\nv 2 1 0\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    write_text(folder / "one.mtl", "newmtl half\nKd 1 1 1\nmap_Kd half.png\n");
    write_text(folder / "one.obj",
               std::string("mtllib one.mtl\n") + quad + "usemtl half\nf 1/1 2/2 3/3 4/4\n");
    write_text(folder / "two.mtl", "newmtl half\nKd 1 1 1\nmap_Kd half.png\n"
                                   "newmtl green\nKd 1 1 1\nmap_Kd green.png\n");
    write_text(folder / "two.obj",
               std::string("mtllib two.mtl\n") + quad +
                   "usemtl half\nf 1/1 2/2 3/3 4/4\nusemtl green\nf 5/1 6/2 7/3 8/4\n");
    // 200 and 100 at alpha 128/255 over black.
    const double want_red = 200 * 128 / 255.0, want_green = 100 * 128 / 255.0;
    for (const char *name : {"one", "two"}) {
        SCOPED_TRACE(name);
        fs::path dir = folder / (std::string(name) + "-out");
        ToolRun run =
            run_tool("import " + quoted(folder / (std::string(name) + ".obj")) + " " + quoted(dir));
        ASSERT_EQ(run.status, 0) << run.output;
        Loaded loaded;
        load_folder(dir, loaded);
        // The centre of the first triangle, which shows the half-alpha texture.
        float centre[2] = {0, 0};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k)
                centre[k] += mesh_texcoords[mesh_triangles[0][c]][k] / 3;
        const uint8_t *t = loaded.at(centre[0], centre[1]);
        EXPECT_NEAR(t[0], want_red, 2);
        EXPECT_NEAR(t[1], want_green, 2);
    }
}

// ---- Careless and hostile input -------------------------------------------

namespace
{

// A data folder whose data file names are taken by a folder or a FIFO is
// refused, naming it (it used to say "sp_txt1.raw: kept" with status 0,
// or hang on the FIFO); nothing is written.
TEST(ImportErrors, DataFileNamesTakenByOtherKindsAreRefused)
{
    fs::path folder = scratch() / "kinds";
    write_text(folder / "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const char *name : {"sp_txt1.raw", "kar.raw", "kar1.3d"})
        for (bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(name) + (fifo ? " fifo" : " folder"));
            fs::path out = folder / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            if (fifo)
                ASSERT_EQ(mkfifo((out / name).c_str(), 0666), 0);
            else
                fs::create_directories(out / name);
            ToolRun run = run_tool("import " + quoted(folder / "tri.obj") + " " + quoted(out));
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find((out / name).string() + ": " +
                                      (fifo ? "not a regular file" : "a folder") +
                                      " has the name of a data file"),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1)
                << "something was written";
        }
}

// A model named through a symbolic link in another folder is read from the
// folder of its file, with the material library and texture beside it.
TEST(ImportErrors, AModelThatIsALinkReadsItsOwnFolder)
{
    fs::path real = scratch() / "linked-real", elsewhere = scratch() / "linked-elsewhere";
    write_solid_png(real / "red.png", 4, 4, 255, 0, 0);
    write_text(real / "m.mtl", "newmtl red\nmap_Kd red.png\n");
    write_text(real / "m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                               "usemtl red\nf 1/1 2/2 3/3\n");
    fs::create_directories(elsewhere);
    fs::create_symlink(real / "m.obj", elsewhere / "link.obj");
    ToolRun run =
        run_tool("import " + quoted(elsewhere / "link.obj") + " " + quoted(elsewhere / "out"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("red.png' (4x4)"), std::string::npos) << run.output;
    Loaded loaded;
    load_folder(elsewhere / "out", loaded);
    EXPECT_EQ(loaded.at(0.5f, 0.5f)[0], 255);  // red, as the mesh texture shows it
}

// Textures named in another case than their files, or with Windows'
// separators, as models made on Windows name them: where the exact name is
// missing, the one file of the model's folder (or of the subfolder named)
// whose name differs only in case is taken; two such files are refused in
// one line and the material's colour is used.  The texture is red, the
// material's colour green.
TEST(ImportMaterials, TexturesNamedInAnotherCaseOrWithBackslashesAreFound)
{
    struct Case {
        std::string named;                // map_Kd in the MTL
        std::vector<std::string> red;     // red pictures in the folder
        std::vector<std::string> others;  // blue pictures
        std::string says;                 // in the report
        bool textured;
    } cases[] = {
        {"RED.PNG", {"red.png"}, {}, "red.png' (4x4)", true},
        {"textures\\red.png", {"textures/red.png"}, {}, "textures/red.png' (4x4)", true},
        {"Textures\\RED.png", {"textures/Red.png"}, {}, "textures/Red.png' (4x4)", true},
        {"C:\\Users\\me\\Red.PNG", {"red.png"}, {}, "red.png' (4x4)", true},
        {"red.png", {"red.png"}, {"RED.png"}, "red.png' (4x4)", true},
        {"Red.png",
         {},
         {"red.png", "RED.PNG"},
         "texture 'Red.png' could be either of RED.PNG and red.png, which differ only in case",
         false},
        {"blue.png", {"red.png"}, {}, "texture 'blue.png' is not in the model's folder", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        fs::path folder = scratch() / ("case" + std::to_string(n++));
        for (const std::string &name : c.red)
            write_solid_png(folder / name, 4, 4, 255, 0, 0);
        for (const std::string &name : c.others)
            write_solid_png(folder / name, 4, 4, 0, 0, 255);
        write_text(folder / "m.mtl", "newmtl look\nKd 0 1 0\nmap_Kd " + c.named + "\n");
        write_text(folder / "m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\n"
                                     "vt 0 1\nusemtl look\nf 1/1 2/2 3/3\n");
        ToolRun run = run_tool("import m.obj out", folder.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        Loaded loaded;
        load_folder(folder / "out", loaded);
        const uint8_t *texel = loaded.at(0.5f, 0.5f);
        EXPECT_EQ(texel[0], c.textured ? 255 : 0) << "red";
        EXPECT_EQ(texel[1], c.textured ? 0 : 255) << "green";
    }
    // The test models' 3DS scene names IMAGE1.JPG beside IMAGE1.jpg.
    SKIP_WITHOUT_TEST_MODELS();
    ToolRun run =
        run_tool("import " + quoted(MODELS / "3DS/test1.3ds") + " " + quoted(scratch() / "test1"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(3 textures, 0 colours)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("dropped: the texture"), std::string::npos) << run.output;
}

// Two imports into one folder at once: the second is refused while the
// first holds the folder, and nothing of it is written.
TEST(ImportErrors, ASecondImportIntoTheSameFolderIsRefusedWhileTheFirstRuns)
{
    fs::path folder = scratch() / "locked", out = folder / "out";
    write_text(folder / "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    fs::create_directories(out);
    int held = open(out.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);  // as the first import holds it
    ToolRun refused = run_tool("import " + quoted(folder / "tri.obj") + " " + quoted(out));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("another import is writing this folder"), std::string::npos)
        << refused.output;
    EXPECT_TRUE(fs::is_empty(out));
    close(held);
    EXPECT_EQ(run_tool("import " + quoted(folder / "tri.obj") + " " + quoted(out)).status, 0);
}

// A model whose animation keys run past the declared duration (as exported
// game characters have): the geometry is imported, the animation dropped.
TEST(ImportErrors, AnimationTheLibraryWouldRefuseIsDroppedNotFatal)
{
    fs::path folder = scratch() / "walker";
    write_text(folder / "walker.mesh.xml",
               "<mesh><submeshes><submesh material=\"skin\" usesharedvertices=\"false\" "
               "use32bitindexes=\"false\" operationtype=\"triangle_list\">"
               "<faces count=\"1\"><face v1=\"0\" v2=\"1\" v3=\"2\"/></faces>"
               "<geometry vertexcount=\"3\"><vertexbuffer positions=\"true\">"
               "<vertex><position x=\"0\" y=\"0\" z=\"0\"/></vertex>"
               "<vertex><position x=\"1\" y=\"0\" z=\"0\"/></vertex>"
               "<vertex><position x=\"0\" y=\"1\" z=\"0\"/></vertex>"
               "</vertexbuffer></geometry></submesh></submeshes>"
               "<skeletonlink name=\"walker.skeleton\"/></mesh>\n");
    auto key = [](int time, int x) {
        return "<keyframe time=\"" + std::to_string(time) + "\"><translate x=\"" +
               std::to_string(x) +
               "\" y=\"0\" z=\"0\"/><rotate angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotate>"
               "<scale x=\"1\" y=\"1\" z=\"1\"/></keyframe>";
    };
    // The animation lasts 1; its second key is at 5.
    write_text(folder / "walker.skeleton.xml",
               "<skeleton><bones><bone id=\"0\" name=\"root\"><position x=\"0\" y=\"0\" z=\"0\"/>"
               "<rotation angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotation></bone></bones>"
               "<bonehierarchy/><animations><animation name=\"walk\" length=\"1\"><tracks>"
               "<track bone=\"root\"><keyframes>" +
                   key(0, 0) + key(5, 1) +
                   "</keyframes></track></tracks></animation></animations></skeleton>\n");
    ToolRun run =
        run_tool("import " + quoted(folder / "walker.mesh.xml") + " " + quoted(folder / "out"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("dropped: 1 animation"), std::string::npos) << run.output;
    Loaded loaded;
    load_folder(folder / "out", loaded);
    EXPECT_EQ(triangle_count, 1);
}

// Shapes that neither edge collapses nor clustering reduce still end
// inside the store: a zig-zag strip of 5001 vertices, 20000 triangles on
// one edge.
TEST(ImportSimplify, ShapesTheSimplifierCannotReduceStillFit)
{
    std::string strip, fan = "v 0 0 0\nv 0 0 1\n";
    for (int i = 0; i < 5001; ++i)
        strip += "v " + std::to_string(i * 0.5) + " " + std::to_string(i % 2) + " 0\n";
    for (int i = 1; i <= 4999; ++i)
        strip += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                 std::to_string(i + 2) + "\n";
    for (int i = 0; i < 20000; ++i) {
        double a = 6.283185307179586 * i / 20000;
        fan += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0.5\n";
    }
    for (int i = 0; i < 20000; ++i)
        fan += "f 1 2 " + std::to_string(i + 3) + "\n";
    for (const auto &model : {std::make_pair("strip.obj", strip), std::make_pair("fan.obj", fan)}) {
        SCOPED_TRACE(model.first);
        fs::path folder = scratch() / "unreducible";
        write_text(folder / model.first, model.second);
        ToolRun run =
            run_tool("import " + quoted(folder / model.first) + " " + quoted(folder / "out"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("since neither edge collapses nor clustering reduce this shape"),
                  std::string::npos)
            << run.output;
        Loaded loaded;
        load_folder(folder / "out", loaded);
        EXPECT_GT(triangle_count, 4000);
    }
}

// The report's counts agree with their words ("1 triangle"), and a fresh
// folder's shell picture is the default one, copied from the build's data
// rather than made again.
TEST(ImportReport, CountWordsAgreeAndTheShellPictureIsTheDefault)
{
    fs::path folder = scratch() / "one";
    write_text(folder / "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ToolRun run = run_tool("import " + quoted(folder / "tri.obj") + " " + quoted(folder / "out"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char *word : {"1 mesh placed", "3 vertices (one per", "pair), 1 triangle\n",
                             "kar1.3d: 3 vertices, 1 triangle\n"})
        EXPECT_NE(run.output.find(word), std::string::npos)
            << "'" << word << "' missing in: " << run.output;
    for (const char *wrong : {"1 triangles", "1 meshes", "1 textures", "1 colours"})
        EXPECT_EQ(run.output.find(wrong), std::string::npos) << run.output;
    EXPECT_EQ(read_file(folder / "out" / "sp_txt1.raw"), assets::make_shell_image());
}

// A file name that begins with a dash is given after --; before it, the
// tool says so instead of "DIR is required".
TEST(ImportErrors, ADashNameGoesAfterTheEndOfOptions)
{
    fs::path folder = scratch() / "dash";
    write_text(folder / "-dash.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ToolRun misread = run_tool("import -dash.obj out", folder.string());
    EXPECT_EQ(misread.status, 1);
    EXPECT_NE(misread.output.find("a file whose name begins with - goes after --"),
              std::string::npos)
        << misread.output;
    EXPECT_EQ(run_tool("import -- -dash.obj out", folder.string()).status, 0);
    EXPECT_TRUE(fs::exists(folder / "out" / "kar1.3d"));
}

// A 16-bit grey PNG of 4 x 4 pixels, optionally declaring a gamma of 1.0.
std::vector<uint8_t> grey16_png(uint16_t value, bool linear)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        return {};
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto *bytes = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, 4, 4, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (linear)
        png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    uint8_t row[8];
    for (int x = 0; x < 4; ++x)
        row[2 * x] = (uint8_t)(value >> 8), row[2 * x + 1] = (uint8_t)value;
    for (int y = 0; y < 4; ++y)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 16-bit PNG without colour chunks keeps its stored values (mid-grey
// 128 used to come out 186, as if it were linear); one that declares a
// gamma of 1.0 is converted.
TEST(Pictures, SixteenBitPngsKeepTheirStoredValues)
{
    struct Case {
        uint16_t stored;
        bool linear;
        int expected;
    } cases[] = {{128 * 257, false, 128},
                 {65535, false, 255},
                 {0, false, 0},
                 {257 * 40, false, 40},
                 {128 * 257, true, 186}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.linear ? " linear" : ""));
        std::vector<uint8_t> png = grey16_png(c.stored, c.linear), pixels;
        ASSERT_FALSE(png.empty());
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(assets::decode_picture(png.data(), png.size(), "grey.png", pixels, width,
                                           height, error))
            << error;
        ASSERT_EQ(pixels.size(), 64u);
        EXPECT_NEAR(pixels[0], c.expected, 2);
        EXPECT_EQ(pixels[0], pixels[2]);
        EXPECT_EQ(pixels[3], 255);
    }
}

// A 16 x 16 JPEG of one CMYK colour; TurboJPEG writes it as YCCK when
// asked for subsampling, as plain CMYK otherwise, with Adobe's marker.
std::vector<uint8_t> make_cmyk_jpeg(const uint8_t cmyk[4], bool ycck)
{
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], cmyk, 4);
    return encode_jpeg(pixels, 16, 16, TJPF_CMYK, ycck ? TJSAMP_420 : TJSAMP_444);
}

// CMYK and YCCK JPEGs (as print workflows save them, with Adobe's inverted
// values) come out as RGB; a JPEG of thousands of scans is refused before
// any is decoded.
TEST(Pictures, CmykJpegsBecomeRgbAndEndlessScansAreRefused)
{
    // Inverted: 255 is no ink.  Red is full magenta and yellow.
    const uint8_t red[4] = {255, 0, 0, 255}, dark_teal[4] = {0, 255, 255, 127};
    struct Case {
        const uint8_t *cmyk;
        bool ycck;
        int rgb[3];
    } cases[] = {
        {red, false, {255, 0, 0}}, {red, true, {255, 0, 0}}, {dark_teal, false, {0, 127, 127}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ycck ? "YCCK" : "CMYK");
        std::vector<uint8_t> jpeg = make_cmyk_jpeg(c.cmyk, c.ycck), pixels;
        ASSERT_FALSE(jpeg.empty());
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(assets::decode_picture(jpeg.data(), jpeg.size(), "print.jpg", pixels, width,
                                           height, error))
            << error;
        ASSERT_EQ(width, 16);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixels[4 * 136 + k], c.rgb[k], 4) << "channel " << k;
        EXPECT_EQ(pixels[4 * 136 + 3], 255);
    }
    // A progressive JPEG with its last scan repeated 5000 times.
    std::vector<uint8_t> rgb(64 * 64 * 3, 99), jpeg;
    tjhandle handle = tjInitCompress();
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(handle, rgb.data(), 64, 0, 64, TJPF_RGB, &data, &size, TJSAMP_444, 90,
                          TJFLAG_PROGRESSIVE),
              0);
    jpeg.assign(data, data + size);
    tjFree(data);
    tjDestroy(handle);
    size_t last_scan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last_scan = i;
    ASSERT_GT(last_scan, 0u);
    std::vector<uint8_t> scan(jpeg.begin() + (long)last_scan, jpeg.end() - 2),
        endless(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < 5000; ++i)
        endless.insert(endless.end(), scan.begin(), scan.end());
    endless.insert(endless.end(), {0xFF, 0xD9});
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(assets::decode_picture(endless.data(), endless.size(), "scans.jpg", pixels, width,
                                        height, error));
    EXPECT_NE(error.find("scans.jpg: the JPEG has 50"), std::string::npos) << error;
    EXPECT_NE(error.find("scans; at most 100 are decoded"), std::string::npos) << error;
    EXPECT_TRUE(assets::decode_picture(jpeg.data(), jpeg.size(), "progressive.jpg", pixels, width,
                                       height, error))
        << error;
}

}  // namespace
