// Seeds of the model import and picture decoding fuzz targets: our own small
// models of each common format (OBJ, glTF with embedded buffers and a
// base-colour picture, GLB, PLY in text and binary, STL in text and binary,
// 3DS, OFF), copies of a few small test models when a folder of them is
// given (FBX, Collada, X, a textured GLB), and PNG and JPEG pictures with
// headers that declare a huge size.
#include "tests/fuzz/import_seeds.h"

#include "tools/common/png_file.h"

#include <turbojpeg.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{

// Builds each seed as a byte vector in memory and writes it out in one go. The add helpers append
// text and little-endian numbers, from which one small quad is spelled out in format after format.
// Model seeds pass through save_model, which puts the hint byte in front that the model import
// target takes off again; picture seeds are saved bare. One PNG made at the start serves as a
// picture seed, as the texture inside the glTF and GLB models, and as the base of the PNGs with
// altered headers. The output folder must exist beforehand, since only its two subfolders are
// created here.
typedef std::vector<unsigned char> bytes;

// A file that cannot be opened is reported and left out; nothing is returned, so the remaining
// seeds are still written.
void save(const std::string &path, const bytes &content)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        perror(path.c_str());
        return;
    }
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

// The old content is dropped only once the file is open, so a false return leaves the vector as it
// was. An empty file loads as an empty vector and returns true.
bool load(const std::string &path, bytes &content)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    content.clear();
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        content.insert(content.end(), chunk, chunk + n);
    fclose(file);
    return true;
}

void add(bytes &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
}
// Low byte first, whatever the host's byte order; bits above the sixteenth are dropped. For
// example 0x4110 becomes 10 41.
void add16(bytes &out, unsigned v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}
void add32(bytes &out, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back((unsigned char)(v >> (8 * k)));
}
// Copies the float's bit pattern instead of converting its value, then writes it low byte first:
// 1.0f is 0x3F800000 and becomes 00 00 80 3F.
void addf(bytes &out, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    add32(out, u);
}

// The model seed: the hint byte, then the file.
void save_model(const std::string &dir, const std::string &name, const char *hint,
                const bytes &file)
{
    // The position in MODEL_HINTS is what the fuzz target reads back, modulo MODEL_HINT_COUNT. A
    // hint that is not in the table ends the search at MODEL_HINT_COUNT, which that modulo turns
    // into entry 0.
    unsigned index = 0;
    while (index < MODEL_HINT_COUNT && std::strcmp(MODEL_HINTS[index], hint) != 0)
        ++index;
    bytes seed{(unsigned char)index};
    seed.insert(seed.end(), file.begin(), file.end());
    save(dir + "/model/" + name, seed);
}

std::string base64(const bytes &in)
{
    static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four digits of six bits each. A short last group is filled with zero
    // bits, and each missing byte shows as one '='. The quad's 92 bytes make 30 full groups and
    // one of two bytes, so 124 characters ending in a single '='.
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = (uint32_t)in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < in.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? digits[v & 63] : '=';
    }
    return out;
}

// A small picture: colour bands, so that decoding and resampling have
// something to do.
std::vector<uint8_t> bands(int width, int height)
{
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgba[4 * ((size_t)y * width + x)];
            // Red runs from 0 in the first column to 255 in the last: at width 6 it goes 0, 51,
            // 102, 153, 204, 255. The divisor falls back to 1 for a single column or row, which
            // would otherwise divide by zero.
            p[0] = (uint8_t)(255 * x / (width > 1 ? width - 1 : 1));
            p[1] = (uint8_t)(255 * y / (height > 1 ? height - 1 : 1));
            p[2] = (uint8_t)((x + y) % 2 ? 200 : 40);
            // The first column is half transparent, so that alpha is not the same all over when a
            // picture keeps four channels.
            p[3] = (uint8_t)(x == 0 ? 128 : 255);
        }
    return rgba;
}

// Encodes through a scratch file, because the PNG writer takes a path, and removes it afterwards.
// Only the first channels bytes of each RGBA pixel are kept, so 3 drops alpha. The scratch file's
// folder must exist already.
bytes png_bytes(const std::string &scratch, int width, int height, int channels)
{
    std::vector<uint8_t> rgba = bands(width, height), pixels;
    for (size_t i = 0; i < rgba.size(); i += 4)
        pixels.insert(pixels.end(), &rgba[i], &rgba[i] + channels);
    std::string error;
    bytes out;
    if (!write_png_file(scratch, width, height, channels, pixels.data(), error) ||
        !load(scratch, out))
        fprintf(stderr, "make_seeds: %s\n", error.c_str());
    remove(scratch.c_str());
    return out;
}

bytes jpeg_bytes(int width, int height, int subsampling, int flags)
{
    std::vector<uint8_t> rgba = bands(width, height);
    tjhandle handle = tjInitCompress();
    // Starting from a null buffer lets the library allocate one of the size it needs; that memory
    // belongs to the library's allocator, hence tjFree and the copy into out before it.
    unsigned char *data = nullptr;
    unsigned long size = 0;
    bytes out;
    if (handle && tjCompress2(handle, rgba.data(), width, 0, height, TJPF_RGBA, &data, &size,
                              subsampling, 90, flags) == 0)
        out.assign(data, data + size);
    else
        fprintf(stderr, "make_seeds: JPEG encoding failed\n");
    tjFree(data);
    if (handle)
        tjDestroy(handle);
    return out;
}

// Overwrites four bytes in place, high byte first as PNG stores numbers; 20000 becomes 00 00 4E
// 20. The vector must already reach at + 4.
void put_be32(bytes &b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = (unsigned char)(v >> (24 - 8 * k));
}

// A PNG whose header declares width x height (its pixel data stays small).
bytes png_declaring(bytes png, uint32_t width, uint32_t height)
{
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ...
    put_be32(png, 16, width);
    put_be32(png, 20, height);
    // The checksum covers the chunk's type and its 13 data bytes, 17 in all from offset 12, and
    // sits right behind them at 12 + 17 = 29. It has to be computed after both sizes are set, or a
    // decoder would reject the header as corrupt before looking at the size.
    put_be32(png, 29, (uint32_t)crc32(0, &png[12], 17));
    return png;
}

// A JPEG whose frame header declares width x height.
bytes jpeg_declaring(bytes jpeg, unsigned width, unsigned height)
{
    // Starts behind the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. After the marker come two length bytes and one precision byte, so height is at
    // i + 5 and width, which follows it, at i + 7. JPEG headers carry no checksum to renew. If no
    // frame header is found, the picture is returned unchanged.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = (unsigned char)(height >> 8);
            jpeg[i + 6] = (unsigned char)height;
            jpeg[i + 7] = (unsigned char)(width >> 8);
            jpeg[i + 8] = (unsigned char)width;
            break;
        }
    return jpeg;
}

// A textured quad: 4 corners, 2 triangles.
const float QUAD_POSITIONS[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
const float QUAD_TEXCOORDS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const unsigned QUAD_TRIANGLES[2][3] = {{0, 1, 2}, {0, 2, 3}};

// The quad's binary buffer: positions, texture coordinates, 16-bit indices.
bytes quad_buffer()
{
    // The order and sizes are fixed by the byte offsets 0, 48 and 80 that quad_gltf writes into
    // its buffer views.
    bytes b;
    for (const auto &p : QUAD_POSITIONS)
        for (float f : p)
            addf(b, f);
    for (const auto &t : QUAD_TEXCOORDS)
        for (float f : t)
            addf(b, f);
    for (const auto &t : QUAD_TRIANGLES)
        for (unsigned i : t)
            add16(b, i);
    return b;  // 48 + 32 + 12 = 92 bytes
}

// The glTF document of the quad; buffer and image given as JSON members.
std::string quad_gltf(const std::string &buffer, const std::string &image, size_t image_offset,
                      size_t image_size)
{
    std::string views =
        R"([{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},)"
        R"({"buffer":0,"byteOffset":80,"byteLength":12})";
    // Only a picture stored in the binary buffer needs a fourth view, which the GLB's image member
    // names as bufferView 3. With size 0 the image must bring its own data, as the data URI of the
    // text form does.
    if (image_size)
        views += R"(,{"buffer":0,"byteOffset":)" + std::to_string(image_offset) +
                 R"(,"byteLength":)" + std::to_string(image_size) + "}";
    views += "]";
    // The mesh hangs below a scaled parent, so an importer has to combine both transforms: corner
    // (1,1,0) is first moved to (2,1,0), then doubled to (4,2,0).
    return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)") +
           R"("nodes":[{"children":[1],"scale":[2,2,2]},{"mesh":0,"translation":[1,0,0]}],)" +
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)" +
           R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)" +
           R"("textures":[{"source":0}],"images":[)" + image + "]," + R"("buffers":[)" + buffer +
           "]," + R"("bufferViews":)" + views + "," +
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0.5]},)" +
           R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},)" +
           R"({"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

void write_model_seeds(const std::string &dir, const bytes &png)
{
    mkdir((dir + "/model").c_str(), 0755);
    char line[400];
    std::string text;

    text = "# a textured quad\nmtllib none.mtl\no quad\n";
    for (const auto &p : QUAD_POSITIONS) {
        snprintf(line, sizeof line, "v %g %g %g\n", p[0], p[1], p[2]);
        text += line;
    }
    for (const auto &t : QUAD_TEXCOORDS) {
        snprintf(line, sizeof line, "vt %g %g\n", t[0], t[1]);
        text += line;
    }
    // OBJ counts from 1. The face is left as one four-sided polygon for the importer to split, and
    // the line and point elements give it primitives that are not triangles.
    text += "usemtl skin\nf 1/1 2/2 3/3 4/4\nl 1 3\np 2\n";
    bytes file;
    add(file, text);
    save_model(dir, "quad.obj", "obj", file);

    bytes buffer = quad_buffer();
    std::string gltf = quad_gltf(
        R"({"byteLength":92,"uri":"data:application/octet-stream;base64,)" + base64(buffer) + "\"}",
        R"({"uri":"data:image/png;base64,)" + base64(png) + "\"}", 0, 0);
    file.clear();
    add(file, gltf);
    save_model(dir, "quad.gltf", "gltf", file);

    // GLB: the document and the buffer (quad, then the picture) as chunks.
    bytes bin = buffer;
    size_t image_offset = bin.size();
    bin.insert(bin.end(), png.begin(), png.end());
    // GLB chunks must be multiples of four bytes long. The padding comes before the document is
    // built, because the buffer's byteLength there includes it, while the picture's view keeps the
    // unpadded size.
    while (bin.size() % 4)
        bin.push_back(0);
    std::string json =
        quad_gltf(R"({"byteLength":)" + std::to_string(bin.size()) + "}",
                  R"({"bufferView":3,"mimeType":"image/png"})", image_offset, png.size());
    while (json.size() % 4)
        json += ' ';
    file.clear();
    add(file, "glTF");
    add32(file, 2);
    // The total counts the 12-byte file header and an 8-byte head for each of the two chunks, so
    // both must have their final, padded length by now.
    add32(file, (uint32_t)(12 + 8 + json.size() + 8 + bin.size()));
    add32(file, (uint32_t)json.size());
    add(file, "JSON");
    add(file, json);
    add32(file, (uint32_t)bin.size());
    // The explicit length keeps the closing zero byte, which belongs to the four-byte chunk type;
    // a plain literal would end before it.
    add(file, std::string("BIN\0", 4));
    file.insert(file.end(), bin.begin(), bin.end());
    save_model(dir, "quad.glb", "glb", file);

    std::string header = "ply\nformat %s 1.0\nelement vertex 4\nproperty float x\nproperty float "
                         "y\nproperty float z\n"
                         "property float s\nproperty float t\nelement face 2\nproperty list uchar "
                         "int vertex_indices\nend_header\n";
    snprintf(line, sizeof line, header.c_str(), "ascii");
    text = line;
    for (int v = 0; v < 4; ++v) {
        snprintf(line, sizeof line, "%g %g %g %g %g\n", QUAD_POSITIONS[v][0], QUAD_POSITIONS[v][1],
                 QUAD_POSITIONS[v][2], QUAD_TEXCOORDS[v][0], QUAD_TEXCOORDS[v][1]);
        text += line;
    }
    text += "3 0 1 2\n3 0 2 3\n";
    file.clear();
    add(file, text);
    save_model(dir, "quad-text.ply", "ply", file);
    // From here line holds the binary header until the cut variant below is made, which measures
    // and copies it; it must not be reused in between.
    snprintf(line, sizeof line, header.c_str(), "binary_little_endian");
    file.clear();
    add(file, line);
    for (int v = 0; v < 4; ++v) {
        for (float f : QUAD_POSITIONS[v])
            addf(file, f);
        for (float f : QUAD_TEXCOORDS[v])
            addf(file, f);
    }
    for (const auto &t : QUAD_TRIANGLES) {
        file.push_back(3);
        for (unsigned i : t)
            add32(file, i);
    }
    save_model(dir, "quad-binary.ply", "ply", file);
    // The same with its header cut inside "end_header": the library of
    // Debian 12 crashes on it.
    std::string cut(line);
    // Keeps the header up to "end_hea". The vertex and face bytes are then appended from behind
    // the full header's length, so the data itself is complete.
    cut.resize(cut.find("end_header") + 7);
    bytes broken(cut.begin(), cut.end());
    broken.insert(broken.end(), file.begin() + (std::ptrdiff_t)std::string(line).size(),
                  file.end());
    save_model(dir, "quad-binary-cut-header.ply", "ply", broken);

    text = "solid quad\n";
    for (const auto &t : QUAD_TRIANGLES) {
        text += "facet normal 0 0 1\nouter loop\n";
        for (unsigned i : t) {
            snprintf(line, sizeof line, "vertex %g %g %g\n", QUAD_POSITIONS[i][0],
                     QUAD_POSITIONS[i][1], QUAD_POSITIONS[i][2]);
            text += line;
        }
        text += "endloop\nendfacet\n";
    }
    text += "endsolid quad\n";
    file.clear();
    add(file, text);
    save_model(dir, "quad-text.stl", "stl", file);
    // The 80-byte head is all spaces, so it does not start with "solid" as the text form does.
    // Each triangle then takes 50 bytes: 12 for the normal, 36 for the corners and 2 for the
    // closing word, 80 + 4 + 100 = 184 in total.
    file.assign(80, ' ');
    add32(file, 2);
    for (const auto &t : QUAD_TRIANGLES) {
        for (float f : {0.0f, 0.0f, 1.0f})
            addf(file, f);
        for (unsigned i : t)
            for (float f : QUAD_POSITIONS[i])
                addf(file, f);
        add16(file, 0);
    }
    save_model(dir, "quad-binary.stl", "stl", file);

    // 3DS: nested chunks (id, length including the 6-byte head).
    auto chunk = [](unsigned id, const bytes &body) {
        bytes c;
        add16(c, id);
        add32(c, (uint32_t)(6 + body.size()));
        c.insert(c.end(), body.begin(), body.end());
        return c;
    };
    bytes vertices, mapping, faces;
    add16(vertices, 4);
    for (const auto &p : QUAD_POSITIONS)
        for (float f : p)
            addf(vertices, f);
    add16(mapping, 4);
    for (const auto &t : QUAD_TEXCOORDS)
        for (float f : t)
            addf(mapping, f);
    add16(faces, 2);
    for (const auto &t : QUAD_TRIANGLES) {
        for (unsigned i : t)
            add16(faces, i);
        add16(faces, 7);
    }
    bytes trimesh = chunk(0x4110, vertices), map = chunk(0x4140, mapping),
          face = chunk(0x4120, faces);
    trimesh.insert(trimesh.end(), map.begin(), map.end());
    trimesh.insert(trimesh.end(), face.begin(), face.end());
    bytes object;
    // The object's name, with its closing zero byte, must stand before the nested mesh chunk, as a
    // reader finds the chunk by the end of the name.
    add(object, std::string("quad\0", 5));
    bytes mesh = chunk(0x4100, trimesh);
    object.insert(object.end(), mesh.begin(), mesh.end());
    bytes version;
    add32(version, 3);
    bytes main = chunk(0x0002, version), edit = chunk(0x3D3D, chunk(0x4000, object));
    main.insert(main.end(), edit.begin(), edit.end());
    save_model(dir, "quad.3ds", "3ds", chunk(0x4D4D, main));

    file.clear();
    add(file, "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0.5\n3 0 1 2\n3 0 2 3\n");
    save_model(dir, "quad.off", "off", file);
    save_model(dir, "quad-guess.off", "", file);
}

// Small files of formats we do not write ourselves, from a folder of test
// models, with the hint of their format.
void copy_test_models(const std::string &dir, const std::string &models_dir)
{
    const char *const files[][2] = {
        {"FBX/box.fbx", "fbx"},
        {"FBX/maxPbrMaterial_metalRough.fbx", "fbx"},
        {"Collada/cube_tristrips.dae", "dae"},
        {"Collada/ConcavePolygon.dae", "dae"},
        {"3DS/cube_with_diffuse_texture.3DS", "3ds"},
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "glb"},
        {"X/test_cube_text.x", "x"},
        {"X/test_cube_binary.x", "x"},
        {"BLEND/BlenderDefault_250_Compressed.blend", "blend"},
    };
    for (const auto &f : files) {
        bytes content;
        // A test model that is absent from the folder is passed over silently, so a partial
        // collection still gives seeds.
        if (!load(models_dir + "/" + f[0], content))
            continue;
        std::string name = f[0];
        // Slashes become dashes, which keeps the seeds in one flat folder without creating more:
        // FBX/box.fbx is saved as FBX-box.fbx.
        for (char &c : name)
            if (c == '/')
                c = '-';
        save_model(dir, name, f[1], content);
    }
}

void write_picture_seeds(const std::string &dir, const bytes &png)
{
    // The folder has to be made before the next pictures, whose scratch file lies inside it. A
    // failure because it already exists does no harm.
    mkdir((dir + "/picture").c_str(), 0755);
    save(dir + "/picture/bands.png", png);
    save(dir + "/picture/bands-grey.png", png_bytes(dir + "/picture/scratch.png", 5, 3, 3));
    save(dir + "/picture/bands.jpg", jpeg_bytes(16, 16, TJSAMP_420, 0));
    // Sides of 9 and 7 are not multiples of the 8-pixel JPEG block, so the decoder has to trim
    // partial blocks.
    save(dir + "/picture/bands-444.jpg", jpeg_bytes(9, 7, TJSAMP_444, 0));
    bytes progressive = jpeg_bytes(24, 8, TJSAMP_422, TJFLAG_PROGRESSIVE);
    save(dir + "/picture/bands-progressive.jpg", progressive);
    // Small files whose headers declare 20000 x 20000 pixels (and beyond a
    // 16-bit side for PNG).
    save(dir + "/picture/bomb.png", png_declaring(png, 20000, 20000));
    // Only 200,000 pixels in all, but one side beyond 65535: this separates the limit on a side
    // from the limit on the pixel count, which the 400 million pixels of the square picture exceed
    // or approach together.
    save(dir + "/picture/bomb-wide.png", png_declaring(png, 100000, 2));
    save(dir + "/picture/bomb.jpg",
         jpeg_declaring(jpeg_bytes(16, 16, TJSAMP_420, 0), 20000, 20000));
    save(dir + "/picture/bomb-progressive.jpg", jpeg_declaring(progressive, 20000, 20000));
}

}  // namespace

void write_picture_and_model_seeds(const std::string &dir, const std::string &models_dir)
{
    bytes png = png_bytes(dir + "/scratch.png", 6, 4, 4);
    write_picture_seeds(dir, png);
    write_model_seeds(dir, png);
    if (!models_dir.empty())
        copy_test_models(dir, models_dir);
}
