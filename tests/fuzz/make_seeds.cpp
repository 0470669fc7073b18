// Writes the seed corpora of the fuzz targets: mesh files that are valid,
// short, long, over capacity and with bad indices; images that are empty,
// short, whole and long; PNG files for the import tools; small
// models of each common format for the model import (our own, and copies
// of a few from a folder of test models when one is given); PNG and JPEG
// pictures, and pictures whose header declares a huge size.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/fuzz/import_seeds.h"

typedef std::vector<unsigned char> bytes;

static void put16(bytes &out, unsigned v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}

static void putf(bytes &out, float f)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&f);
    out.insert(out.end(), p, p + 4);
}

static bytes mesh(unsigned v, unsigned t, unsigned bad_corner)
{
    bytes out;
    put16(out, v);
    for (unsigned i = 0; i < v; i++) {
        putf(out, (float)i);
        putf(out, -2.5f * i);
        putf(out, 10.0f);
    }
    for (unsigned i = 0; i < v; i++) {
        putf(out, 0.25f * i);
        putf(out, 1.0f);
    }
    put16(out, t);
    for (unsigned j = 0; j < t; j++) {
        put16(out, j % (v ? v : 1));
        put16(out, (j + 1) % (v ? v : 1));
        put16(out, j == t - 1 && bad_corner ? bad_corner : (j + 2) % (v ? v : 1));
        put16(out, 0xBEEF);
    }
    return out;
}

static void write(const std::string &path, const bytes &content)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        perror(path.c_str());
        return;
    }
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: make_seeds DIR [TEST-MODELS-DIR]\n");
        return 1;
    }
    std::string dir = argv[1];
    for (const char *sub : {"", "/mesh", "/image", "/png"})
        mkdir((dir + sub).c_str(), 0755);

    bytes valid = mesh(4, 2, 0);
    write(dir + "/mesh/valid.3d", valid);
    write(dir + "/mesh/short.3d", bytes(valid.begin(), valid.begin() + 30));
    bytes longer = valid;
    longer.insert(longer.end(), 17, 0xAA);
    write(dir + "/mesh/long.3d", longer);
    write(dir + "/mesh/zero.3d", bytes(4, 0));
    write(dir + "/mesh/over_vertices.3d", bytes{0x89, 0x13, 0, 0});
    bytes over_triangles;
    put16(over_triangles, 0);
    put16(over_triangles, 5001);
    write(dir + "/mesh/over_triangles.3d", over_triangles);
    write(dir + "/mesh/index_beyond_count.3d", mesh(3, 2, 4000));
    write(dir + "/mesh/index_beyond_store.3d", mesh(3, 2, 5000));

    bytes image(1024);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = (unsigned char)(i * 37);
    write(dir + "/image/empty.raw", bytes());
    write(dir + "/image/short.raw", image);
    write(dir + "/image/cut_pixel.raw", bytes(image.begin(), image.begin() + 7));

    write_picture_and_model_seeds(dir, argc == 3 ? argv[2] : "");
    return 0;
}
