// Writes the seed corpora of the fuzz targets: mesh files that are valid,
// short, long, over capacity and with bad indices; images that are empty,
// short, whole and long; OBJ and PNG files for the import tools.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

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
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds DIR\n");
        return 1;
    }
    std::string dir = argv[1];
    for (const char *sub : {"", "/mesh", "/image", "/obj", "/png"})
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

    FILE *obj = fopen((dir + "/obj/quad.obj").c_str(), "w");
    if (obj) {
        fputs("o quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "f 1/1 2/2 3/3 4/4\n", obj);
        fclose(obj);
    }
    obj = fopen((dir + "/obj/no_texcoords.obj").c_str(), "w");
    if (obj) {
        fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf -1 -2 -3\n", obj);
        fclose(obj);
    }
    return 0;
}
