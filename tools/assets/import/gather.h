// shellwave-assets, the model import: the corners of the placed meshes
// gathered into vertex records and triangles, and simplified with
// meshoptimizer where they do not fit the program's store.
#ifndef SHELLWAVE_IMPORT_GATHER_H
#define SHELLWAVE_IMPORT_GATHER_H

#include "tools/assets/import/materials.h"
#include "tools/assets/import/node_walk.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace assets::model_import {

struct Vertex {
    float p[3];
    float uv[2];
    uint32_t projected;  // 1: no texture coordinates; projected from the position later
    bool operator==(const Vertex &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct Gathered {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    size_t degenerate = 0;
    size_t bad_texcoords = 0;
};

// The corners of every placed mesh: each distinct (position, texture
// coordinate) pair one vertex record, the texture coordinates moved into
// the cell of their material under a flat or atlas layout; degenerate
// triangles and non-finite texture coordinates counted.  False with error
// on a malformed mesh or a coordinate beyond single precision once placed.
bool gather(const Walk &walk, const std::vector<int> &cell_of_material, const std::vector<Cell> &cells,
            const std::vector<unsigned> &uv_channel_of_material, Layout layout, Gathered &out,
            std::string &error);

// Reduces the triangles until the vertices they use and their number both
// fit the store: meshoptimizer's edge collapses first with open borders
// locked, then with them free; where collapses cannot get there (many
// separate or non-manifold parts), its sloppy clustering, of the model and
// of what the collapses reached, whichever the library estimates closer.
// Seams stay with the collapses, since a seam's split vertices share a
// position and the simplifier only collapses them along the seam.
bool simplify(const Gathered &in, std::vector<uint32_t> &result, double &relative_error, std::string &how);

}  // namespace assets::model_import

#endif
