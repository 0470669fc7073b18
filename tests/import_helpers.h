// The import tests' helpers (test_import.cpp, test_import_materials.cpp,
// test_import_pictures.cpp): the real models' folder, a scratch folder,
// pictures written as files, and a data folder read back with the program's
// loaders.
#ifndef SHELLWAVE_TESTS_IMPORT_HELPERS_H
#define SHELLWAVE_TESTS_IMPORT_HELPERS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/file_support.h"

namespace import_tests
{

namespace fs = std::filesystem;

// The file helpers every import test takes.
using tool_tests::quoted;
using tool_tests::run_tool;
using tool_tests::ToolRun;
using tool_tests::write_bytes;
using tool_tests::write_text;

const fs::path MODELS = "/usr/share/assimp/models";  // Debian's assimp-testmodels

#define SKIP_WITHOUT_TEST_MODELS()                                                                 \
    if (!fs::is_directory(MODELS))                                                                 \
    GTEST_SKIP()                                                                                   \
        << "the real models are not installed (" << MODELS                                         \
        << " is missing): install Debian's assimp-testmodels (scripts/install-deps.sh --all)"

// The scratch folder of the import tests.
fs::path scratch();

// A PNG file of width x height pixels of one colour, its folders made.
void write_solid_png(const fs::path &path, int width, int height, uint8_t r, uint8_t g, uint8_t b);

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
void load_folder(const fs::path &dir, Loaded &loaded);

// Pixels of the given TurboJPEG format as a JPEG of quality 95 (empty if
// TurboJPEG refuses them).
std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t> &pixels, int width, int height,
                                 int format, int subsampling);
// RGB pixels as such a JPEG, without subsampling.
std::vector<uint8_t> make_jpeg(int width, int height, const std::vector<uint8_t> &rgb);

}  // namespace import_tests

#endif
