// shellwave-assets: the default data files, made procedurally.
//
//   sp_txt1.raw  a teal nebula with sparse stars for the sphere shells,
//                drawn on the sphere itself so it wraps around and meets
//                itself at the poles;
//   kar.raw      glowing cracks between warm lava-crust cells for the mesh,
//                tiling in both directions;
//   kar1.3d      a trefoil knot tube with seamless texture coordinates.
//
// Only detmath's platform-independent arithmetic is used, so the bytes are
// the same on every platform and every run.
#include "tools/assets/assets.h"
#include "src/common/data_location.h"
#include "tools/assets/detmath.h"
#include "tools/common/utf8_path.h"

#include <cmath>
#include <filesystem>

using namespace detmath;

namespace assets {

namespace {

// ---- Shell image --------------------------------------------------------

const uint32_t SEED_NEBULA = 11, SEED_WARP = 23, SEED_HUE = 37, SEED_STARS = 41, SEED_FILL = 53;

// The unit-sphere point of texel (x, y): s = longitude, t = colatitude, in
// the way a textured sphere lays the image over itself.
void sphere_point(int x, int y, double p[3], double &sin_theta) {
    double theta = PI * (y + 0.5) / IMAGE_SIZE;
    double phi = 2.0 * PI * (x + 0.5) / IMAGE_SIZE;
    sin_theta = sine(theta);
    p[0] = sin_theta * cosine(phi);
    p[1] = sin_theta * sine(phi);
    p[2] = cosine(theta);
}

// Nebula density and colour balance at a sphere point: warped fractal noise.
void nebula_at(const double p[3], double &density, double &hue) {
    double w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = (fbm3(p[0] * 1.7 + 5.1 * k, p[1] * 1.7 - 3.3 * k, p[2] * 1.7 + 1.9 * k, 4, 0.5,
                     SEED_WARP + (uint32_t)k) -
                0.5) *
               1.6;
    double q[3] = {p[0] + w[0], p[1] + w[1], p[2] + w[2]};
    double d = fbm3(q[0] * 2.3 + 10.0, q[1] * 2.3 + 10.0, q[2] * 2.3 + 10.0, 6, 0.55, SEED_NEBULA);
    density = smoothstep(0.36, 0.74, d);
    density = density * density * (1.6 - 0.6 * density);
    hue = smoothstep(0.3, 0.7, fbm3(p[0] * 1.2 + 4.0, p[1] * 1.2, p[2] * 1.2 - 7.0, 3, 0.5, SEED_HUE));
}

// Adds a star of the given brightness to texel (x, y) of the green and
// blue planes: wraps around in s, stops at the poles.
void add_star(std::vector<double> &green, std::vector<double> &blue, int x, int y, double level) {
    if (y < 0 || y >= IMAGE_SIZE) return;
    int i = y * IMAGE_SIZE + ((x % IMAGE_SIZE) + IMAGE_SIZE) % IMAGE_SIZE;
    green[i] = std::fmax(green[i], level * 0.92);
    blue[i] = std::fmax(blue[i], level);
}

void scatter_stars(std::vector<double> &green, std::vector<double> &blue) {
    for (int y = 0; y < IMAGE_SIZE; ++y) {
        // Fewer stars per texel towards the poles: texels there are small,
        // and thin wedges that would smear a star into a streak.
        double sin_theta = sine(PI * (y + 0.5) / IMAGE_SIZE);
        double chance = 0.004 * sin_theta * sin_theta;
        for (int x = 0; x < IMAGE_SIZE; ++x) {
            uint32_t h = hash3(x, y, 0, SEED_STARS);
            if (unit(h) >= chance) continue;
            double r = unit(hash3(x, y, 1, SEED_STARS));
            double level = 190.0 + 65.0 * r;
            add_star(green, blue, x, y, level);
            if (r > 0.55 && sin_theta > 0.3) {  // the brightest get a halo
                add_star(green, blue, x - 1, y, level * 0.5);
                add_star(green, blue, x + 1, y, level * 0.5);
                add_star(green, blue, x, y - 1, level * 0.5);
                add_star(green, blue, x, y + 1, level * 0.5);
            }
        }
    }
}

// ---- Mesh image ---------------------------------------------------------

const int CELLS = 8;  // Voronoi cells across the tile
const uint32_t SEED_CELLS = 71, SEED_GRAIN = 83, SEED_SHADE = 97;

// Distances to the nearest and second-nearest cell centre (in cell units)
// on the torus that the tile wraps into, and the nearest cell's id.
void voronoi(double cx, double cy, double &f1, double &f2, uint32_t &id) {
    int ix = (int)std::floor(cx), iy = (int)std::floor(cy);
    f1 = f2 = 1e9;
    id = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int i = ix + dx, j = iy + dy;
            int wi = ((i % CELLS) + CELLS) % CELLS, wj = ((j % CELLS) + CELLS) % CELLS;
            double px = i + 0.15 + 0.7 * unit(hash3(wi, wj, 0, SEED_CELLS));
            double py = j + 0.15 + 0.7 * unit(hash3(wi, wj, 1, SEED_CELLS));
            double d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            if (d < f1) {
                f2 = f1;
                f1 = d;
                id = (uint32_t)(wj * CELLS + wi);
            } else if (d < f2) {
                f2 = d;
            }
        }
}

void lava_texel(int x, int y, double &red, double &green) {
    double cx = (x + 0.5) * CELLS / IMAGE_SIZE, cy = (y + 0.5) * CELLS / IMAGE_SIZE;
    double f1, f2;
    uint32_t id;
    voronoi(cx, cy, f1, f2, id);
    double grain = fbm2_periodic((x + 0.5) / 16.0, (y + 0.5) / 16.0, 16, 4, 0.55, SEED_GRAIN);
    double shade = 0.7 + 0.3 * unit(hash3((int)id, 0, 0, SEED_SHADE));
    double dome = 1.0 - 0.55 * clamp01(f1 / 0.75);  // crust rises towards each cell's middle
    double crust_r = (95.0 + 120.0 * grain) * shade * (0.55 + 0.45 * dome);
    double crust_g = crust_r * (0.22 + 0.18 * grain);
    double edge = f2 - f1;
    double glow = 1.0 - smoothstep(0.0, 0.16, edge + 0.05 * (grain - 0.5));
    double core = 1.0 - smoothstep(0.0, 0.05, edge);
    red = mix(crust_r, 255.0, glow);
    green = mix(crust_g, 150.0 + 90.0 * core, glow);
}

// ---- Mesh ---------------------------------------------------------------

const int ALONG = 150;            // rings along the knot
const int AROUND = 16;            // vertices around each ring
const double TUBE_RADIUS = 0.6;   // in knot units
const double KNOT_TO_FILE = 7.0;  // file units per knot unit

// The trefoil curve and its first two derivatives at parameter u.
void trefoil(double u, double p[3], double d1[3], double d2[3]) {
    double s1 = sine(u), c1 = cosine(u), s2 = sine(2 * u), c2 = cosine(2 * u);
    double s3 = sine(3 * u), c3 = cosine(3 * u);
    p[0] = s1 + 2 * s2;
    d1[0] = c1 + 4 * c2;
    d2[0] = -s1 - 8 * s2;
    p[1] = c1 - 2 * c2;
    d1[1] = -s1 + 4 * s2;
    d2[1] = -c1 + 8 * c2;
    p[2] = -s3;
    d1[2] = -3 * c3;
    d2[2] = 9 * s3;
}

void normalise(double v[3]) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= n;
    v[1] /= n;
    v[2] /= n;
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Ring vertex j of ring i, in knot units.  The indices wrap, so the seam
// copies of a vertex get exactly the same position bits.
void tube_point(int i, int j, double out[3]) {
    double u = 2.0 * PI * (i % ALONG) / ALONG, a = 2.0 * PI * (j % AROUND) / AROUND;
    double p[3], t[3], d2[3], b[3], n[3];
    trefoil(u, p, t, d2);
    cross(t, d2, b);  // Frenet frame: tangent, normal, binormal
    normalise(t);
    normalise(b);
    cross(b, t, n);
    double ca = cosine(a), sa = sine(a);
    for (int k = 0; k < 3; ++k) out[k] = p[k] + TUBE_RADIUS * (ca * n[k] + sa * b[k]);
}

// Texture repeats along the knot so that a texel is about as long as wide.
int along_repeats() {
    double length = 0.0, prev[3], p[3], d1[3], d2[3];
    trefoil(0.0, prev, d1, d2);
    for (int i = 1; i <= 1000; ++i) {
        trefoil(2.0 * PI * i / 1000, p, d1, d2);
        length += std::sqrt((p[0] - prev[0]) * (p[0] - prev[0]) + (p[1] - prev[1]) * (p[1] - prev[1]) +
                            (p[2] - prev[2]) * (p[2] - prev[2]));
        for (int k = 0; k < 3; ++k) prev[k] = p[k];
    }
    return (int)std::floor(length / (2.0 * PI * TUBE_RADIUS) + 0.5);
}

}  // namespace

std::vector<uint8_t> make_shell_image() {
    std::vector<double> green(IMAGE_SIZE * IMAGE_SIZE), blue(IMAGE_SIZE * IMAGE_SIZE);
    for (int y = 0; y < IMAGE_SIZE; ++y)
        for (int x = 0; x < IMAGE_SIZE; ++x) {
            double p[3], sin_theta, density, hue;
            sphere_point(x, y, p, sin_theta);
            nebula_at(p, density, hue);
            // Texels of the rows next to a pole lie on tiny rings, where the
            // finest noise would swirl: there the colour settles to the pole's.
            double pole[3] = {0.0, 0.0, p[2] > 0 ? 1.0 : -1.0}, pole_density, pole_hue;
            nebula_at(pole, pole_density, pole_hue);
            double settle = smoothstep(0.0, 0.1, sin_theta);
            density = mix(pole_density, density, settle);
            hue = mix(pole_hue, hue, settle);
            int i = y * IMAGE_SIZE + x;
            green[i] = 10.0 + 185.0 * density * mix(0.3, 1.0, hue);
            blue[i] = 22.0 + 190.0 * density * mix(1.0, 0.5, hue);
        }
    scatter_stars(green, blue);
    std::vector<uint8_t> bytes(IMAGE_BYTES);
    for (int i = 0; i < IMAGE_SIZE * IMAGE_SIZE; ++i) {
        uint32_t fill = hash3(i, 0, 0, SEED_FILL);
        bytes[4 * i + 0] = (uint8_t)fill;  // ignored by the program
        bytes[4 * i + 1] = to_byte(blue[i]);
        bytes[4 * i + 2] = to_byte(green[i]);
        bytes[4 * i + 3] = (uint8_t)(fill >> 8);  // ignored by the program
    }
    return bytes;
}

std::vector<uint8_t> make_mesh_image() {
    std::vector<uint8_t> bytes(IMAGE_BYTES);
    for (int y = 0; y < IMAGE_SIZE; ++y)
        for (int x = 0; x < IMAGE_SIZE; ++x) {
            double red, green;
            lava_texel(x, y, red, green);
            int i = y * IMAGE_SIZE + x;
            uint32_t fill = hash3(i, 1, 0, SEED_FILL);
            bytes[4 * i + 0] = to_byte(green);
            bytes[4 * i + 1] = to_byte(red);
            bytes[4 * i + 2] = (uint8_t)fill;         // ignored by the program
            bytes[4 * i + 3] = (uint8_t)(fill >> 8);  // ignored by the program
        }
    return bytes;
}

Mesh make_knot_mesh() {
    Mesh mesh;
    int repeats = along_repeats();
    for (int i = 0; i <= ALONG; ++i)
        for (int j = 0; j <= AROUND; ++j) {
            double q[3];
            tube_point(i, j, q);
            for (int k = 0; k < 3; ++k) mesh.positions.push_back((float)(q[k] * KNOT_TO_FILE));
            mesh.texcoords.push_back((float)((double)repeats * i / ALONG));
            mesh.texcoords.push_back((float)((double)j / AROUND));
        }
    // Two triangles per quad, counter-clockwise seen from outside the tube.
    for (int i = 0; i < ALONG; ++i)
        for (int j = 0; j < AROUND; ++j) {
            uint16_t a = (uint16_t)(i * (AROUND + 1) + j), b = (uint16_t)(a + AROUND + 1);
            uint16_t quad[6] = {a, (uint16_t)(a + 1), b, b, (uint16_t)(a + 1), (uint16_t)(b + 1)};
            for (int k = 0; k < 6; k += 3) {
                mesh.triangles.insert(mesh.triangles.end(), {quad[k], quad[k + 1], quad[k + 2], 0});
            }
        }
    return mesh;
}

double default_mesh_half_extent() {
    Mesh mesh = make_knot_mesh();
    double half = 0.0;
    for (int k = 0; k < 3; ++k) {
        double lo = 1e30, hi = -1e30;
        for (int v = 0; v < mesh.vertex_count(); ++v) {
            lo = std::fmin(lo, mesh.positions[3 * v + k]);
            hi = std::fmax(hi, mesh.positions[3 * v + k]);
        }
        half = std::fmax(half, (hi - lo) / 2.0);
    }
    return half;
}

bool write_defaults(const std::string &dir, std::string &error) {
    std::error_code ec;
    std::filesystem::create_directories(utf8_path(dir), ec);
    if (ec) {
        error = dir + ": cannot create the folder: " + ec.message();
        return false;
    }
    std::filesystem::path base = utf8_path(dir);
    std::vector<uint8_t> shell = make_shell_image(), image = make_mesh_image(),
                         mesh = encode_mesh(make_knot_mesh());
    return write_files({file_of_bytes(utf8_name(base / SHELL_IMAGE_FILE), shell),
                        file_of_bytes(utf8_name(base / MESH_IMAGE_FILE), image),
                        file_of_bytes(utf8_name(base / MESH_FILE), mesh)},
                       error);
}

}  // namespace assets
