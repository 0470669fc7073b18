// shellwave-assets: any 3D model that the Open Asset Import Library reads,
// as the program's mesh and mesh texture.
//
// The whole scene is taken: every mesh of every node under its accumulated
// node transform, triangulated; points and lines are dropped.  Each distinct
// (position, texture coordinate) pair becomes one vertex record.  The
// texture is the model's base-colour or diffuse texture (embedded or in a
// file in the model's folder); several materials are packed into cells of
// the one 256 x 256 image.  A model beyond the program's store is simplified
// with meshoptimizer until both counts fit.
#ifndef SHELLWAVE_MODEL_IMPORT_H
#define SHELLWAVE_MODEL_IMPORT_H

#include "tools/assets/assets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct ImportOptions {
    bool keep_units = false;  // model units as scene units instead of centring and scaling
    bool simplify = true;     // reduce a model beyond the store; false refuses it instead
    bool texture = true;      // make the mesh image (and pack materials); false: the mesh only
};

struct ImportReport {
    std::string format;                             // the importer that read the model
    int meshes = 0;                                 // meshes instanced in the scene (each node's)
    int vertices_before = 0, triangles_before = 0;  // after seam splitting, before simplifying
    int vertices_after = 0, triangles_after = 0;    // as written
    bool simplified = false;
    double simplify_error = 0.0;           // relative to the model's extent (meshoptimizer's estimate)
    double simplify_error_absolute = 0.0;  // the same in model units
    std::string simplify_method;           // which of meshoptimizer's methods reached the counts
    std::string texture_used;              // what the mesh image shows, in words
    std::vector<std::string> dropped;      // what of the model is not carried over
};

// Reads the model at path.  On success fills mesh (within the program's
// limits, indices below the vertex count), mesh_image (262144 bytes, the
// kar.raw file, when options.texture) and report.  False with one line
// naming the file and the problem in error; never throws, whatever the file.
bool import_model(const std::string &path, const ImportOptions &options, Mesh &mesh,
                  std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error);

// The same from bytes in memory; format_hint is the file extension without
// the dot ("obj", "glb", ...) or empty.  Only embedded textures can be
// used: no other file is opened.
bool import_model_from_memory(const uint8_t *data, size_t size, const char *format_hint,
                              const ImportOptions &options, Mesh &mesh, std::vector<uint8_t> &mesh_image,
                              ImportReport &report, std::string &error);

}  // namespace assets

#endif
