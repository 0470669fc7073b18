// shellwave-assets: reading and writing whole files, and the mesh file's
// little-endian encoding.
#include "assets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace assets {

namespace {

// A temporary name beside path, unique to this process and call.
std::string temporary_name(const std::string &path) {
    static unsigned serial = 0;
    std::filesystem::path p(path);
    std::string name = "." + p.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    return (p.parent_path() / name).string();
}

}  // namespace

// Files are made under a temporary name in their own folder and renamed
// into place only when complete, so a failure at any point leaves the folder
// as it was: no partly written file, no file half replaced.  (A rename
// within one folder replaces the old file atomically.)
bool write_files(const std::vector<FileToWrite> &files, std::string &error) {
    std::vector<std::string> temporaries;
    auto discard = [&]() {
        for (const std::string &t : temporaries) unlink(t.c_str());
    };
    for (const FileToWrite &file : files) {
        std::string temporary = temporary_name(file.path);
        temporaries.push_back(temporary);
        if (!file.write(temporary, error)) {
            discard();
            return false;
        }
    }
    // A folder in a file's place would stop its rename after others were
    // done: refuse before any is renamed.
    for (const FileToWrite &file : files) {
        std::error_code ec;
        if (std::filesystem::is_directory(file.path, ec)) {
            error = file.path + ": cannot write: a folder has that name";
            discard();
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            error = files[i].path + ": cannot put in place: " + std::strerror(errno);
            for (size_t j = i; j < files.size(); ++j) unlink(temporaries[j].c_str());
            return false;
        }
    return true;
}

// Writes bytes to a new file at path (the error names final_path).
static bool write_new_file(const std::string &path, const std::string &final_path, const std::vector<uint8_t> &bytes,
                           std::string &error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = final_path + ": cannot open for writing: " + std::strerror(errno);
        return false;
    }
    const uint8_t *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = final_path + ": write failed: " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        p += n;
        left -= (size_t)n;
    }
    if (close(fd) != 0) {
        error = final_path + ": write failed: " + std::strerror(errno);
        return false;
    }
    return true;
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open for reading";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": read failed";
        return false;
    }
    return true;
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
        texel[0] = 0; texel[1] = p[2]; texel[2] = p[1];
    } else {
        texel[0] = p[1]; texel[1] = p[0]; texel[2] = 0;
    }
    texel[3] = 255;
}

}  // namespace assets
