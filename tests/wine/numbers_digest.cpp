// numbers_digest: prints a digest of every number the core computes without
// a rendering context, so that two builds (x86-64 Linux and 32-bit Windows
// under Wine) can be compared bit for bit by diffing their output.
//
// It covers fsin and fcos over a few million spread arguments, the mesh as
// loaded and scaled from kar1.3d, the two image rewrites of the default
// images, and deform_mesh at several clocks with the three amounts the frame
// uses.  Run it in a folder holding the default data files.  Every number is
// printed as its bit pattern in hex, never through a decimal conversion, so
// differences in the C runtimes' printf cannot hide or fake a difference.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/shellwave.h"

namespace {

std::uint32_t bits_of(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float float_of(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// FNV-1a, 64 bits, over raw bytes.
struct Digest {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void *data, std::size_t n)
    {
        const unsigned char *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void add_float(float f) { std::uint32_t u = bits_of(f); add(&u, sizeof u); }
};

void print_digest(const char *label, const Digest &d)
{
    std::printf("%s %08x%08x\n", label, static_cast<unsigned>(d.h >> 32),
                static_cast<unsigned>(d.h & 0xffffffffu));
}

// Runs fsin and fcos over one argument set; prints both hashes and every
// sample_every-th argument with its results.
template <typename ArgumentOf>
void digest_trig(const char *name, std::uint32_t count, std::uint32_t sample_every,
                 ArgumentOf argument_of)
{
    Digest ds, dc;
    for (std::uint32_t i = 0; i < count; ++i) {
        float x = argument_of(i);
        float s = fsin(x), c = fcos(x);
        ds.add_float(s);
        dc.add_float(c);
        if (i % sample_every == 0)
            std::printf("%s sample x=%08x sin=%08x cos=%08x\n", name, bits_of(x), bits_of(s),
                        bits_of(c));
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s fsin[%u]", name, count);
    print_digest(label, ds);
    std::snprintf(label, sizeof label, "%s fcos[%u]", name, count);
    print_digest(label, dc);
}

void digest_sines()
{
    // Bit patterns spread evenly over all 2^32 (every exponent, both signs,
    // infinities and NaNs included): a multiplicative step of the golden ratio.
    digest_trig("spread", 1u << 22, 1u << 18,
                [](std::uint32_t i) { return float_of(i * 2654435761u); });
    // Dense arguments of the size the scene uses: 0 to 1024 radians in steps
    // of 1/1024, and whole clock values up to 2^24 over the ripple divisors.
    digest_trig("dense", 1u << 20, 1u << 16,
                [](std::uint32_t i) { return static_cast<float>(i) / 1024.0f; });
    digest_trig("clock", 1u << 20, 1u << 16, [](std::uint32_t i) {
        double t = static_cast<double>(i) * 16.0;
        return static_cast<float>(t / 21.0 + static_cast<double>(i & 255) / 20.0);
    });
    // The edges: zeros, the boundary of 2^63, infinities and a NaN.
    const std::uint32_t edges[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x5effffffu,
                                   0x5f000000u, 0xdf000000u, 0x7f800000u, 0xff800000u,
                                   0x7fc00000u, 0x3fc90fdbu, 0x40490fdbu, 0x4b800000u};
    for (std::uint32_t e : edges) {
        float x = float_of(e);
        std::printf("edge x=%08x sin=%08x cos=%08x\n", e, bits_of(fsin(x)), bits_of(fcos(x)));
    }
}

void digest_images()
{
    load_raw_file("sp_txt1.raw", sphere_pixels, TEXTURE_BYTES);
    rewrite_sphere_image(sphere_pixels);
    load_raw_file("kar.raw", mesh_pixels, TEXTURE_BYTES);
    rewrite_mesh_image(mesh_pixels);
    Digest ds, dm;
    ds.add(sphere_pixels, sizeof sphere_pixels);
    dm.add(mesh_pixels, sizeof mesh_pixels);
    print_digest("image sp_txt1.raw rewritten", ds);
    print_digest("image kar.raw rewritten", dm);
}

void digest_mesh()
{
    load_mesh();
    std::printf("mesh vertices=%d triangles=%d\n", vertex_count, triangle_count);
    Digest d;
    d.add(mesh_positions, sizeof mesh_positions);
    d.add(mesh_texcoords, sizeof mesh_texcoords);
    d.add(mesh_triangles, sizeof mesh_triangles);
    print_digest("mesh store", d);
    int v = vertex_count / 3;
    std::printf("mesh position %d: %08x %08x %08x\n", v, bits_of(mesh_positions[v][0]),
                bits_of(mesh_positions[v][1]), bits_of(mesh_positions[v][2]));
}

void digest_deform()
{
    const float clocks[] = {0.0f, 1.0f, 100.0f, 1000.0f, 123456.0f, 16777216.0f};
    for (float t : clocks) {
        frame_clock = t;
        const float amounts[] = {3.0f, static_cast<float>(static_cast<double>(t) / 110.0),
                                 static_cast<float>(static_cast<double>(t) / 180.0)};
        for (float a : amounts) {
            deform_mesh(a);
            Digest d;
            for (int v = 0; v < vertex_count; ++v)
                for (int k = 0; k < 3; ++k)
                    d.add_float(deformed_positions[v][k]);
            char label[96];
            std::snprintf(label, sizeof label, "deform t=%08x amount=%08x", bits_of(t),
                          bits_of(a));
            print_digest(label, d);
            int v = vertex_count / 3;
            std::printf("  vertex %d: %08x %08x %08x\n", v, bits_of(deformed_positions[v][0]),
                        bits_of(deformed_positions[v][1]), bits_of(deformed_positions[v][2]));
        }
    }
}

} // namespace

int main()
{
    digest_sines();
    digest_images();
    digest_mesh();
    digest_deform();
    return 0;
}
