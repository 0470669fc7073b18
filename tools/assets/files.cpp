// shellwave-assets: reading and writing whole files, and the mesh file's
// little-endian encoding.
#include "tools/assets/assets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/common/file_ops.h"
#include "tools/common/output_file.h"

namespace assets {

// Files are made under a temporary name in their own folder and renamed
// into place only when complete, so a failure at any point leaves the folder
// as it was: no partly written file, no file half replaced.  (A rename
// within one folder replaces the old file atomically.)  A symbolic link is
// followed, so the file it names is replaced and the link stays; an
// existing device or FIFO is written into once every file is complete,
// never replaced.  The renames run with the interrupting signals held, so
// Ctrl-C cannot leave some files new and some old; the temporaries are
// removed if a signal ends the tool before that.
bool write_files(const std::vector<FileToWrite> &files, std::string &error) {
    std::vector<OutputTarget> targets(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!resolve_output(files[i].path, targets[i], error)) return false;
    std::vector<std::string> temporaries;
    auto discard = [&]() {
        for (const std::string &t : temporaries) {
            remove_file(t);
            forget_temporary(t);
        }
    };
    for (size_t i = 0; i < files.size(); ++i) {
        std::string temporary;
        if (targets[i].through) {
            temporary = temporary_beside(temporary_folder() + "/shellwave-output");
        } else {
            temporary = temporary_beside(targets[i].path);
        }
        remember_temporary(temporary);
        temporaries.push_back(temporary);
        if (!files[i].write(temporary, error)) {
            discard();
            return false;
        }
    }
    // A folder put in a file's place meanwhile would stop its rename after
    // others were done: refuse before any is renamed.
    for (size_t i = 0; i < files.size(); ++i) {
        OutputTarget again;
        if (!resolve_output(files[i].path, again, error)) {
            discard();
            return false;
        }
    }
    hold_signals();
    bool ok = true;
    // Devices first: a refusing device then leaves every file as it was.
    for (size_t i = 0; i < files.size() && ok; ++i)
        if (targets[i].through) ok = copy_into(temporaries[i], targets[i].path, error);
    for (size_t i = 0; i < files.size() && ok; ++i) {
        if (targets[i].through) continue;
        std::string why;
        if (!put_in_place(temporaries[i], targets[i].path, why)) {
            error = files[i].path + ": cannot put in place: " + why;
            ok = false;
        } else {
            forget_temporary(temporaries[i]);
            temporaries[i].clear();
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (targets[i].through || !ok) {
            if (!temporaries[i].empty()) remove_file(temporaries[i]);
            forget_temporary(temporaries[i]);
        }
    release_signals();
    return ok;
}

FileToWrite file_of_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    return FileToWrite{path, [path, &bytes](const std::string &temporary, std::string &error) {
                           return write_new_file(temporary, path, bytes, error);
                       }};
}

bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error) {
    return write_files({file_of_bytes(path, bytes)}, error);
}

bool read_bytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error) {
    uint64_t size = 0;
    return read_prefix(path, (size_t)-1, bytes, size, error);
}

static void put_u16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)(v >> 8));
}

static void put_f32(std::vector<uint8_t> &out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) out.push_back((uint8_t)(bits >> (8 * k)));
}

// u16 V, V positions (3 floats), V texture coordinates (2 floats), u16 T,
// T triangles (4 u16 each).
std::vector<uint8_t> encode_mesh(const Mesh &mesh) {
    std::vector<uint8_t> out;
    put_u16(out, (uint16_t)mesh.vertex_count());
    for (float f : mesh.positions) put_f32(out, f);
    for (float f : mesh.texcoords) put_f32(out, f);
    put_u16(out, (uint16_t)mesh.triangle_count());
    for (uint16_t i : mesh.triangles) put_u16(out, i);
    return out;
}

void rewrite_pixel(Role role, const uint8_t *p, uint8_t *texel) {
    if (role == Role::shell) {
        texel[0] = 0;
        texel[1] = p[2];
        texel[2] = p[1];
    } else {
        texel[0] = p[1];
        texel[1] = p[0];
        texel[2] = 0;
    }
    texel[3] = 255;
}

}  // namespace assets
