// shellwave-assets: a Wavefront OBJ model to the program's mesh.
//
// Faces are triangulated (fans of the OBJ's polygons), and every distinct
// (position, texture coordinate) pair of the faces becomes one vertex
// record, since the mesh file holds one texture coordinate per vertex.
// OBJ texture coordinates run up the picture while the image file's rows
// run down it, so t = 1 - v.
#include "assets.h"

#include <tiny_obj_loader.h>

#include <cmath>
#include <map>
#include <utility>

namespace assets {

namespace {

// Places the model: centred on its bounding box and scaled so that its
// largest half extent matches the default mesh, or in OBJ units as scene
// units (file units are scene units divided by the load-time scale).
bool place_positions(Mesh &mesh, bool keep_units, const std::string &path, std::string &error) {
    if (keep_units) {
        for (float &p : mesh.positions) p = (float)(p / LOAD_SCALE);
        return true;
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int v = 0; v < mesh.vertex_count(); ++v)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], mesh.positions[3 * v + k]);
            hi[k] = std::fmax(hi[k], mesh.positions[3 * v + k]);
        }
    double half = 0.0;
    for (int k = 0; k < 3; ++k) half = std::fmax(half, (hi[k] - lo[k]) / 2.0);
    if (!(half > 0.0) || !std::isfinite(half)) {
        error = path + ": the model has no extent to scale (all its positions coincide)";
        return false;
    }
    double scale = default_mesh_half_extent() / half;
    for (int v = 0; v < mesh.vertex_count(); ++v)
        for (int k = 0; k < 3; ++k) {
            double centre = (lo[k] + hi[k]) / 2.0;
            mesh.positions[3 * v + k] = (float)((mesh.positions[3 * v + k] - centre) * scale);
        }
    return true;
}

bool index_in(int index, size_t count) {
    return index >= 0 && (size_t)index < count;
}

}  // namespace

bool obj_to_mesh(const std::string &path, bool keep_units, Mesh &mesh, std::string &error,
                 std::string &warnings) {
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    if (!reader.ParseFromFile(path, config)) {
        std::string why = reader.Error();
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
        error = path + ": cannot read the OBJ model" + (why.empty() ? "" : ": " + why);
        return false;
    }
    warnings = reader.Warning();
    const tinyobj::attrib_t &attrib = reader.GetAttrib();
    std::map<std::pair<int, int>, int> records;  // (position, texcoord) -> vertex
    std::vector<int> corners;
    mesh = Mesh{};
    for (const tinyobj::shape_t &shape : reader.GetShapes()) {
        size_t start = 0;
        for (unsigned char n : shape.mesh.num_face_vertices) {
            for (unsigned k = 1; k + 1 < n; ++k) {  // a fan over the face
                for (unsigned c : {0u, k, k + 1}) {
                    const tinyobj::index_t &ix = shape.mesh.indices[start + c];
                    // The reader passes indices through unchecked: one that
                    // names no vertex or texture coordinate is an error.
                    if (!index_in(ix.vertex_index, attrib.vertices.size() / 3) ||
                        (ix.texcoord_index != -1 &&
                         !index_in(ix.texcoord_index, attrib.texcoords.size() / 2))) {
                        error = path + ": a face refers to a vertex or texture coordinate that the model does not have";
                        return false;
                    }
                    auto key = std::make_pair(ix.vertex_index, ix.texcoord_index);
                    auto found = records.find(key);
                    if (found == records.end()) {
                        found = records.emplace(key, (int)records.size()).first;
                        for (int d = 0; d < 3; ++d)
                            mesh.positions.push_back(attrib.vertices[3 * (size_t)ix.vertex_index + d]);
                        float s = 0.0f, t = 0.0f;
                        if (ix.texcoord_index >= 0) {
                            s = attrib.texcoords[2 * (size_t)ix.texcoord_index];
                            t = (float)(1.0 - attrib.texcoords[2 * (size_t)ix.texcoord_index + 1]);
                        }
                        mesh.texcoords.push_back(s);
                        mesh.texcoords.push_back(t);
                    }
                    corners.push_back(found->second);
                }
            }
            start += n;
        }
    }
    int vertices = mesh.vertex_count(), triangles = (int)corners.size() / 3;
    if (triangles == 0) {
        error = path + ": the model has no faces";
        return false;
    }
    if (vertices > MESH_LIMIT || triangles > MESH_LIMIT) {
        error = path + ": the mesh would have " + std::to_string(vertices) + " vertices (one per distinct position and texture coordinate pair) and " +
                std::to_string(triangles) + " triangles; the program holds at most " +
                std::to_string(MESH_LIMIT) + " of each";
        return false;
    }
    for (size_t i = 0; i < corners.size(); i += 3)
        mesh.triangles.insert(mesh.triangles.end(), {(uint16_t)corners[i], (uint16_t)corners[i + 1],
                                                     (uint16_t)corners[i + 2], 0});
    return place_positions(mesh, keep_units, path, error);
}

}  // namespace assets
