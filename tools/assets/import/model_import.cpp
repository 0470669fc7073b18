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
//
// The stages and the library's reading are here; their parts beside it:
// the model's folder (folder_access), the node walk (node_walk), the
// materials and their pictures (materials), the corners gathered and
// simplified (gather).
#include "tools/assets/import/model_import.h"
#include "tools/assets/default_images.h"
#include "tools/common/count_words.h"
#include "tools/assets/import/folder_access.h"
#include "tools/assets/import/gather.h"
#include "tools/assets/import/import_progress.h"
#include "tools/assets/import/materials.h"
#include "tools/assets/import/node_walk.h"
#include "tools/common/utf8_path.h"

#include <assimp/commonMetaData.h>
#include <assimp/importerdesc.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>

namespace fs = std::filesystem;

namespace assets {

namespace {

using namespace model_import;

std::string count_text(size_t n, const char *one, const char *many) { return count_of(n, one, many); }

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
            error = path +
                    (fs::exists(utf8_path(path), ec) ? ": not a regular file" : ": cannot open for reading");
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
        importer.SetIOHandler(folder_io(folder.roots, real, refused, missing));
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
        importer.SetIOHandler(no_files_io());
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
