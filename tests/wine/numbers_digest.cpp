// numbers_digest: prints a digest of every number the core computes without
// a rendering context, so that two builds (x86-64 Linux and 32-bit Windows
// under Wine) can be compared bit for bit by diffing their output.
//
// It covers fsin and fcos over a few million spread arguments and the
// edges (zeros, subnormals, the range boundaries, infinities and NaNs), the
// mesh as loaded and scaled from kar1.3d, the two image rewrites of the
// default images, copy_deform_amount and deform_mesh at several clocks (up
// to 2^24 and beyond, infinite and NaN) with the frame's amounts and
// extreme ones, on the default mesh and on a mesh of extreme coordinates,
// and whole frames: run_animation over a platform of this program's own,
// with GL and GLU stand-ins (digest_gl.cpp) hashing every call's arguments
// (shell and copy angles, the camera, every vertex drawn) and the clock
// advancing, from several starting clocks.  Run it in a folder holding the
// default data files.  Every number is printed as its bit pattern in hex,
// never through a decimal conversion, so differences in the C runtimes'
// printf cannot hide or fake a difference.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "src/common/shellwave.h"
#include "src/display/platform.h"
#include "tests/wine/digest_gl.h"

namespace
{

std::uint32_t bits_of(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

std::uint64_t bits_of_double(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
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
    void add_float(float f)
    {
        std::uint32_t u = bits_of(f);
        add(&u, sizeof u);
    }
};

void print_digest(const char *label, const Digest &d)
{
    std::printf("%s %08x%08x\n", label, static_cast<unsigned>(d.h >> 32),
                static_cast<unsigned>(d.h & 0xffffffffu));
}

// Runs fsin and fcos over one argument set, given as bit patterns (a
// signalling NaN loaded into an x87 register comes out quiet, so the
// pattern printed is the one meant, not one read back); prints both hashes
// and every sample_every-th argument with its results.
template <typename ArgumentOf>
void digest_trig(const char *name, std::uint32_t count, std::uint32_t sample_every,
                 ArgumentOf argument_of)
{
    Digest ds, dc;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t xb = argument_of(i);
        float s = fsin(float_of(xb)), c = fcos(float_of(xb));
        ds.add_float(s);
        dc.add_float(c);
        if (i % sample_every == 0)
            std::printf("%s sample x=%08x sin=%08x cos=%08x\n", name, xb, bits_of(s), bits_of(c));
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
    digest_trig("spread", 1u << 22, 1u << 18, [](std::uint32_t i) { return i * 2654435761u; });
    // Dense arguments of the size the scene uses: 0 to 1024 radians in steps
    // of 1/1024, and whole clock values up to 2^24 over the ripple divisors.
    digest_trig("dense", 1u << 20, 1u << 16,
                [](std::uint32_t i) { return bits_of(static_cast<float>(i) / 1024.0f); });
    digest_trig("clock", 1u << 20, 1u << 16, [](std::uint32_t i) {
        double t = static_cast<double>(i) * 16.0;
        return bits_of(static_cast<float>(t / 21.0 + static_cast<double>(i & 255) / 20.0));
    });
    // The edges: zeros, subnormals, the smallest normal, the ends of the
    // tiny (2^-12), Cody-Waite (2^24) and reduced (2^63) ranges, pi/4, pi/2
    // and pi, the largest float, infinities, quiet NaNs with and without a
    // payload, and a signalling NaN.
    const std::uint32_t edges[] = {
        0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007fffffu, 0x00800000u, 0x397fffffu,
        0x39800000u, 0xb9800000u, 0x3f490fdau, 0x3f490fdbu, 0x3fc90fdbu, 0x40490fdbu, 0x4b7fffffu,
        0x4b800000u, 0xcb800000u, 0x5effffffu, 0x5f000000u, 0xdf000000u, 0x7f7fffffu, 0xff7fffffu,
        0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7fc12345u, 0x7fa00000u};
    for (std::uint32_t e : edges) {
        float x = float_of(e);
        std::printf("edge x=%08x sin=%08x cos=%08x\n", e, bits_of(fsin(x)), bits_of(fcos(x)));
    }
    // Arguments whose sine or cosine takes the accurate path (found by
    // running all positive floats through an instrumented copy of fsin.cpp:
    // 6183 sines and 6170 cosines do; every 97th of each is here), the
    // first two the only ones where its double-double high part lies
    // exactly on a midpoint between two floats (the sine of the first, the
    // cosine of the second), each with its negative.
    static const std::uint32_t accurate_path[] = {
        0x46199998u, 0x59443c0au, 0x39800000u, 0x39e8975fu, 0x3c2a2150u, 0x3c50a13cu, 0x3f22061du,
        0x3f493f33u, 0x423e9d54u, 0x426cfaa7u, 0x4568c174u, 0x457b8aa7u, 0x485a8733u, 0x491a609fu,
        0x4b1d730fu, 0x4b984410u, 0x4bc79330u, 0x4bf21cdfu, 0x4c1d0981u, 0x4c46d929u, 0x4c77ae1eu,
        0x4c9dee70u, 0x4cd12a01u, 0x4cf4ff51u, 0x4d2aa727u, 0x4d4c191du, 0x4d876b53u, 0x4da627dbu,
        0x4ddac215u, 0x4dfb08f7u, 0x4e3116b4u, 0x4e4f1df0u, 0x4e85f0dau, 0x4ea8b246u, 0x4edd01bbu,
        0x4efbdeaau, 0x4f363b6bu, 0x4f57550bu, 0x4f8678d3u, 0x4fadb863u, 0x4fdea987u, 0x5006e2c6u,
        0x50339266u, 0x5053ba1au, 0x508c2583u, 0x50a7c010u, 0x50e4ed7du, 0x50ff1cdeu, 0x513bab7bu,
        0x5157a0d3u, 0x5193d4a5u, 0x51ac6d69u, 0x51e437e7u, 0x52030effu, 0x523e1f74u, 0x525e9e29u,
        0x5296fa6au, 0x52b6385du, 0x52eada72u, 0x530a38c8u, 0x53435c82u, 0x535e18d0u, 0x539aa588u,
        0x53b38c47u, 0x53f2e45fu, 0x5407bb1eu, 0x544b666fu, 0x545c0b38u, 0x54a1dae7u, 0x54babbdbu,
        0x54fc8bd2u, 0x55138f13u, 0x554f3848u, 0x556c3266u, 0x55a209a0u, 0x55bee680u, 0x55f228f0u,
        0x561aa0b3u, 0x56498b15u, 0x56734406u, 0x56a12eedu, 0x56c926cfu, 0x56f9d240u, 0x572039c3u,
        0x574b7569u, 0x57796aa1u, 0x579fd224u, 0x57cea990u, 0x57f62384u, 0x5823f1fau, 0x584d4cc7u,
        0x5877be73u, 0x58a3189eu, 0x58ce7103u, 0x58f789c8u, 0x59240cd0u, 0x594d8554u, 0x5976f7aau,
        0x59a14ff1u, 0x59c9e71au, 0x59f9f344u, 0x5a1eeeb6u, 0x5a4f4c30u, 0x5a75719cu, 0x5aa757a7u,
        0x5ad0f2a5u, 0x5afc5cc0u, 0x5b274353u, 0x5b5cd128u, 0x5b7f239fu, 0x5b9f606du, 0x5bc87f8au,
        0x5bff239fu, 0x5c1300f4u, 0x5c47f46au, 0x5c73df7bu, 0x5ca597c9u, 0x5cc95a64u, 0x5d0f0f81u,
        0x5d1e67e0u, 0x5d6d8a6cu, 0x5d75f85bu, 0x5dbce472u, 0x5dc95a64u, 0x5e14ba45u, 0x5e1ca5ddu,
        0x5e690012u, 0x5e717bdfu, 0x5ec4d00au, 0x5ec7a56cu,
    };
    Digest ds, dc;
    for (std::uint32_t a : accurate_path) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            float x = float_of(a | sign);
            ds.add_float(fsin(x));
            dc.add_float(fcos(x));
        }
    }
    std::printf("accurate path: sin(%08x)=%08x cos(%08x)=%08x\n", accurate_path[0],
                bits_of(fsin(float_of(accurate_path[0]))), accurate_path[1],
                bits_of(fcos(float_of(accurate_path[1]))));
    print_digest("accurate path fsin", ds);
    print_digest("accurate path fcos", dc);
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

// The hash of deformed_positions after one deform_mesh, and one vertex.
// With nan_class set, every NaN coordinate is hashed as one and the same
// NaN: where two different NaNs meet in one operation, which one's payload
// and sign the result carries is left open by IEEE 754, and compilers and
// units choose differently (SSE takes the first operand, and GCC and clang
// order the operands differently; the x87 unit takes the larger payload).
// That a result is a NaN, and how many are, is still compared.
void digest_one_deform(const char *mesh, float amount, bool nan_class = false)
{
    deform_mesh(amount);
    Digest d;
    int nans = 0;
    for (int v = 0; v < vertex_count; ++v)
        for (int k = 0; k < 3; ++k) {
            float c = deformed_positions[v][k];
            if (nan_class && c != c) {
                c = float_of(0x7fc00000u);
                ++nans;
            }
            d.add_float(c);
        }
    char label[96];
    std::snprintf(label, sizeof label, "deform %s t=%08x amount=%08x", mesh, bits_of(frame_clock),
                  bits_of(amount));
    print_digest(label, d);
    if (nan_class)
        std::printf("  NaN coordinates: %d\n", nans);
    int v = vertex_count / 3;
    std::printf("  vertex %d: %08x %08x %08x\n", v, bits_of(deformed_positions[v][0]),
                bits_of(deformed_positions[v][1]), bits_of(deformed_positions[v][2]));
}

// Clocks: the first frames, a few later ones, the last exact ones below
// 2^24 and 2^24 where the program's clock stops, and values only a tool
// can set: negative, huge, the largest float, infinite and NaN.
const std::uint32_t clock_bits[] = {0x00000000u, 0x3f800000u, 0x42c80000u, 0x447a0000u, 0x47f12000u,
                                    0x4b7ffffeu, 0x4b7fffffu, 0x4b800000u, 0xc4fa0000u, 0x4e6e6b28u,
                                    0x7149f2cau, 0x7f7fffffu, 0x7f800000u, 0x7fc00000u};

// Amounts beyond the frame's: -1 (no stretch along x), zeros, the smallest
// subnormal, the largest float, infinities and a NaN.
const std::uint32_t extreme_amount_bits[] = {0xbf800000u, 0x00000000u, 0x80000000u, 0x00000001u,
                                             0x7f7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u};

// The frame's amounts (copy_deform_amount) at every clock, and the extreme
// amounts at clock 1000.
void digest_deforms(const char *mesh, bool nan_class)
{
    for (std::uint32_t tb : clock_bits) {
        frame_clock = float_of(tb);
        for (int copy = 1; copy <= 3; ++copy) {
            float a = copy_deform_amount(copy);
            std::printf("copy_deform_amount t=%08x copy %d: %08x\n", tb, copy, bits_of(a));
            digest_one_deform(mesh, a, nan_class);
        }
    }
    frame_clock = 1000.0f;
    for (std::uint32_t ab : extreme_amount_bits)
        digest_one_deform(mesh, float_of(ab), nan_class);
}

void digest_deform()
{
    digest_deforms("default", false);
}

// A mesh of every triple of extreme coordinates: zeros, subnormals, the
// smallest normal, ones, a tiny and a huge value, the ripple's divisor, the
// largest floats, infinities and NaNs (quiet, negative with a payload, and
// signalling), 17^3 = 4913 vertices.
void digest_extreme_mesh()
{
    const std::uint32_t values[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u,
                                    0x3f800000u, 0xbf800000u, 0x0da24260u, 0x60ad78ecu, 0x41a00000u,
                                    0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u,
                                    0xffc12345u, 0x7fa00000u};
    const int n = sizeof values / sizeof values[0];
    static_assert(n * n * n <= MAX_MESH_VERTICES, "the extreme mesh fits the store");
    vertex_count = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                std::memcpy(&mesh_positions[vertex_count][0], &values[i], 4);
                std::memcpy(&mesh_positions[vertex_count][1], &values[j], 4);
                std::memcpy(&mesh_positions[vertex_count][2], &values[k], 4);
                ++vertex_count;
            }
    // Here y or z (each ripples the other) and the clock can be NaNs of
    // different payloads.
    digest_deforms("extreme", true);
}

// The frames: a platform of the digest's own under the one frame loop.
// await_frame ends the run after frames_left frames; each present
// prints the clock, the hash and count of the frame's GL calls, the camera
// and the rotation angles.
int frames_left;

void open_display() {}

bool await_frame()
{
    if (frames_left == 0)
        return true;
    --frames_left;
    return false;
}

void hide_cursor() {}

void present()
{
    std::printf("frame t=%08x: %d calls, hash %08x%08x\n", bits_of(frame_clock), gl_call_count,
                static_cast<unsigned>(gl_calls_hash >> 32),
                static_cast<unsigned>(gl_calls_hash & 0xffffffffu));
    std::printf("  eye");
    for (int i = 0; i < 3; ++i) {
        std::uint64_t e = bits_of_double(look_at[i]);
        std::printf(" %08x%08x", static_cast<unsigned>(e >> 32),
                    static_cast<unsigned>(e & 0xffffffffu));
    }
    std::printf("\n");
    std::printf("  angles");
    for (int i = 0; i < rotation_count; ++i)
        std::printf(" %08x", bits_of(rotation_angles[i]));
    std::printf("\n");
    reset_gl_digest();
}

const Platform digest_platform = {open_display, await_frame, hide_cursor, present};

void run_frames(std::uint32_t start_bits, int frames)
{
    frame_clock = float_of(start_bits);
    frames_left = frames;
    reset_gl_digest();
    run_animation(digest_platform);
    std::printf("frames from t=%08x: clock after %d frames %08x\n", start_bits, frames,
                bits_of(frame_clock));
}

void digest_frames()
{
    run_frames(0x00000000u, 4);  // 0 to 3
    run_frames(0x42c80000u, 2);  // 100
    run_frames(0x47f12000u, 2);  // 123456
    run_frames(0x4b7ffffdu, 5);  // 2^24 - 3, up to 2^24 where it stays
    for (std::uint32_t tb :
         {0xc4fa0000u, 0x00000001u, 0x7149f2cau, 0x7f7fffffu, 0x7f800000u, 0x7fc00000u})
        run_frames(tb, 1);
}

}  // namespace

int main()
{
    digest_sines();
    digest_images();
    digest_mesh();
    digest_deform();
    digest_frames();
    digest_extreme_mesh();
    return 0;
}
