// shellwave-assets: a model in any format that the Open Asset Import Library
// reads, as the program's mesh (kar1.3d) and mesh texture (kar.raw).
//
// 1. The library reads the scene, triangulates it and sorts primitives by
//    type (points and lines are dropped and counted); it checks the data
//    structure, and every index and pointer is checked again here.  No
//    post-processing step whose cost can grow beyond linear is asked for.
// 2. The node tree is walked with the accumulated node transforms; every
//    mesh of every node is placed in model space.
// 3. Materials become the mesh image: one texture or one colour fills it;
//    several are packed into a grid of cells and the texture coordinates of
//    each material are moved into its cell (texture coordinates outside
//    [0, 1] are brought into it per triangle and then clamped, since a cell
//    cannot repeat).  Each texture is resampled to its cell as soon as it
//    is decoded, so one full-size picture is held at a time.
// 4. Corners with the same position and texture coordinate become one
//    vertex record; a model beyond the store is simplified with
//    meshoptimizer, then centred and scaled as the OBJ conversion always did.
// Texture coordinates run up the picture in the library, while the image
// file's rows run down it, so t = 1 - v.
#include "tools/assets/model_import.h"
#include "tools/assets/default_images.h"
#include "tools/common/count_words.h"
#include "tools/assets/import_progress.h"
#include "tools/assets/isolate.h"
#include "tools/assets/picture.h"
#include "tools/common/utf8_path.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/commonMetaData.h>
#include <assimp/importerdesc.h>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <unordered_map>

namespace fs = std::filesystem;

namespace assets {

namespace {

// A scene beyond these is refused before anything is gathered: the node
// tree's depth and size, the meshes placed (nodes may name a mesh many times) and the
// triangles gathered before simplification (about 60 bytes of working
// memory each).
const int NODE_DEPTH_LIMIT = 256;
const size_t NODE_LIMIT = 1000000;
const size_t INSTANCE_LIMIT = 100000;
const size_t TRIANGLE_LIMIT = 5000000;
const int ATLAS_CELLS_LIMIT = 256;  // a 16 x 16 grid of 16-pixel cells

std::string count_text(size_t n, const char *one, const char *many) { return count_of(n, one, many); }

// Where a model's own files may come from: its folder and below.
struct ModelFolder {
    fs::path folder;              // as named, for relative paths
    std::vector<fs::path> roots;  // the folder, canonical
};

ModelFolder model_folder(const std::string &path) {
    ModelFolder place;
    place.folder = utf8_path(path).parent_path();
    if (place.folder.empty()) place.folder = ".";
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(place.folder, ec), ec);
    if (root.has_parent_path() && root.filename().empty()) root = root.parent_path();  // "dir/" of "."
    place.roots.push_back(root);
    return place;
}

bool inside(const fs::path &file, const std::vector<fs::path> &roots) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(file, ec), ec);  // absolute: a missing relative file too
    if (ec) return false;
    for (const fs::path &root : roots) {
        auto r = root.begin(), q = p.begin();
        for (; r != root.end() && q != p.end() && *q == *r; ++r, ++q) {}
        if (r == root.end()) return true;
    }
    return false;
}

// Files the library opens for the model (material libraries, buffers,
// external parts) come from the model's folder or below it only.
// Those it looks for and does not find are noted, so that a missing
// material library is reported rather than silently giving plain materials.
class FolderIO : public Assimp::DefaultIOSystem {
public:
    FolderIO(const std::vector<fs::path> &roots, const std::string &model, std::vector<std::string> &refused,
             std::vector<std::string> &missing)
        : roots_(roots), model_(model), refused_(refused), missing_(missing) {}
    bool Exists(const char *file) const override {
        if (!inside(utf8_path(file), roots_)) {
            note(refused_, file);
            return false;
        }
        bool there = DefaultIOSystem::Exists(file);
        return there;
    }
    Assimp::IOStream *Open(const char *file, const char *mode) override {
        if (!inside(utf8_path(file), roots_)) {
            note(refused_, file);
            return nullptr;
        }
        Assimp::IOStream *stream = DefaultIOSystem::Open(file, mode);
        if (!stream) note(missing_, named_in_folder(file));
        return stream;
    }

private:
    void note(std::vector<std::string> &list, const std::string &file) const {
        if (file.empty() || file == model_) return;
        if (std::find(list.begin(), list.end(), file) == list.end()) list.push_back(file);
    }
    // A file the library did not find, as the model names it: relative to
    // the model's folder.  The library's own guess of a material library
    // named after an OBJ file is no name of the model's.
    std::string named_in_folder(const std::string &file) const {
        std::string root = roots_.empty() ? "" : utf8_name(roots_[0]);
        std::string name = file;
        if (!root.empty() && name.compare(0, root.size(), root) == 0) name.erase(0, root.size());
        while (!name.empty() && name[0] == '/') name.erase(0, 1);
        std::string guess = utf8_name(utf8_path(model_).stem()) + ".mtl";
        return name == guess ? std::string() : name;
    }
    std::vector<fs::path> roots_;
    std::string model_;
    std::vector<std::string> &refused_, &missing_;
};

// For models in memory: no file at all.
class NoFilesIO : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *) const override { return false; }
    Assimp::IOStream *Open(const char *, const char *) override { return nullptr; }
};

// One placed mesh: the scene's mesh and the node's accumulated transform.
struct Instance {
    const aiMesh *mesh;
    double matrix[3][4];
};

struct Walk {
    const aiScene *scene;
    std::vector<Instance> instances;
    size_t triangles = 0, points = 0, lines = 0, nodes = 0;
    std::string error;
};

bool walk_nodes(Walk &walk, const aiNode *node, const double parent[3][4], int depth) {
    if (!node) return true;
    if (++walk.nodes > NODE_LIMIT) {
        walk.error = "the scene has more than " + std::to_string(NODE_LIMIT) + " nodes";
        return false;
    }
    if (depth > NODE_DEPTH_LIMIT) {
        walk.error = "the node tree is deeper than " + std::to_string(NODE_DEPTH_LIMIT) + " levels";
        return false;
    }
    const aiMatrix4x4 &m = node->mTransformation;
    const double local[4][4] = {
        {m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}, {0, 0, 0, 1}};
    double matrix[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = parent[r][0] * local[0][c] + parent[r][1] * local[1][c] +
                           parent[r][2] * local[2][c] + (c == 3 ? parent[r][3] : 0.0);
    if (node->mNumMeshes && !node->mMeshes) {
        walk.error = "a node names meshes that are not there";
        return false;
    }
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        unsigned index = node->mMeshes[i];
        if (index >= walk.scene->mNumMeshes || !walk.scene->mMeshes || !walk.scene->mMeshes[index]) {
            walk.error = "a node names a mesh that the scene does not have";
            return false;
        }
        const aiMesh *mesh = walk.scene->mMeshes[index];
        if (walk.instances.size() >= INSTANCE_LIMIT) {
            walk.error = "the scene places more than " + std::to_string(INSTANCE_LIMIT) + " meshes";
            return false;
        }
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {  // sorted: all points or all lines
            (mesh->mPrimitiveTypes & aiPrimitiveType_LINE ? walk.lines : walk.points) += mesh->mNumFaces;
            continue;
        }
        if (mesh->mNumFaces == 0) continue;
        if (!mesh->mFaces || !mesh->mVertices) {
            walk.error = "a mesh has faces without their data";
            return false;
        }
        walk.triangles += mesh->mNumFaces;
        if (walk.triangles > TRIANGLE_LIMIT) {
            walk.error = "the scene holds more than " + std::to_string(TRIANGLE_LIMIT) +
                         " triangles, more than the import handles";
            return false;
        }
        Instance instance{mesh, {}};
        std::memcpy(instance.matrix, matrix, sizeof matrix);
        walk.instances.push_back(instance);
    }
    if (node->mNumChildren && !node->mChildren) return true;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (!walk_nodes(walk, node->mChildren[i], matrix, depth + 1)) return false;
    return true;
}

// ---- Materials and the mesh image ----------------------------------------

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

// A picture as decoded, at its full size.
struct Decoding {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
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

// Decodes the picture of look.key unless it was, by decode(decoding, why),
// and keeps it resampled to the pass's side.
template <typename Decode>
bool decode_once(Pictures &pictures, Look &look, std::string &why, Decode decode) {
    auto found = pictures.outcome.find(look.key);
    if (found != pictures.outcome.end()) {
        why = found->second;
        look.decoded_before = why.empty();
        return look.decoded_before;
    }
    bool ok = true;
    if (pictures.side > 0) {
        Decoding full;
        ok = decode(full, why);
        isolation_progress();  // a model of many large textures has much to do, and is not hung
        progress::stage_advance();
        if (ok && !(full.width > 0 && full.height > 0 &&
                    full.rgba.size() == (size_t)full.width * full.height * 4)) {
            why = "the picture decoded to no pixels";
            ok = false;
        }
        if (ok) {
            look.width = full.width;
            look.height = full.height;
            look.picture = resample_picture(full.rgba, full.width, full.height, pictures.side, pictures.side);
        }
    }
    pictures.outcome[look.key] = ok ? "" : why;
    return ok;
}

uint8_t colour_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (uint8_t)std::lround(v * 255.0f);
}

// The picture of an embedded texture: a PNG or JPEG file's bytes, or raw
// texels (B, G, R, A).
bool embedded_picture(const aiTexture *texture, const std::string &name, Decoding &picture,
                      std::string &why) {
    if (!texture->pcData) {
        why = name + ": the embedded texture has no data";
        return false;
    }
    if (texture->mHeight == 0)
        return decode_picture(reinterpret_cast<const uint8_t *>(texture->pcData), texture->mWidth, name,
                              picture.rgba, picture.width, picture.height, why);
    if (!picture_size_allowed(texture->mWidth, texture->mHeight, name, why)) return false;
    picture.width = (int)texture->mWidth;
    picture.height = (int)texture->mHeight;
    picture.rgba.resize((size_t)picture.width * picture.height * 4);
    for (size_t i = 0; i < (size_t)picture.width * picture.height; ++i) {
        const aiTexel &t = texture->pcData[i];
        uint8_t *p = &picture.rgba[4 * i];
        p[0] = t.r;
        p[1] = t.g;
        p[2] = t.b;
        p[3] = t.a;
    }
    return true;
}

// Letters A-Z as a-z, every other code unit as it is: names that differ
// only in the case of ASCII letters compare equal.
fs::path::string_type folded(fs::path::string_type name) {
    for (auto &c : name)
        if (c >= 'A' && c <= 'Z') c = (fs::path::value_type)(c - 'A' + 'a');
    return name;
}

enum class Found { file, none, several };

// The file that `relative` ('/' between names) names below folder.  Each
// name is taken as it is where that entry exists, else as the one entry of
// its folder whose name differs from it only in case, as a model made on
// a system that ignores case expects; several such entries are reported in
// `several`.  The same on every system, so that the same files give the
// same texture.
Found find_ignoring_case(const fs::path &folder, const std::string &relative, fs::path &found,
                         std::string &several) {
    std::error_code ec;
    fs::path at = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (!part.empty() && part != ".") {
            fs::path exact = at / utf8_path(part);
            if (part == ".." || fs::exists(exact, ec)) {
                at = exact;
            } else {
                fs::path::string_type wanted = folded(utf8_path(part).native());
                std::vector<fs::path> matches;
                for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                    if (folded(it->path().filename().native()) == wanted) matches.push_back(it->path());
                if (matches.empty()) return Found::none;
                if (matches.size() > 1) {
                    std::sort(matches.begin(), matches.end());
                    several.clear();
                    for (const fs::path &m : matches)
                        several += (several.empty() ? "" : " and ") + utf8_name(m.filename());
                    return Found::several;
                }
                at = matches[0];
            }
        }
        if (last) break;
        start = slash + 1;
    }
    if (!fs::is_regular_file(at, ec)) return Found::none;
    found = at;
    return Found::file;
}

// A texture file named by the model: in the model's folder or below it,
// with '\' taken as a separator and a name in another case than the file's
// found (one such file; two are refused).  A path from another machine
// (absolute, or with Windows separators) that does not resolve there is
// tried as a bare file name in the model's folder.
bool file_picture(const std::string &named, const ModelFolder &place, Pictures &pictures, Look &look,
                  std::string &why) {
    const fs::path &folder = place.folder;
    std::string text = named;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.rfind("//", 0) == 0) text.erase(0, 2);  // Blender's "relative to the .blend file"
    std::error_code ec;
    fs::path file, name = utf8_path(text).filename();
    std::string several;
    Found found = Found::none;
    if (utf8_path(text).is_absolute()) {
        if (fs::is_regular_file(utf8_path(text), ec)) file = utf8_path(text), found = Found::file;
    } else {
        found = find_ignoring_case(folder, text, file, several);
    }
    if (found == Found::none && !name.empty() && utf8_name(name) != text)
        found = find_ignoring_case(folder, utf8_name(name), file, several);
    if (found == Found::several) {
        why = "texture '" + named + "' could be either of " + several + ", which differ only in case";
        return false;
    }
    if (found == Found::none) {
        why = "texture '" + named + "' is not in the model's folder";
        return false;
    }
    fs::path resolved = fs::weakly_canonical(file, ec);
    if (ec || !inside(resolved, place.roots)) {
        why = "texture '" + named + "' lies outside the model's folder and is not read";
        return false;
    }
    look.key = utf8_name(resolved);
    return decode_once(pictures, look, why, [&look](Decoding &d, std::string &w) {
        return decode_picture_file(look.key, d.rgba, d.width, d.height, w);
    });
}

Look material_look(const aiScene *scene, unsigned index, const ModelFolder *folder, Pictures &pictures,
                   std::vector<std::string> &dropped) {
    Look look;
    look.key = "default";
    if (!scene->mMaterials || index >= scene->mNumMaterials || !scene->mMaterials[index]) return look;
    const aiMaterial *material = scene->mMaterials[index];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    std::string label = name.length ? std::string(name.C_Str()) : "material " + std::to_string(index);
    aiColor4D colour;
    if (material->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
        material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
        // The library gives its own default material a colour too.
        look.has_colour = std::string(name.C_Str()) != AI_DEFAULT_MATERIAL_NAME;
        look.colour[0] = colour_byte(colour.r);
        look.colour[1] = colour_byte(colour.g);
        look.colour[2] = colour_byte(colour.b);
    }
    for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        aiString path;
        unsigned uv = 0;
        if (material->GetTextureCount(type) == 0 ||
            material->GetTexture(type, 0, &path, nullptr, &uv, nullptr, nullptr, nullptr) != AI_SUCCESS)
            continue;
        std::string named = path.C_Str(), why;
        bool ok = false;
        const aiTexture *embedded = nullptr;
        if (scene->mTextures && scene->mNumTextures) {
            std::pair<const aiTexture *, int> found = scene->GetEmbeddedTextureAndIndex(named.c_str());
            if (found.first && found.second >= 0) embedded = found.first;
        }
        if (embedded) {
            look.key = "embedded " + named;
            look.what = "the embedded texture '" + named + "'";
            ok = decode_once(pictures, look, why, [&](Decoding &d, std::string &w) {
                return embedded_picture(embedded, "embedded texture '" + named + "'", d, w);
            });
        } else if (folder) {
            ok = file_picture(named, *folder, pictures, look, why);
            look.what = "'" + look.key + "'";
        } else {
            why = "texture '" + named + "' is a separate file";
        }
        if (ok) {
            look.textured = true;
            look.uv_channel = uv < AI_MAX_NUMBER_OF_TEXTURECOORDS ? uv : 0;
            return look;
        }
        dropped.push_back("the texture of " + label + " (" + why + "); its colour is used");
        look.picture.clear();
        break;
    }
    char key[32];
    std::snprintf(key, sizeof key, "colour %d %d %d", look.colour[0], look.colour[1], look.colour[2]);
    look.key = look.has_colour ? key : "default";
    return look;
}

// The distinct looks of the materials in use, in the order of their first
// material, and which look and texture coordinate set each material takes.
struct MaterialLooks {
    std::vector<Look> looks;
    std::vector<int> look_of_material;
    std::vector<unsigned> uv_channel;
    std::vector<std::string> dropped;
};

MaterialLooks find_looks(const aiScene *scene, const std::map<unsigned, bool> &used,
                         const ModelFolder *folder, Pictures &pictures) {
    MaterialLooks found;
    found.look_of_material.assign(scene->mNumMaterials + 1, 0);
    found.uv_channel.assign(scene->mNumMaterials + 1, 0);
    std::map<std::string, int> by_key;
    for (const auto &entry : used) {
        unsigned m = entry.first;
        Look look = material_look(scene, m, folder, pictures, found.dropped);
        if (m < found.uv_channel.size()) found.uv_channel[m] = look.uv_channel;
        auto at = by_key.find(look.key);
        if (at == by_key.end()) {
            at = by_key.emplace(look.key, (int)found.looks.size()).first;
            found.looks.push_back(std::move(look));
        }
        if (m < found.look_of_material.size()) found.look_of_material[m] = at->second;
    }
    return found;
}

// The cells a side of the image has when it shows this many looks: a
// square grid of at most ATLAS_CELLS_LIMIT cells; one look fills the image.
int grid_of(size_t looks) {
    size_t shown = std::min<size_t>(looks, ATLAS_CELLS_LIMIT);
    int n = 1;
    while ((size_t)n * n < shown) ++n;
    return n;
}

int cell_side(size_t looks) { return IMAGE_SIZE / grid_of(looks); }

// Where the texture coordinates of one material go in the mesh image.
enum class Layout { model, default_image, flat, whole, atlas };

struct Cell {
    int x = 0, y = 0, size = IMAGE_SIZE;
    bool textured = false;
};

// ---- The gathered mesh ---------------------------------------------------

struct Vertex {
    float p[3];
    float uv[2];
    uint32_t projected;  // 1: no texture coordinates; projected from the position later
    bool operator==(const Vertex &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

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

struct Gathered {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    size_t degenerate = 0;
    size_t bad_texcoords = 0;
};

// Texture coordinates of a triangle for a cell of the atlas: moved by whole
// repeats so the triangle starts inside [0, 1], clamped there, then put
// inside the cell half a texel from its edges.
void into_cell(float uv[3][2], const Cell &cell) {
    for (int axis = 0; axis < 2; ++axis) {
        float lo = std::fmin(uv[0][axis], std::fmin(uv[1][axis], uv[2][axis]));
        float shift = std::isfinite(lo) ? std::floor(lo) : 0.0f;
        int origin = axis == 0 ? cell.x : cell.y;
        for (int k = 0; k < 3; ++k) {
            double u = std::clamp((double)uv[k][axis] - shift, 0.0, 1.0);
            if (!cell.textured) u = 0.5;
            uv[k][axis] = (float)((origin + 0.5 + u * (cell.size - 1)) / IMAGE_SIZE);
        }
    }
}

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
        if (channel >= AI_MAX_NUMBER_OF_TEXTURECOORDS || !mesh->mTextureCoords[channel]) channel = 0;
        const aiVector3D *texcoords = mesh->mTextureCoords[channel];
        placed.resize((size_t)mesh->mNumVertices * 3);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D &p = mesh->mVertices[v];
            for (int r = 0; r < 3; ++r) {
                const double *m = instance.matrix[r];
                double value = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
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
                    float s = texcoords[index].x, t = (float)(1.0 - texcoords[index].y);
                    if (std::isfinite(s) && std::isfinite(t)) {
                        uv[k][0] = s;
                        uv[k][1] = t;
                    } else {
                        ++out.bad_texcoords;
                    }
                }
            }
            if (cell) into_cell(uv, *cell);
            uint32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                Vertex vertex{};
                std::memcpy(vertex.p, &placed[3 * (size_t)face.mIndices[k]], sizeof vertex.p);
                vertex.uv[0] = clean_zero(uv[k][0]);
                vertex.uv[1] = clean_zero(uv[k][1]);
                vertex.projected = !texcoords && !cell;
                auto found = records.emplace(vertex, (uint32_t)out.vertices.size());
                if (found.second) out.vertices.push_back(vertex);
                corner[k] = found.first->second;
            }
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) {
                ++out.degenerate;
                continue;
            }
            out.indices.insert(out.indices.end(), corner, corner + 3);
        }
    }
    return true;
}

// ---- Simplification ------------------------------------------------------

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
        share *= std::min(0.97, 0.97 * MESH_LIMIT / (double)std::max<size_t>(vertices, 1));
    }
}

// Reduces the triangles until the vertices they use and their number both
// fit the store: meshoptimizer's edge collapses first with open borders
// locked, then with them free; where collapses cannot get there (many
// separate or non-manifold parts), its sloppy clustering, of the model and
// of what the collapses reached, whichever the library estimates closer.
// Seams stay with the collapses, since a seam's split vertices share a
// position and the simplifier only collapses them along the seam.
bool simplify(const Gathered &in, std::vector<uint32_t> &result, double &relative_error, std::string &how) {
    const float *positions = in.vertices[0].p;
    size_t count = in.vertices.size();
    size_t target = std::min<size_t>(in.indices.size() / 3, MESH_LIMIT);
    std::vector<uint32_t> out(in.indices.size()), best = in.indices;  // best: fewest triangles collapsed to
    double best_error = 0.0;
    bool found = false;
    for (int mode = 0; mode < 4; ++mode) {
        const std::vector<uint32_t> &source = mode < 3 ? in.indices : best;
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
            double total = mode < 3 ? error : best_error + error;
            if (triangles > 0 && triangles <= (size_t)MESH_LIMIT && vertices <= (size_t)MESH_LIMIT) {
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
            if (mode < 2 && triangles > 0 && got.size() < best.size()) {
                best = got;
                best_error = error;
            }
            if (triangles > goal + goal / 10) break;  // stuck short of the goal: the next method
            double shrink = vertices > (size_t)MESH_LIMIT ? 0.97 * MESH_LIMIT / (double)vertices : 0.9;
            goal = (size_t)(goal * std::min(shrink, 0.97));
        }
        if (found && mode < 2) return true;
    }
    if (!found) found = spread_subset(in.indices, count, result, how);
    if (found && how.rfind("a spread", 0) == 0) relative_error = -1.0;  // not estimated
    return found;
}

// ---- Placement ------------------------------------------------------------

void bounds(const std::vector<float> &positions, double lo[3], double hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = 1e300;
        hi[k] = -1e300;
    }
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], positions[i + k]);
            hi[k] = std::fmax(hi[k], positions[i + k]);
        }
}

// Centred on the bounding box and scaled so the largest half extent matches
// the default mesh, or the model's units as scene units (file units are
// scene units divided by the load-time scale).
bool place(Mesh &mesh, bool keep_units, std::string &error) {
    if (keep_units) {
        for (float &p : mesh.positions) {
            p = (float)(p / LOAD_SCALE);
            if (!std::isfinite(p)) {
                error = "the model's coordinates are beyond single precision in scene units (--keep-units)";
                return false;
            }
        }
        return true;
    }
    double lo[3], hi[3];
    bounds(mesh.positions, lo, hi);
    double half = 0.0;
    for (int k = 0; k < 3; ++k) half = std::fmax(half, (hi[k] - lo[k]) / 2.0);
    if (!(half > 0.0) || !std::isfinite(half)) {
        error = "the model has no extent to scale (all its positions coincide)";
        return false;
    }
    double scale = default_mesh_half_extent() / half;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        int k = (int)(i % 3);
        mesh.positions[i] = (float)((mesh.positions[i] - (lo[k] + hi[k]) / 2.0) * scale);
    }
    return true;
}

// Texture coordinates for vertices that had none: the position projected
// along the model's shortest axis, the texture repeating twice across the
// largest extent.
void project_texcoords(Mesh &mesh, const std::vector<char> &projected) {
    double lo[3], hi[3];
    bounds(mesh.positions, lo, hi);
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return hi[a] - lo[a] > hi[b] - lo[b]; });
    double extent = hi[axes[0]] - lo[axes[0]];
    if (!(extent > 0.0)) return;
    for (int v = 0; v < mesh.vertex_count(); ++v) {
        if (!projected[v]) continue;
        for (int k = 0; k < 2; ++k)
            mesh.texcoords[2 * v + k] =
                (float)(2.0 * (mesh.positions[3 * v + axes[k]] - lo[axes[k]]) / extent);
    }
}

// ---- The import ----------------------------------------------------------

// The importer's name without its "Importer" and web address.
std::string plain_name(std::string name) {
    size_t link = name.find(" (http");
    if (link != std::string::npos) name.erase(link);
    for (const char *tail : {" 3D Importer", " Importer", " importer", " Reader", " reader"}) {
        size_t at = name.rfind(tail);
        if (at != std::string::npos && at + std::strlen(tail) == name.size()) name.erase(at);
    }
    return name;
}

// The format the model was read as: from the scene's own record where the
// importer leaves one (with the format's version), else the importer that
// claims the file's extension.
std::string format_name(const Assimp::Importer &importer, const aiScene *scene,
                        const std::string &extension) {
    aiString format, version;
    if (scene->mMetaData && scene->mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format) && format.length) {
        std::string name = plain_name(format.C_Str());
        if (scene->mMetaData->Get(AI_METADATA_SOURCE_FORMAT_VERSION, version) && version.length)
            name += std::string(" ") + version.C_Str();
        return name;
    }
    size_t index = importer.GetImporterIndex(extension.c_str());
    const aiImporterDesc *desc = index == (size_t)-1 ? nullptr : importer.GetImporterInfo(index);
    std::string name = desc && desc->mName ? plain_name(desc->mName) : "";
    if (name.empty()) name = extension.empty() ? "recognised by content" : "." + extension;
    return name;
}

// ---- The stages of a conversion -----------------------------------------

// Stage 1: the placed meshes, and what of the scene is dropped.
bool walk_scene(const aiScene *scene, size_t animations, Walk &walk, ImportReport &report,
                std::string &error) {
    if (!scene || !scene->mRootNode) {
        error = "the model has no scene";
        return false;
    }
    walk.scene = scene;
    const double identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    if (!walk_nodes(walk, scene->mRootNode, identity, 0)) {
        error = walk.error;
        return false;
    }
    report.meshes = (int)walk.instances.size();
    if (walk.points) report.dropped.push_back(count_text(walk.points, "point", "points"));
    if (walk.lines) report.dropped.push_back(count_text(walk.lines, "line", "lines"));
    if (walk.triangles == 0) {
        error = "the model has no faces" +
                std::string(walk.points || walk.lines ? " (only points or lines)" : "");
        return false;
    }
    if (animations) report.dropped.push_back(count_text(animations, "animation", "animations"));
    if (scene->mNumCameras) report.dropped.push_back(count_text(scene->mNumCameras, "camera", "cameras"));
    if (scene->mNumLights) report.dropped.push_back(count_text(scene->mNumLights, "light", "lights"));
    size_t skinned = 0, coloured = 0;
    for (const Instance &i : walk.instances) {
        skinned += i.mesh->mNumBones > 0;
        coloured += i.mesh->mColors[0] != nullptr;
    }
    if (skinned)
        report.dropped.push_back("the skinning of " + count_text(skinned, "mesh", "meshes") +
                                 " (bind pose kept)");
    if (coloured) report.dropped.push_back("the vertex colours of " + count_text(coloured, "mesh", "meshes"));
    return true;
}

// What the materials become: the looks, which look and texture coordinate
// set each material takes, the layout of the image, and its cells.
struct MaterialPlan {
    std::vector<int> cell_of_material;
    std::vector<unsigned> uv_channel;
    std::vector<Look> looks;
    std::vector<Cell> cells;
    Layout layout = Layout::model;
    std::vector<uint8_t> atlas = std::vector<uint8_t>((size_t)IMAGE_BYTES, 0);
};

// Stage 2: the looks of the materials in use, one cell per distinct look.
// The looks are first counted from what the materials name, which gives
// the cell size; then each texture is decoded and resampled to it.  Only a
// texture that proves unreadable can change the count (its materials show
// their colours instead) and with it the cell size; the pass is then made
// again at the new size, with the failures remembered, so it ends once no
// new texture fails.
void find_materials(const aiScene *scene, const Walk &walk, const ModelFolder *folder, MaterialPlan &plan,
                    ImportReport &report) {
    std::map<unsigned, bool> used;
    for (const Instance &i : walk.instances) used[i.mesh->mMaterialIndex] = true;
    Pictures count_only;
    Pictures pictures;
    pictures.side = cell_side(find_looks(scene, used, folder, count_only).looks.size());
    if (!count_only.outcome.empty()) {
        progress::begin_stage("textures");
        progress::stage_step(0, count_only.outcome.size());
    }
    MaterialLooks found = find_looks(scene, used, folder, pictures);
    for (int side = cell_side(found.looks.size()); side != pictures.side;
         side = cell_side(found.looks.size())) {
        pictures.side = side;
        for (auto at = pictures.outcome.begin(); at != pictures.outcome.end();)
            at = at->second.empty() ? pictures.outcome.erase(at) : std::next(at);
        found = find_looks(scene, used, folder, pictures);
    }
    plan.looks = std::move(found.looks);
    plan.cell_of_material = std::move(found.look_of_material);
    plan.uv_channel = std::move(found.uv_channel);
    progress::end_stage();
    report.dropped.insert(report.dropped.end(), found.dropped.begin(), found.dropped.end());
    bool any_look = false;
    for (const Look &l : plan.looks) any_look |= l.textured || l.has_colour;
    if (!any_look)
        plan.layout = Layout::default_image;
    else if (plan.looks.size() == 1)
        plan.layout = plan.looks[0].textured ? Layout::whole : Layout::flat;
    else
        plan.layout = Layout::atlas;
}

// Stage 3: the cells of a flat or atlas image, each filled with its
// texture (already resampled to the cell) or its colour.
void fill_cells(MaterialPlan &plan, ImportReport &report) {
    if (plan.layout != Layout::flat && plan.layout != Layout::atlas) return;
    std::vector<Look> &looks = plan.looks;
    size_t shown = std::min<size_t>(looks.size(), ATLAS_CELLS_LIMIT);
    int n = grid_of(looks.size()), size = cell_side(looks.size());
    if (looks.size() > shown) {
        report.dropped.push_back(
            "the looks of " + count_text(looks.size() - shown + 1, "material", "materials") +
            " beyond the image's " + std::to_string(ATLAS_CELLS_LIMIT - 1) + " cells (drawn grey)");
        Look grey;
        looks[shown - 1] = grey;
        for (int &c : plan.cell_of_material) c = std::min<int>(c, (int)shown - 1);
    }
    for (size_t c = 0; c < shown; ++c) {
        Cell cell;
        cell.x = (int)(c % n) * size;
        cell.y = (int)(c / n) * size;
        cell.size = size;
        cell.textured = looks[c].textured;
        const std::vector<uint8_t> &picture = looks[c].picture;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                uint8_t *p = &plan.atlas[4 * ((size_t)(cell.y + y) * IMAGE_SIZE + cell.x + x)];
                if (cell.textured)
                    std::memcpy(p, &picture[4 * ((size_t)y * size + x)], 4);
                else {
                    p[0] = looks[c].colour[0];
                    p[1] = looks[c].colour[1];
                    p[2] = looks[c].colour[2];
                    p[3] = 255;
                }
            }
        plan.cells.push_back(cell);
    }
}

// Stage 4: the corners gathered into vertex records and triangles, and
// simplified where they do not fit the store.
bool gather_to_fit(const Walk &walk, const MaterialPlan &plan, const ImportOptions &options,
                   Gathered &gathered, std::vector<uint32_t> &indices, ImportReport &report,
                   std::string &error) {
    progress::begin_stage("gathering", count_text(walk.triangles, "triangle", "triangles"));
    bool gathered_all =
        gather(walk, plan.cell_of_material, plan.cells, plan.uv_channel, plan.layout, gathered, error);
    progress::end_stage();
    if (!gathered_all) return false;
    if (gathered.degenerate)
        report.dropped.push_back(
            count_text(gathered.degenerate, "degenerate triangle", "degenerate triangles") +
            " (corners that coincide)");
    if (gathered.bad_texcoords)
        report.dropped.push_back(count_text(gathered.bad_texcoords, "non-finite texture coordinate",
                                            "non-finite texture coordinates") +
                                 " (set to 0)");
    if (gathered.indices.empty()) {
        error = "the model has no faces with an area (every triangle is degenerate)";
        return false;
    }
    report.vertices_before = (int)std::min<size_t>(gathered.vertices.size(), 1u << 30);
    report.triangles_before = (int)(gathered.indices.size() / 3);
    indices = gathered.indices;
    if (gathered.vertices.size() <= (size_t)MESH_LIMIT && indices.size() / 3 <= (size_t)MESH_LIMIT)
        return true;
    if (!options.simplify) {
        error = "the mesh would have " + std::to_string(report.vertices_before) +
                " vertices (one per distinct position and texture coordinate pair) and " +
                std::to_string(report.triangles_before) + " triangles; the program holds at most " +
                std::to_string(MESH_LIMIT) + " of each (without --no-simplify it is simplified to fit)";
        return false;
    }
    double relative = 0.0;
    std::string how;
    progress::begin_stage("simplifying", count_text(report.triangles_before, "triangle", "triangles") +
                                             " to fit " + std::to_string(MESH_LIMIT));
    bool simplified = simplify(gathered, indices, relative, how);
    progress::end_stage();
    if (!simplified) {
        error = "the mesh of " + std::to_string(report.vertices_before) + " vertices and " +
                std::to_string(report.triangles_before) + " triangles could not be simplified to " +
                std::to_string(MESH_LIMIT) + " of each";
        return false;
    }
    report.simplified = true;
    report.simplify_error = relative;
    report.simplify_error_absolute =
        relative * meshopt_simplifyScale(gathered.vertices[0].p, gathered.vertices.size(), sizeof(Vertex));
    report.simplify_method = how;
    return true;
}

// Stage 5: the mesh file's records, the vertices in use in order of first
// use, placed and given projected texture coordinates where they had none.
bool build_mesh(const Gathered &gathered, std::vector<uint32_t> &indices, const ImportOptions &options,
                Mesh &mesh, ImportReport &report, std::string &error) {
    mesh = Mesh{};
    std::vector<int> remap(gathered.vertices.size(), -1);
    std::vector<char> projected;
    for (uint32_t &i : indices) {
        if (remap[i] < 0) {
            remap[i] = mesh.vertex_count();
            const Vertex &v = gathered.vertices[i];
            mesh.positions.insert(mesh.positions.end(), v.p, v.p + 3);
            mesh.texcoords.insert(mesh.texcoords.end(), v.uv, v.uv + 2);
            projected.push_back((char)v.projected);
        }
        i = (uint32_t)remap[i];
    }
    for (size_t i = 0; i < indices.size(); i += 3)
        mesh.triangles.insert(mesh.triangles.end(),
                              {(uint16_t)indices[i], (uint16_t)indices[i + 1], (uint16_t)indices[i + 2], 0});
    if (!place(mesh, options.keep_units, error)) return false;
    project_texcoords(mesh, projected);
    report.vertices_after = mesh.vertex_count();
    report.triangles_after = mesh.triangle_count();
    return true;
}

// Stage 6: the mesh image file, and what it shows in words.
void make_image(const MaterialPlan &plan, std::vector<uint8_t> &mesh_image, ImportReport &report) {
    const std::vector<Look> &looks = plan.looks;
    switch (plan.layout) {
        case Layout::whole:
            mesh_image = resampled_to_image(looks[0].picture, Role::mesh);
            report.texture_used = looks[0].what + " (" + std::to_string(looks[0].width) + "x" +
                                  std::to_string(looks[0].height) + ")";
            break;
        case Layout::flat:
        case Layout::atlas: {
            // The cells are already resampled and composited over black: only
            // the bytes are placed, so a texture with partial alpha is darkened
            // once, as in a single-texture model.
            mesh_image = resampled_to_image(plan.atlas, Role::mesh);
            int textured = 0;
            for (const Cell &c : plan.cells) textured += c.textured;
            report.texture_used = plan.layout == Layout::flat
                                      ? "the material's colour"
                                      : "an atlas of " + count_text(plan.cells.size(), "look", "looks") +
                                            " (" + count_text(textured, "texture", "textures") + ", " +
                                            count_text(plan.cells.size() - textured, "colour", "colours") +
                                            ") in cells of " + std::to_string(plan.cells[0].size) + "x" +
                                            std::to_string(plan.cells[0].size);
            break;
        }
        default:
            mesh_image = default_image(Role::mesh);
            report.texture_used =
                "the default mesh texture, since the model has no texture or material colour";
    }
}

bool convert(const aiScene *scene, size_t animations, const ModelFolder *folder, const ImportOptions &options,
             Mesh &mesh, std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error) {
    Walk walk;
    if (!walk_scene(scene, animations, walk, report, error)) return false;
    MaterialPlan plan;
    plan.cell_of_material.assign(scene->mNumMaterials + 1, 0);
    plan.uv_channel.assign(scene->mNumMaterials + 1, 0);
    if (options.texture) {
        find_materials(scene, walk, folder, plan, report);
        fill_cells(plan, report);
    }
    Gathered gathered;
    std::vector<uint32_t> indices;
    if (!gather_to_fit(walk, plan, options, gathered, indices, report, error) ||
        !build_mesh(gathered, indices, options, mesh, report, error))
        return false;
    if (options.texture) make_image(plan, mesh_image, report);
    return true;
}

// The library's reading steps: triangulate, sort primitives by type so
// point and line meshes can be told apart and dropped, check the structure
// (indices in range), apply texture coordinate transforms.  All are linear
// in the model's size.
const unsigned READ_STEPS = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure |
                            aiProcess_TransformUVCoords;

// The scene as read, before any step, then without its animations, then
// through the steps.  Animation is not carried over, so what the library's
// check would say of it (keys past the declared duration, as exported game
// characters often have) must not refuse a model whose geometry is sound.
// The animations are counted for the report before they go.
const aiScene *stepped(Assimp::Importer &importer, const aiScene *scene, size_t &animations) {
    animations = 0;
    if (!scene) return nullptr;
    aiScene *own = const_cast<aiScene *>(scene);  // the importer's, and changed only here
    animations = own->mAnimations ? own->mNumAnimations : 0;
    if (own->mAnimations) {
        for (unsigned i = 0; i < own->mNumAnimations; ++i) delete own->mAnimations[i];
        delete[] own->mAnimations;
    }
    own->mAnimations = nullptr;
    own->mNumAnimations = 0;
    return importer.ApplyPostProcessing(READ_STEPS);
}

void set_up(Assimp::Importer &importer) {
    // Skeleton-only meshes carry no surface.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

// The library's messages may quote bytes of the file, line breaks and all:
// the error stays one line.
std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char &c : text)
        if ((unsigned char)c < 0x20) c = ' ';
    return text;
}

bool finish(Assimp::Importer &importer, const aiScene *scene, size_t animations, const std::string &name,
            const ModelFolder *folder, const std::string &extension, const ImportOptions &options, Mesh &mesh,
            std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error) {
    if (!scene) {
        std::string why = one_line(importer.GetErrorString());
        error = name + ": cannot read the model" + (why.empty() ? "" : ": " + why);
        return false;
    }
    report.format = format_name(importer, scene, extension);
    if (!convert(scene, animations, folder, options, mesh, mesh_image, report, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

std::string lower_extension(const std::string &path) {
    std::string e = utf8_name(utf8_path(path).extension());
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    for (char &c : e) c = (char)std::tolower((unsigned char)c);
    return e;
}

}  // namespace

bool import_model(const std::string &path, const ImportOptions &options, Mesh &mesh,
                  std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error) {
    report = ImportReport{};
    mesh_image.clear();
    try {
        std::error_code ec;
        if (!fs::is_regular_file(utf8_path(path), ec)) {
            error = path + (fs::exists(utf8_path(path), ec) ? ": not a regular file" : ": cannot open for reading");
            return false;
        }
        // A symbolic link is followed: the model's own files lie beside the
        // file it names, and that is the folder they may come from.
        std::string real = utf8_name(fs::canonical(utf8_path(path), ec));
        if (ec) {
            error = path + ": cannot open for reading: " + ec.message();
            return false;
        }
        ModelFolder folder = model_folder(real);
        std::vector<std::string> refused, missing;
        Assimp::Importer importer;
        set_up(importer);
        importer.SetIOHandler(new FolderIO(folder.roots, real, refused, missing));
        size_t animations = 0;
        watch_reading(importer);
        const aiScene *scene = stepped(importer, importer.ReadFile(real, 0), animations);
        progress::end_stage();
        for (const std::string &r : refused)
            report.dropped.push_back("'" + r +
                                     "', named by the model, lies outside its folder and is not read");
        for (const std::string &m : missing)
            report.dropped.push_back("'" + m + "', named by the model, is not in its folder");
        return finish(importer, scene, animations, path, &folder, lower_extension(real), options, mesh,
                      mesh_image, report, error);
    } catch (const std::bad_alloc &) {
        error = path + ": out of memory reading the model";
    } catch (const std::exception &e) {
        error = path + ": cannot read the model: " + one_line(e.what());
    } catch (...) {
        error = path + ": cannot read the model";
    }
    return false;
}

bool import_model_from_memory(const uint8_t *data, size_t size, const char *format_hint,
                              const ImportOptions &options, Mesh &mesh, std::vector<uint8_t> &mesh_image,
                              ImportReport &report, std::string &error) {
    report = ImportReport{};
    mesh_image.clear();
    std::string hint = format_hint ? format_hint : "";
    std::string name = "model in memory" + (hint.empty() ? "" : " (." + hint + ")");
    try {
        if (!data || size == 0) {
            error = name + ": empty";
            return false;
        }
        Assimp::Importer importer;
        set_up(importer);
        importer.SetIOHandler(new NoFilesIO);
        size_t animations = 0;
        const aiScene *scene =
            stepped(importer, importer.ReadFileFromMemory(data, size, 0, hint.c_str()), animations);
        return finish(importer, scene, animations, name, nullptr, hint, options, mesh, mesh_image, report,
                      error);
    } catch (const std::bad_alloc &) {
        error = name + ": out of memory reading the model";
    } catch (const std::exception &e) {
        error = name + ": cannot read the model: " + one_line(e.what());
    } catch (...) {
        error = name + ": cannot read the model";
    }
    return false;
}

}  // namespace assets
