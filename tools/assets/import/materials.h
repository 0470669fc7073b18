// shellwave-assets, the model import: the materials and their pictures.
// What each material in use shows (its texture, embedded or a file in the
// model's folder, or its colour), the distinct looks, and the grid of cells
// the mesh image packs them into.
#ifndef SHELLWAVE_IMPORT_MATERIALS_H
#define SHELLWAVE_IMPORT_MATERIALS_H

#include "tools/assets/assets.h"
#include "tools/assets/import/folder_access.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct aiScene;

namespace assets::model_import {

const int ATLAS_CELLS_LIMIT = 256;  // a 16 x 16 grid of 16-pixel cells

// What one material shows: a picture, or a colour.
struct Look {
    bool textured = false;
    std::string key;               // same key, same look
    std::vector<uint8_t> picture;  // the texture resampled to its cell (RGBA, side x side of the pass)
    int width = 0, height = 0;     // the texture's own size
    uint8_t colour[3] = {153, 153, 153};
    bool has_colour = false;
    unsigned uv_channel = 0;
    std::string what;             // for the report
    bool decoded_before = false;  // the picture of key was decoded for an earlier material
};

// The pictures of one pass over the materials.  Each texture is resampled
// to the side of its cell as soon as it is decoded, and the full-size
// picture is freed before the next one is decoded, so however many textures
// a model has, the import holds one decoded picture at a time (256 MB at
// the decoding budget) besides the small cells.  A side of 0 decodes
// nothing and takes every texture found as readable: a first pass that
// only counts the looks to size the cells.
struct Pictures {
    int side = 0;
    // By key: "" once decoded, else why not, so a texture that many
    // materials share is decoded once.
    std::map<std::string, std::string> outcome;
};

// The distinct looks of the materials in use, in the order of their first
// material, and which look and texture coordinate set each material takes.
struct MaterialLooks {
    std::vector<Look> looks;
    std::vector<int> look_of_material;
    std::vector<unsigned> uv_channel;
    std::vector<std::string> dropped;
};

// The looks of the materials in use (by index), each texture decoded at
// most once in the pass of pictures; folder is null for a model in memory.
MaterialLooks find_looks(const aiScene *scene, const std::map<unsigned, bool> &used,
                         const ModelFolder *folder, Pictures &pictures);

// The cells a side of the image has when it shows this many looks: a
// square grid of at most ATLAS_CELLS_LIMIT cells; one look fills the image.
int grid_of(size_t looks);

// The side of a cell in pixels.
int cell_side(size_t looks);

// Where the texture coordinates of one material go in the mesh image.
enum class Layout { model, default_image, flat, whole, atlas };

struct Cell {
    int x = 0, y = 0, size = IMAGE_SIZE;
    bool textured = false;
};

}  // namespace assets::model_import

#endif
