// The GLU calls the program makes: the quadric and its sphere, the viewing
// transform and the mipmap chain, each producing the same numbers as the
// GLU of the Linux build (the native tests compare them bit for bit).
#include <math.h>

#include "src/display/webgl/layer.h"

namespace webgl
{

// The double nearest to pi.
const double PI = 3.14159265358979323846;

struct GLUquadric {
    GLenum orientation;
    bool textured;
};

const int MAX_QUADRICS = 4;
static GLUquadric quadrics[MAX_QUADRICS];
static int quadrics_used;

GLUquadric *gluNewQuadric()
{
    if (quadrics_used == MAX_QUADRICS)
        return 0;
    GLUquadric *q = &quadrics[quadrics_used++];
    q->orientation = GLU_OUTSIDE;
    q->textured = false;
    return q;
}

void gluQuadricOrientation(GLUquadric *quadric, GLenum orientation)
{
    if (quadric && (orientation == GLU_OUTSIDE || orientation == GLU_INSIDE))
        quadric->orientation = orientation;
}

void gluQuadricTexture(GLUquadric *quadric, GLboolean textured)
{
    if (quadric)
        quadric->textured = textured != GL_FALSE;
}

// ---- The sphere ----

float sphere_vertices[MAX_SPHERE_DIVISIONS * MAX_SPHERE_DIVISIONS * 6][SPHERE_VERTEX_FLOATS];

// The sphere is cut into slices around the z axis and stacks along it.
// Longitude j (0 to slices) is at angle 2 pi j / slices from +y towards +x,
// the last one the first again; latitude i (0 to stacks) at pi i / stacks
// from +z.  Sines and cosines are those of the single-precision angle,
// taken in double precision and kept in single, the positions' ones times
// the radius (in double) with the poles exactly on the axis.  Each stack is
// one strip from +z down: for every longitude the vertex of the upper
// latitude, then of the lower; outside, the lower first.  Inside, normals
// point inward.  s runs from 1 at longitude 0 down to 0, t from 1 at +z.
// (GLU closes the poles of a sphere without texture coordinates with fans;
// the program's spheres are textured, so this one is always strips.)
static float sine_around[MAX_SPHERE_DIVISIONS + 1], cosine_around[MAX_SPHERE_DIVISIONS + 1];
static float sine_down[MAX_SPHERE_DIVISIONS + 1], cosine_down[MAX_SPHERE_DIVISIONS + 1];
static float radius_sine[MAX_SPHERE_DIVISIONS + 1], radius_cosine[MAX_SPHERE_DIVISIONS + 1];

static void strip_vertex(float *v, int i, int j, int slices, int stacks, bool inside, bool textured)
{
    float sign = inside ? -1.0f : 1.0f;
    v[0] = sine_around[j] * radius_sine[i];
    v[1] = cosine_around[j] * radius_sine[i];
    v[2] = radius_cosine[i];
    v[3] = sign * (sine_around[j] * sine_down[i]);
    v[4] = sign * (cosine_around[j] * sine_down[i]);
    v[5] = sign * cosine_down[i];
    if (textured) {
        v[6] = 1 - (float)j / slices;
        v[7] = 1 - (float)i / stacks;
    } else {
        v[6] = v[7] = 0;
    }
}

static void copy_vertex(float *to, const float *from)
{
    for (int i = 0; i < SPHERE_VERTEX_FLOATS; i++)
        to[i] = from[i];
}

int sphere_triangles(double radius, int slices, int stacks, bool inside, bool textured)
{
    if (radius < 0 || slices < 2 || stacks < 1)
        return 0;
    if (slices > MAX_SPHERE_DIVISIONS)
        slices = MAX_SPHERE_DIVISIONS;
    if (stacks > MAX_SPHERE_DIVISIONS)
        stacks = MAX_SPHERE_DIVISIONS;
    for (int j = 0; j < slices; j++) {
        float angle = (float)(2 * PI * j / slices);
        sine_around[j] = (float)sin((double)angle);
        cosine_around[j] = (float)cos((double)angle);
    }
    sine_around[slices] = sine_around[0];
    cosine_around[slices] = cosine_around[0];
    for (int i = 0; i <= stacks; i++) {
        float angle = (float)(PI * i / stacks);
        sine_down[i] = (float)sin((double)angle);
        cosine_down[i] = (float)cos((double)angle);
        radius_sine[i] = (float)(radius * sin((double)angle));
        radius_cosine[i] = (float)(radius * cos((double)angle));
    }
    radius_sine[0] = 0;
    radius_sine[stacks] = 0;
    radius_cosine[0] = (float)radius;
    radius_cosine[stacks] = (float)-radius;

    // Strip vertices a, b (longitude j, both latitudes in strip order) and
    // c, d (longitude j + 1) make the quad split as OpenGL draws a quad strip:
    // triangles (a, b, d) and (c, a, d), each ending on the quad's last corner.
    // The same diagonal in another corner order rasterises a few pixels
    // differently.
    int n = 0;
    for (int i = 0; i < stacks; i++) {
        for (int j = 0; j < slices; j++) {
            float a[SPHERE_VERTEX_FLOATS], b[SPHERE_VERTEX_FLOATS];
            float c[SPHERE_VERTEX_FLOATS], d[SPHERE_VERTEX_FLOATS];
            int first = inside ? i : i + 1, second = inside ? i + 1 : i;
            strip_vertex(a, first, j, slices, stacks, inside, textured);
            strip_vertex(b, second, j, slices, stacks, inside, textured);
            strip_vertex(c, first, j + 1, slices, stacks, inside, textured);
            strip_vertex(d, second, j + 1, slices, stacks, inside, textured);
            const float *corners[6] = {a, b, d, c, a, d};
            for (int k = 0; k < 6; k++)
                copy_vertex(sphere_vertices[n++], corners[k]);
        }
    }
    return n / 3;
}

// A textured sphere's stream never changes: it is made and uploaded once
// for its radius, divisions and orientation, and each later call draws the
// kept buffer under the current matrices and colour.  The points are the
// ones the immediate path would send (position and texture coordinate of
// each corner), so the same bits are drawn; only the upload is saved.  An
// untextured sphere takes the current texture coordinate, so it goes
// through immediate mode, as do spheres beyond the ones kept.
struct kept_sphere {
    double radius;
    int slices, stacks;
    bool inside;
    unsigned buffer;  // 0 until made in the current context
    int count;
};

const int MAX_KEPT_SPHERES = 8;
static kept_sphere kept_spheres[MAX_KEPT_SPHERES];
static int kept_spheres_used;
static unsigned kept_for_context;  // the layer_context_count they were made in
static float kept_points[MAX_SPHERE_DIVISIONS * MAX_SPHERE_DIVISIONS * 6][LAYER_POINT_FLOATS];

static kept_sphere *find_kept_sphere(double radius, int slices, int stacks, bool inside)
{
    // Buffers of a context that is gone are made again.
    if (kept_for_context != layer_context_count()) {
        kept_for_context = layer_context_count();
        kept_spheres_used = 0;
    }
    for (int i = 0; i < kept_spheres_used; i++) {
        kept_sphere *k = &kept_spheres[i];
        if (k->radius == radius && k->slices == slices && k->stacks == stacks &&
            k->inside == inside)
            return k;
    }
    if (kept_spheres_used == MAX_KEPT_SPHERES)
        return 0;
    int triangles = sphere_triangles(radius, slices, stacks, inside, true);
    for (int i = 0; i < triangles * 3; i++) {
        const float *v = sphere_vertices[i];
        float *p = kept_points[i];
        p[0] = v[0];
        p[1] = v[1];
        p[2] = v[2];
        p[3] = v[6];
        p[4] = v[7];
    }
    kept_sphere *k = &kept_spheres[kept_spheres_used++];
    k->radius = radius;
    k->slices = slices;
    k->stacks = stacks;
    k->inside = inside;
    k->count = triangles * 3;
    k->buffer = k->count > 0 ? backend_new_buffer(&kept_points[0][0], k->count) : 0;
    return k;
}

void gluSphere(GLUquadric *quadric, GLdouble radius, GLint slices, GLint stacks)
{
    if (!quadric || layer_inside_begin())
        return;
    bool inside = quadric->orientation == GLU_INSIDE;
    kept_sphere *kept = quadric->textured ? find_kept_sphere(radius, slices, stacks, inside) : 0;
    if (kept) {
        if (kept->count > 0)
            layer_draw_buffer(kept->buffer, kept->count);
        return;
    }
    int triangles = sphere_triangles(radius, slices, stacks, inside, quadric->textured);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < triangles * 3; i++) {
        if (quadric->textured)
            glTexCoord2fv(&sphere_vertices[i][6]);
        glVertex3fv(&sphere_vertices[i][0]);
    }
    glEnd();
}

// ---- The viewing transform ----

// Forward f = centre - eye and side s = f x up, both normalised, and
// u = s x f; rows s, u, -f, then the translation by -eye.
void gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
               GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z)
{
    double f[3] = {centre_x - eye_x, centre_y - eye_y, centre_z - eye_z};
    double up[3] = {up_x, up_y, up_z};
    double length = sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (length != 0) {
        for (int i = 0; i < 3; i++)
            f[i] /= length;
    }
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                   f[0] * up[1] - f[1] * up[0]};
    length = sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (length != 0) {
        for (int i = 0; i < 3; i++)
            s[i] /= length;
    }
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    layer_multiply(m);
    double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -eye_x, -eye_y, -eye_z, 1};
    layer_multiply(t);
}

// ---- Mipmaps ----

static bool power_of_two(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Each level halves the one above with a box filter: the rounded mean of
// 2 x 2 texels, or, once a side is down to 1, the truncated mean of the two
// texels along the other.
int mipmap_levels(int width, int height, const unsigned char *rgba, unsigned char *levels)
{
    int bytes = width * height * 4;
    for (int i = 0; i < bytes; i++)
        levels[i] = rgba[i];
    const unsigned char *from = levels;
    int count = 1;
    while (width > 1 || height > 1) {
        unsigned char *to = levels + bytes;
        int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                for (int c = 0; c < 4; c++) {
                    int sum;
                    if (width > 1 && height > 1) {
                        const unsigned char *p = from + ((2 * y) * width + 2 * x) * 4 + c;
                        sum = (p[0] + p[4] + p[width * 4] + p[width * 4 + 4] + 2) / 4;
                    } else if (width > 1) {
                        const unsigned char *p = from + (2 * x) * 4 + c;
                        sum = (p[0] + p[4]) / 2;
                    } else {
                        const unsigned char *p = from + (2 * y) * 4 + c;
                        sum = (p[0] + p[4]) / 2;
                    }
                    to[(y * w + x) * 4 + c] = (unsigned char)sum;
                }
            }
        }
        from = to;
        bytes += w * h * 4;
        width = w;
        height = h;
        count++;
    }
    return count;
}

static unsigned char build_levels[MAX_LEVEL_BYTES];

// RGBA bytes only, sides powers of two up to 256, as the program uploads.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void *pixels)
{
    if (target != GL_TEXTURE_2D || (components != 4 && components != GL_RGBA) ||
        format != GL_RGBA || type != GL_UNSIGNED_BYTE)
        return GLU_INVALID_ENUM;
    if (!power_of_two(width) || !power_of_two(height) || width > MAX_TEXTURE_SIDE ||
        height > MAX_TEXTURE_SIDE || !pixels)
        return GLU_INVALID_VALUE;
    int count = mipmap_levels(width, height, (const unsigned char *)pixels, build_levels);
    layer_store_levels(width, height, count, build_levels);
    return 0;
}

}  // namespace webgl
