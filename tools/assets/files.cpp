// shellwave-assets: reading and writing whole files, and the mesh file's
// little-endian encoding.
#include "assets.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace assets {

bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot open for writing";
        return false;
    }
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    out.close();
    if (!out) {
        error = path + ": write failed";
        return false;
    }
    return true;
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
