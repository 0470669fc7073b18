// The image rewrites, the image loader and the mesh loader, including the
// failures the loaders refuse and the short and long files they accept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "tests/data_fixtures.h"
#include "tests/file_support.h"

#ifdef _WIN32
#include <direct.h>
#define chdir _chdir
#define mkdir(path, mode) _mkdir(path)
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

static unsigned char image[TEXTURE_BYTES];

struct rewrite_case {
    unsigned char in[4];
    unsigned char sphere[4];
    unsigned char mesh[4];
};

TEST(ImageRewrite, MovesBytesAsEachRoleNeeds)
{
    const rewrite_case cases[] = {
        {{0x11, 0x22, 0x33, 0x44}, {0x00, 0x33, 0x22, 0xFF}, {0x22, 0x11, 0x00, 0xFF}},
        // A zero fourth byte still gives an opaque texel.
        {{0x01, 0x02, 0x03, 0x00}, {0x00, 0x03, 0x02, 0xFF}, {0x02, 0x01, 0x00, 0xFF}},
        // The ignored bytes (p0 and p3 for the shells, p2 and p3 for the mesh).
        {{0xFF, 0x00, 0x00, 0xFF}, {0x00, 0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}},
        {{0x00, 0x00, 0xFF, 0x7F}, {0x00, 0xFF, 0x00, 0xFF}, {0x00, 0x00, 0x00, 0xFF}},
    };
    for (const rewrite_case &c : cases) {
        for (int i = 0; i < TEXTURE_BYTES; i++)
            image[i] = c.in[i % 4];
        rewrite_sphere_image(image);
        for (int i = 0; i < TEXTURE_BYTES; i++)
            ASSERT_EQ(image[i], c.sphere[i % 4]) << "sphere byte " << i;
        for (int i = 0; i < TEXTURE_BYTES; i++)
            image[i] = c.in[i % 4];
        rewrite_mesh_image(image);
        for (int i = 0; i < TEXTURE_BYTES; i++)
            ASSERT_EQ(image[i], c.mesh[i % 4]) << "mesh byte " << i;
    }
}

TEST(ImageLoad, ShortAndLongFilesAsFarAsTheyGo)
{
    bytes full(TEXTURE_BYTES + 100);
    for (size_t i = 0; i < full.size(); i++)
        full[i] = (unsigned char)(i * 7 + 1);
    const size_t lengths[] = {0, 1, 6, 1024, TEXTURE_BYTES - 1, TEXTURE_BYTES, TEXTURE_BYTES + 100};
    for (size_t length : lengths) {
        std::string path = write_file("image.raw", bytes(full.begin(), full.begin() + length));
        memset(image, 0, sizeof image);
        ASSERT_TRUE(try_load_raw_file(path.c_str(), image, TEXTURE_BYTES)) << load_failure;
        for (size_t i = 0; i < (size_t)TEXTURE_BYTES; i++)
            ASSERT_EQ(image[i], i < length ? full[i] : 0) << "length " << length << " byte " << i;
        // After the rewrite a missing pixel, or the missing part of one, is opaque black.
        rewrite_mesh_image(image);
        if (length + 4 <= (size_t)TEXTURE_BYTES) {
            const unsigned char *last = image + TEXTURE_BYTES - 4;
            EXPECT_EQ(last[0] | last[1] | last[2], 0);
            EXPECT_EQ(last[3], 255);
        }
    }
}

TEST(ImageLoad, RefusesWhatCannotBeRead)
{
    EXPECT_FALSE(try_load_raw_file((test_dir() + "absent.raw").c_str(), image, TEXTURE_BYTES));
    EXPECT_NE(strstr(load_failure, "absent.raw"), nullptr) << load_failure;
    EXPECT_NE(strstr(load_failure, strerror(ENOENT)), nullptr) << load_failure;

    // A folder where the file should be is a failed read, not an empty file.
    std::string folder = test_dir() + "folder.raw";
    mkdir(folder.c_str(), 0700);
    EXPECT_FALSE(try_load_raw_file(folder.c_str(), image, TEXTURE_BYTES));
    EXPECT_NE(strstr(load_failure, "folder.raw"), nullptr) << load_failure;
}

static const mesh_fixture three_vertices = {
    {1.0f, 10.0f, -2.5f, 4.0f, 5.0f, 6.0f, -7.0f, 8.0f, 0.0f},
    {0.25f, 0.5f, 1.0f, 0.0f, 0.75f, 1.5f},
    {0, 1, 2, 0xBEEF},
};

TEST(MeshLoad, ReadsAndScalesAWholeFile)
{
    bytes file = mesh_file(three_vertices);
    ASSERT_EQ(file.size(), 72u);
    file.insert(file.end(), {9, 9, 9, 9, 9});  // bytes after the last record are never read
    std::string path = write_file("kar1.3d", file);
    clear_mesh_store();
    ASSERT_TRUE(try_load_mesh_file(path.c_str())) << load_failure;
    EXPECT_EQ(vertex_count, 3);
    EXPECT_EQ(triangle_count, 1);
    EXPECT_EQ(mesh_positions[0][0], 0.3f);
    EXPECT_EQ(mesh_positions[0][1], 3.0f);
    EXPECT_EQ(mesh_positions[0][2], -0.75f);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(mesh_positions[i / 3][i % 3], (float)(three_vertices.positions[i] * 0.3));
    EXPECT_EQ(memcmp(mesh_texcoords, three_vertices.texcoords.data(), 24), 0);
    EXPECT_EQ(memcmp(mesh_triangles, three_vertices.triangles.data(), 8), 0);
    EXPECT_EQ(mesh_positions[3][0], 0.0f);
    EXPECT_EQ(mesh_triangles[1][0], 0);
}

struct short_case {
    size_t length;
    int vertices, triangles;
};

// The store's bytes of one section equal the file's as far as the file goes,
// and zero after that, also inside a record that the file cuts.
static void expect_prefix(const void *store, const bytes &file, size_t from, size_t size,
                          size_t length)
{
    const unsigned char *p = static_cast<const unsigned char *>(store);
    for (size_t i = 0; i < size; i++)
        ASSERT_EQ(p[i], from + i < length ? file[from + i] : 0) << "byte " << i;
}

TEST(MeshLoad, ShortFilesLeaveTheRestZero)
{
    mesh_fixture mesh = three_vertices;
    mesh.triangles = {1, 2, 1, 7, 0x0102, 0x0201, 0x0304, 0x0403};
    bytes full = mesh_file(mesh);  // 2 + 36 + 24 + 2 + 16 = 80 bytes
    ASSERT_EQ(full.size(), 80u);
    const short_case cases[] = {
        {0, 0, 0},  {1, 3, 0},  // one count byte: V is that byte
        {38, 3, 0},             // ends right after the positions
        {51, 3, 0},             // ends inside the texture coordinates
        {64, 3, 2},             // counts complete, no triangle records
        {73, 3, 2},             // ends inside the second triangle record
        {80, 3, 2},
    };
    for (const short_case &c : cases) {
        std::string path = write_file("kar1.3d", bytes(full.begin(), full.begin() + c.length));
        clear_mesh_store();
        ASSERT_TRUE(try_load_mesh_file(path.c_str())) << load_failure;
        SCOPED_TRACE(c.length);
        EXPECT_EQ(vertex_count, c.vertices);
        EXPECT_EQ(triangle_count, c.triangles);
        expect_prefix(mesh_texcoords, full, 38, 24, c.length);
        expect_prefix(mesh_triangles, full, 64, 16, c.length);
    }
}

TEST(MeshLoad, CountsAndCornersUpToTheStoreCapacity)
{
    // 0x88 0x13 is 5000: a full store, with corners up to 4999 even beyond V.
    mesh_fixture mesh;
    mesh.positions.assign(3 * MAX_MESH_VERTICES, 1.0f);
    mesh.texcoords.assign(2 * MAX_MESH_VERTICES, 0.5f);
    for (int j = 0; j < MAX_MESH_TRIANGLES; j++)
        mesh.triangles.insert(mesh.triangles.end(), {0, (unsigned short)j, 4999, 65535});
    bytes file = mesh_file(mesh);
    ASSERT_EQ(file[0], 0x88);
    ASSERT_EQ(file[1], 0x13);
    clear_mesh_store();
    ASSERT_TRUE(try_load_mesh_file(write_file("kar1.3d", file).c_str())) << load_failure;
    EXPECT_EQ(vertex_count, MAX_MESH_VERTICES);
    EXPECT_EQ(triangle_count, MAX_MESH_TRIANGLES);
    EXPECT_EQ(mesh_positions[4999][2], (float)0.3);
    EXPECT_EQ(mesh_triangles[4999][1], 4999);

    mesh_fixture small = three_vertices;
    small.triangles = {0, 1, 4999, 0};
    clear_mesh_store();
    EXPECT_TRUE(try_load_mesh_file(write_file("kar1.3d", mesh_file(small)).c_str()));
}

struct refusal_case {
    const char *what;
    bytes file;
    const char *message;
};

static bytes counts_only(unsigned short v, unsigned short t)
{
    bytes out(4 + 20 * v, 0);
    out[0] = (unsigned char)v;
    out[1] = (unsigned char)(v >> 8);
    out[2 + 20 * v] = (unsigned char)t;
    out[3 + 20 * v] = (unsigned char)(t >> 8);
    return out;
}

TEST(MeshLoad, RefusesWhatWouldOverrunTheStore)
{
    mesh_fixture bad_corner = three_vertices;
    bad_corner.triangles = {0, 1, 2, 0, 2, 5000, 1, 0};
    mesh_fixture high_corner = three_vertices;
    high_corner.triangles = {65535, 1, 2, 0};
    const refusal_case cases[] = {
        {"vertices", counts_only(5001, 0), "vertex count 5001"},
        {"vertices at most", {0xFF, 0xFF}, "vertex count 65535"},
        {"triangles", counts_only(3, 5001), "triangle count 5001"},
        {"corner", mesh_file(bad_corner), "triangle 1 has corner index 5000"},
        {"corner first", mesh_file(high_corner), "triangle 0 has corner index 65535"},
    };
    for (const refusal_case &c : cases) {
        clear_mesh_store();
        EXPECT_FALSE(try_load_mesh_file(write_file("kar1.3d", c.file).c_str())) << c.what;
        EXPECT_NE(strstr(load_failure, "kar1.3d"), nullptr) << load_failure;
        EXPECT_NE(strstr(load_failure, c.message), nullptr) << load_failure;
        EXPECT_NE(strstr(load_failure, "5000"), nullptr) << load_failure;
    }
    std::string folder = test_dir() + "mesh-folder";
    mkdir(folder.c_str(), 0700);
    EXPECT_FALSE(try_load_mesh_file(folder.c_str()));
    EXPECT_NE(strstr(load_failure, "mesh-folder"), nullptr) << load_failure;
    EXPECT_FALSE(try_load_mesh_file((test_dir() + "absent.3d").c_str()));
    EXPECT_NE(strstr(load_failure, "absent.3d"), nullptr) << load_failure;
}

// The public loaders end the process with status 1 and one line naming the file.
TEST(LoadFailureDeathTest, EndsTheProcessNamingTheFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string empty = test_dir() + "empty-folder";
    mkdir(empty.c_str(), 0700);
    ASSERT_EQ(chdir(empty.c_str()), 0);
    EXPECT_EXIT(load_mesh(), testing::ExitedWithCode(1),
                "^shellwave: cannot open kar1\\.3d: .+\n$");
    EXPECT_EXIT(load_raw_file("kar.raw", image, TEXTURE_BYTES), testing::ExitedWithCode(1),
                "^shellwave: cannot open kar\\.raw: .+\n$");
    write_file("empty-folder/kar1.3d", counts_only(6000, 0));
    EXPECT_EXIT(load_mesh(), testing::ExitedWithCode(1),
                "^shellwave: kar1\\.3d: vertex count 6000 is more .*\n$");
}
