// Tests of `shellwave-assets import`: the materials of a model become the
// mesh image (one texture, a colour, or an atlas of cells), within the
// memory of one decoded picture however many textures there are; textures
// outside the model's folder or beyond the budget are not used, those
// named in another case are found.
#include "tools/assets/assets.h"
#include "tools/assets/import/isolated_import.h"
#include "tools/assets/import/model_import.h"
#include "tools/assets/picture.h"
#include "tools/common/png_file.h"
#include "tests/file_support.h"
#include "tests/import_helpers.h"

#include "src/common/shellwave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
namespace
{

using namespace import_tests;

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

}  // namespace
