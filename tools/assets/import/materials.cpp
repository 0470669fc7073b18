// shellwave-assets, the model import: materials and pictures (see
// materials.h).
#include "tools/assets/import/materials.h"
#include "tools/assets/import/import_progress.h"
#include "tools/assets/import/isolate.h"
#include "tools/assets/picture.h"
#include "tools/common/utf8_path.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assets::model_import {

namespace {

// A picture as decoded, at its full size.
struct Decoding {
    // Four bytes per pixel in R, G, B, A order; decode_once accepts a picture only when this holds
    // exactly width x height x 4 bytes.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

// Decodes the picture of look.key unless it was, by decode(decoding, why),
// and keeps it resampled to the pass's side.
template <typename Decode>
bool decode_once(Pictures &pictures, Look &look, std::string &why, Decode decode) {
    // A repeated key takes the recorded outcome and leaves look.picture empty. That is enough
    // because find_looks already holds the first look of that key, with its picture. For the same
    // reason, successes must be erased from outcome before another pass at a new side, or its
    // looks would have no pixels.
    auto found = pictures.outcome.find(look.key);
    if (found != pictures.outcome.end()) {
        why = found->second;
        look.decoded_before = why.empty();
        return look.decoded_before;
    }
    bool ok = true;
    // At side 0 the decoder is not called, but the key is still recorded below as a success, so
    // the counting pass sees one look per distinct texture.
    if (pictures.side > 0) {
        Decoding full;
        ok = decode(full, why);
        isolation_progress();  // a model of many large textures has much to do, and is not hung
        progress::stage_advance();
        // The resampling relies on the buffer matching its stated size. The cast to size_t comes
        // first so the product is not computed in int.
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
    // An empty reason stands for success at the next lookup, so a decoder that fails must set why.
    pictures.outcome[look.key] = ok ? "" : why;
    return ok;
}

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 and so 128. The negated test also
// sends NaN to 0, which a plain v <= 0 would let through to lround.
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
    // With a height of 0 the library holds a compressed file in pcData, and mWidth is its length
    // in bytes, not pixels.
    if (texture->mHeight == 0)
        return decode_picture(reinterpret_cast<const uint8_t *>(texture->pcData), texture->mWidth, name,
                              picture.rgba, picture.width, picture.height, why);
    // Raw dimensions come from the model, so they are checked before they are cast to int and used
    // to size the buffer.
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
    // Must follow the separator change, so that a prefix written with backslashes is removed too.
    // "//tex/wood.png" becomes "tex/wood.png" and is searched for as a relative path.
    if (text.rfind("//", 0) == 0) text.erase(0, 2);  // Blender's "relative to the .blend file"
    std::error_code ec;
    fs::path file, name = utf8_path(text).filename();
    std::string several;
    Found found = Found::none;
    // An absolute path that exists is only a candidate here; it must still pass the test against
    // the folder's roots below.
    if (utf8_path(text).is_absolute()) {
        if (fs::is_regular_file(utf8_path(text), ec)) file = utf8_path(text), found = Found::file;
    } else {
        found = find_ignoring_case(folder, text, file, several);
    }
    // "C:/work/wood.png" is retried as "wood.png". A name that is already bare is skipped, since
    // the same search has just failed, and an ambiguous match is not retried.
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
    // Links and ".." are resolved before the test, so a link inside the folder that points out of
    // it is judged by its target.
    fs::path resolved = fs::weakly_canonical(file, ec);
    if (ec || !inside(resolved, place.roots)) {
        why = "texture '" + named + "' lies outside the model's folder and is not read";
        return false;
    }
    // The resolved path is the key, so different spellings of one file share one decode and one
    // look. It must be set before decode_once, which looks it up, and the decoder reads the file
    // by it.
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
    // Base colour is tried before diffuse. Only a type that names no texture moves on to the next;
    // a texture that cannot be used ends the search, and the material falls back to its colour.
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
            // The prefix keeps an embedded texture's key apart from the resolved paths that key
            // texture files.
            look.key = "embedded " + named;
            look.what = "the embedded texture '" + named + "'";
            ok = decode_once(pictures, look, why, [&](Decoding &d, std::string &w) {
                return embedded_picture(embedded, "embedded texture '" + named + "'", d, w);
            });
        } else if (folder) {
            ok = file_picture(named, *folder, pictures, look, why);
            // Set after the call because file_picture replaces the key with the resolved path.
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
    // Overwrites whatever key a failed texture left, so materials of equal colour bytes share one
    // look, and those without a colour share "default".
    look.key = look.has_colour ? key : "default";
    return look;
}

}  // namespace

MaterialLooks find_looks(const aiScene *scene, const std::map<unsigned, bool> &used,
                         const ModelFolder *folder, Pictures &pictures) {
    MaterialLooks found;
    // One slot more than there are materials, so neither table is empty even for a scene without
    // any. Materials not in use keep look 0 and set 0.
    found.look_of_material.assign(scene->mNumMaterials + 1, 0);
    found.uv_channel.assign(scene->mNumMaterials + 1, 0);
    std::map<std::string, int> by_key;
    for (const auto &entry : used) {
        unsigned m = entry.first;
        Look look = material_look(scene, m, folder, pictures, found.dropped);
        // Kept per material rather than per look, since two materials may share a picture but read
        // it through different coordinate sets.
        if (m < found.uv_channel.size()) found.uv_channel[m] = look.uv_channel;
        auto at = by_key.find(look.key);
        if (at == by_key.end()) {
            // The index is taken before the push, so it is the position the new look is about to
            // get.
            at = by_key.emplace(look.key, (int)found.looks.size()).first;
            found.looks.push_back(std::move(look));
        }
        if (m < found.look_of_material.size()) found.look_of_material[m] = at->second;
    }
    return found;
}

// The smallest n whose square holds the looks: 5 looks give 3, with four cells left unused. No
// looks give 1, so cell_side never divides by zero, and anything above the limit gives the limit's
// own grid.
int grid_of(size_t looks) {
    size_t shown = std::min<size_t>(looks, ATLAS_CELLS_LIMIT);
    int n = 1;
    while ((size_t)n * n < shown) ++n;
    return n;
}

// The division rounds down, so the cells may not reach the image's far edges: a side of 256 in a
// grid of 3 gives cells of 85 and leaves one pixel over.
int cell_side(size_t looks) { return IMAGE_SIZE / grid_of(looks); }

}  // namespace assets::model_import
