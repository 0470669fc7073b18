// shellwave-assets, the model import: gathering and simplifying (see
// gather.h).
#include "tools/assets/import/gather.h"

#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace assets::model_import {

namespace {

// Hashes the same bytes that Vertex's operator== compares, so equal records always meet in one
// bucket. It reads exactly six 32-bit words (three for p, two for uv, one for projected); a change
// to Vertex's size must change this count too.
struct VertexHash {
    size_t operator()(const Vertex &v) const {
        uint32_t words[6];
        std::memcpy(words, &v, sizeof words);
        uint64_t h = 1469598103934665603ull;
        for (uint32_t w : words) h = (h ^ w) * 1099511628211ull;
        return (size_t)h;
    }
};

float clean_zero(float f) { return f == 0.0f ? 0.0f : f; }  // -0 and +0 are one key

// Texture coordinates of a triangle for a cell of the atlas: moved by whole
// repeats so the triangle starts inside [0, 1], clamped there, then put
// inside the cell half a texel from its edges.
void into_cell(float uv[3][2], const Cell &cell) {
    for (int axis = 0; axis < 2; ++axis) {
        float lo = std::fmin(uv[0][axis], std::fmin(uv[1][axis], uv[2][axis]));
        // One shift serves all three corners, which keeps the triangle's shape: 2.25, 2.75 and 3.5
        // become 0.25, 0.75 and 1.5, and the clamp below then cuts the last to 1.
        float shift = std::isfinite(lo) ? std::floor(lo) : 0.0f;
        int origin = axis == 0 ? cell.x : cell.y;
        for (int k = 0; k < 3; ++k) {
            double u = std::clamp((double)uv[k][axis] - shift, 0.0, 1.0);
            // Every corner lands on the middle of an untextured cell, whatever its coordinates
            // were.
            if (!cell.textured) u = 0.5;
            // With origin 8 and size 4, u = 0 gives 8.5 and u = 1 gives 11.5, the centres of the
            // cell's first and last texels, before the division.
            uv[k][axis] = (float)((origin + 0.5 + u * (cell.size - 1)) / IMAGE_SIZE);
        }
    }
}

// Counts the distinct vertices a triangle list refers to. Simplified lists still index the full
// vertex array, so the array's size does not tell what they use. Each index must be below
// vertex_count.
size_t used_vertices(const std::vector<uint32_t> &indices, size_t vertex_count) {
    std::vector<char> used(vertex_count, 0);
    size_t n = 0;
    for (uint32_t i : indices)
        if (!used[i]) {
            used[i] = 1;
            ++n;
        }
    return n;
}

// The last resort, for shapes that neither collapses nor clustering
// reduce (a long zig-zag strip, thousands of triangles on one edge): an
// evenly spread share of the triangles, made smaller until the vertices
// they use and their number both fit.  It always ends, since one triangle
// fits.
bool spread_subset(const std::vector<uint32_t> &indices, size_t vertex_count, std::vector<uint32_t> &result,
                   std::string &how) {
    size_t triangles = indices.size() / 3;
    if (triangles == 0) return false;
    double share = std::min(1.0, (double)MESH_LIMIT / (double)triangles);
    for (;;) {
        std::vector<uint32_t> kept;
        size_t taken = 0;
        // A triangle is kept whenever the running total t + 1 times share passes the next whole
        // number. With share 0.4, five triangles give 0.4, 0.8, 1.2, 1.6 and 2.0, so the third and
        // fifth are kept.
        for (size_t t = 0; t < triangles; ++t)
            if ((size_t)((double)(t + 1) * share) > taken) {
                ++taken;
                kept.insert(kept.end(), indices.begin() + (long)(3 * t), indices.begin() + (long)(3 * t + 3));
            }
        size_t vertices = used_vertices(kept, vertex_count);
        if (!kept.empty() && kept.size() / 3 <= (size_t)MESH_LIMIT && vertices <= (size_t)MESH_LIMIT) {
            result = kept;
            how = "a spread " + std::to_string(kept.size() / 3) + " of the " + std::to_string(triangles) +
                  " triangles, since neither edge collapses nor clustering reduce this shape";
            return true;
        }
        if (kept.size() <= 3) return false;
        // Scales by how far the vertices overshoot, aiming 3% under the limit: twice the limit
        // gives a factor of 0.485. The cap of 0.97 makes every round shrink, which the loop needs
        // to end.
        share *= std::min(0.97, 0.97 * MESH_LIMIT / (double)std::max<size_t>(vertices, 1));
    }
}

}  // namespace

// Places each instance's vertices first, then builds its triangles from them corner by corner. The
// record table spans all instances, so equal corners of different meshes share a vertex. On false,
// out keeps what was gathered so far. An atlas or flat layout needs at least one cell, since bad
// cell numbers fall back to the first.
bool gather(const Walk &walk, const std::vector<int> &cell_of_material, const std::vector<Cell> &cells,
            const std::vector<unsigned> &uv_channel_of_material, Layout layout, Gathered &out,
            std::string &error) {
    std::unordered_map<Vertex, uint32_t, VertexHash> records;
    records.reserve(std::min<size_t>(walk.triangles * 2, 1u << 24));
    std::vector<float> placed;
    for (const Instance &instance : walk.instances) {
        const aiMesh *mesh = instance.mesh;
        unsigned material = mesh->mMaterialIndex;
        unsigned channel = material < uv_channel_of_material.size() ? uv_channel_of_material[material] : 0;
        // The range test must come before the array access. Channel 0 may be absent as well;
        // texcoords is then null, which the code below handles.
        if (channel >= AI_MAX_NUMBER_OF_TEXTURECOORDS || !mesh->mTextureCoords[channel]) channel = 0;
        const aiVector3D *texcoords = mesh->mTextureCoords[channel];
        placed.resize((size_t)mesh->mNumVertices * 3);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D &p = mesh->mVertices[v];
            for (int r = 0; r < 3; ++r) {
                const double *m = instance.matrix[r];
                double value = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
                // Both tests are needed: 1e39 is finite as a double but infinite as a float.
                // Vertices that no face uses are checked too, so one of them can refuse the model.
                if (!std::isfinite(value) || !std::isfinite((float)value)) {
                    error =
                        "the model has non-finite coordinates (infinite or NaN, or beyond single precision "
                        "once placed)";
                    return false;
                }
                placed[3 * (size_t)v + r] = clean_zero((float)value);
            }
        }
        const Cell *cell = nullptr;
        if (layout == Layout::atlas || layout == Layout::flat) {
            int c = material < cell_of_material.size() ? cell_of_material[material] : 0;
            cell = &cells[c < 0 || c >= (int)cells.size() ? 0 : c];
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace &face = mesh->mFaces[f];
            if (face.mNumIndices != 3) continue;  // a point or line in a mixed mesh
            if (!face.mIndices) {
                error = "a face has no corner indices";
                return false;
            }
            float uv[3][2];
            for (int k = 0; k < 3; ++k) {
                unsigned index = face.mIndices[k];
                if (index >= mesh->mNumVertices) {
                    error = "a face refers to a vertex that the mesh does not have";
                    return false;
                }
                uv[k][0] = uv[k][1] = 0.0f;
                if (texcoords) {
                    // Flips the vertical axis: 0.25 becomes 0.75.
                    float s = texcoords[index].x, t = (float)(1.0 - texcoords[index].y);
                    if (std::isfinite(s) && std::isfinite(t)) {
                        uv[k][0] = s;
                        uv[k][1] = t;
                    } else {
                        // Counted per triangle corner, not per mesh vertex: a bad vertex shared by
                        // four triangles adds four. The corner keeps 0, 0.
                        ++out.bad_texcoords;
                    }
                }
            }
            // Works on the whole triangle before any record is made. Two triangles sharing a mesh
            // vertex may be shifted differently, and that vertex then becomes two records.
            if (cell) into_cell(uv, *cell);
            uint32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                Vertex vertex{};
                std::memcpy(vertex.p, &placed[3 * (size_t)face.mIndices[k]], sizeof vertex.p);
                vertex.uv[0] = clean_zero(uv[k][0]);
                vertex.uv[1] = clean_zero(uv[k][1]);
                vertex.projected = !texcoords && !cell;
                // The offered index is the next free one; if the record already exists, emplace
                // leaves it alone and returns the earlier index. Insertion and push_back must stay
                // paired, or the indices no longer match the array.
                auto found = records.emplace(vertex, (uint32_t)out.vertices.size());
                if (found.second) out.vertices.push_back(vertex);
                corner[k] = found.first->second;
            }
            // Compares whole records, so a triangle whose corners share a position but differ in
            // texture coordinates is kept. The records of a dropped triangle stay in out.vertices,
            // possibly unused.
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) {
                ++out.degenerate;
                continue;
            }
            out.indices.insert(out.indices.end(), corner, corner + 3);
        }
    }
    return true;
}

// Tries four methods in turn, each with a shrinking goal. The first collapse method that fits ends
// the search, while the two clustering runs compete on estimated error. The input must have at
// least one vertex. On false, result is left as it was passed in.
bool simplify(const Gathered &in, std::vector<uint32_t> &result, double &relative_error, std::string &how) {
    const float *positions = in.vertices[0].p;
    size_t count = in.vertices.size();
    size_t target = std::min<size_t>(in.indices.size() / 3, MESH_LIMIT);
    std::vector<uint32_t> out(in.indices.size()), best = in.indices;  // best: fewest triangles collapsed to
    double best_error = 0.0;
    bool found = false;
    for (int mode = 0; mode < 4; ++mode) {
        const std::vector<uint32_t> &source = mode < 3 ? in.indices : best;
        // No collapse got below the input, so this pass would only repeat the clustering of mode
        // 2.
        if (mode == 3 && best.size() == in.indices.size()) break;
        size_t goal = target;
        for (int attempt = 0; attempt < 24 && goal > 0; ++attempt) {
            float error = 0.0f;
            size_t n;
            if (mode < 2)
                n = meshopt_simplify(out.data(), source.data(), source.size(), positions, count,
                                     sizeof(Vertex), goal * 3, 1.0f,
                                     mode == 0 ? meshopt_SimplifyLockBorder : 0, &error);
            else
                n = meshopt_simplifySloppy(out.data(), source.data(), source.size(), positions, count,
                                           sizeof(Vertex), goal * 3, 1.0f, &error);
            std::vector<uint32_t> got(out.begin(), out.begin() + (long)n);
            size_t triangles = n / 3, vertices = used_vertices(got, count);
            // Mode 3 starts from an already collapsed mesh, so both errors add up: 0.02 and then
            // 0.03 count as 0.05.
            double total = mode < 3 ? error : best_error + error;
            if (triangles > 0 && triangles <= (size_t)MESH_LIMIT && vertices <= (size_t)MESH_LIMIT) {
                // Testing found first means the caller's initial relative_error is never read.
                if (!found || total < relative_error) {
                    result = got;
                    relative_error = total;
                    how = mode == 0   ? "edge collapses, open borders kept"
                          : mode == 1 ? "edge collapses, open borders moved too"
                          : mode == 2 ? "vertex clustering"
                                      : "edge collapses, then vertex clustering";
                }
                found = true;
                break;
            }
            // Remembers the smallest collapse even though it does not fit, as the start for mode
            // 3. Limiting this to modes 0 and 1 also keeps best unchanged while source refers to
            // it.
            if (mode < 2 && triangles > 0 && got.size() < best.size()) {
                best = got;
                best_error = error;
            }
            if (triangles > goal + goal / 10) break;  // stuck short of the goal: the next method
            // Too many vertices scale the goal in proportion; if only the triangle count is over,
            // the goal drops by a tenth.
            double shrink = vertices > (size_t)MESH_LIMIT ? 0.97 * MESH_LIMIT / (double)vertices : 0.9;
            goal = (size_t)(goal * std::min(shrink, 0.97));
        }
        if (found && mode < 2) return true;
    }
    if (!found) found = spread_subset(in.indices, count, result, how);
    // Recognises the fallback by the opening words that spread_subset puts in how, so the two
    // texts must change together. The negative value marks that there is no estimate.
    if (found && how.rfind("a spread", 0) == 0) relative_error = -1.0;  // not estimated
    return found;
}

}  // namespace assets::model_import
