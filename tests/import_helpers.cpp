// The import tests' helpers (import_helpers.h).
#include "tests/import_helpers.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstring>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "tools/common/png_file.h"

namespace import_tests
{

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-import-test");
}

void write_solid_png(const fs::path &path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    fs::create_directories(path.parent_path());
    // Casting width first makes the whole product size_t; a 2 x 3 picture gets 24 bytes, four per
    // pixel.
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

// A failed ASSERT returns from this function alone, so the caller runs on with loaded.texels as it
// was.
void load_folder(const fs::path &dir, Loaded &loaded)
{
    // The mesh store is global: clearing it keeps an earlier test's mesh from passing for this
    // one.
    vertex_count = triangle_count = 0;
    std::memset(mesh_positions, 0, sizeof mesh_positions);
    std::memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    std::memset(mesh_triangles, 0, sizeof mesh_triangles);
    ASSERT_TRUE(try_load_mesh_file((dir / "kar1.3d").string().c_str())) << load_failure;
    ASSERT_GT(triangle_count, 0);
    // Both counts must be proved within the store before the loops below use them as array bounds.
    ASSERT_LE(vertex_count, MAX_MESH_VERTICES);
    ASSERT_LE(triangle_count, MAX_MESH_TRIANGLES);
    for (int j = 0; j < triangle_count; ++j)
        for (int c = 0; c < 3; ++c)
            ASSERT_LT(mesh_triangles[j][c], vertex_count) << "triangle " << j;
    for (int i = 0; i < vertex_count; ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(std::isfinite(mesh_positions[i][k])) << "vertex " << i;
    // 262144 is 256 x 256 pixels of 4 bytes.
    for (const char *name : {"kar.raw", "sp_txt1.raw"})
        ASSERT_EQ(fs::file_size(dir / name), 262144u) << name;
    static unsigned char buffer[TEXTURE_BYTES];
    ASSERT_TRUE(try_load_raw_file((dir / "kar.raw").string().c_str(), buffer, TEXTURE_BYTES))
        << load_failure;
    // Works in place, so the copy into texels has to come after it.
    rewrite_mesh_image(buffer);
    loaded.texels.assign(buffer, buffer + TEXTURE_BYTES);
}

// TurboJPEG is not told the vector's length: pixels must hold height full rows, e.g. 24 bytes for
// 4 x 2 in RGB.
std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t> &pixels, int width, int height,
                                 int format, int subsampling)
{
    tjhandle handle = tjInitCompress();
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    // With jpeg null and size 0, TurboJPEG allocates the output itself, hence tjFree below; the 0
    // after width is the pitch, meaning rows without padding.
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

}  // namespace import_tests
