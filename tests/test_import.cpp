// Tests of `shellwave-assets import` and the picture decoding: real models
// of every common format (from Debian's assimp-testmodels) and small
// fixtures made here come out as a data folder that the program's own
// loaders accept; scene transforms, materials, texture seams and the
// simplification do what docs/own-models.md says; huge pictures are refused from
// their header.
//
// The materials' tests are in test_import_materials.cpp, the pictures' in
// test_import_pictures.cpp; their helpers in import_helpers.h.
#include "tools/assets/assets.h"
#include "tests/file_support.h"
#include "tests/import_helpers.h"

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace
{

using namespace import_tests;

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

// ---- Careless and hostile input -------------------------------------------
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

}  // namespace
