// The layer against Mesa's own OpenGL and GLU on a headless desktop context:
// the matrices of the real frame (render_frame) as glGetFloatv reports them,
// and the layer's sphere triangles rasterised to the very pixels of GLU's
// quad strips.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/common/shellwave.h"
#include "src/display/headless.h"
#include "src/display/webgl/layer.h"
#include "tests/webgl/recording_backend.h"

namespace
{

const int SIZE = 128;

void open_context()
{
    static bool opened = false;
    if (!opened) {
        ASSERT_TRUE(headless_open(SIZE, SIZE)) << headless_failure;
    }
    opened = true;
}

std::vector<float> get(GLenum which)
{
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
}

const char *const frame_matrix_names[9] = {"projection", "shell 1", "shell 2", "shell 3", "shell 4",
                                           "camera",     "copy 1",  "copy 2",  "copy 3"};

// The real frame, its matrix calls made on Mesa and on the layer at once.
// This program's own definitions of those calls (below) come before
// libGL's and libGLU's: each passes the call on to the library's (the next
// definition) and, while a frame is captured, makes it on the layer too.
// Both modelview matrices are taken at each shell (gluSphere), after the
// camera (gluLookAt) and at each copy (glBegin), in the order of
// frame_matrix_names; the projections after the frame.  libGLU's own calls
// of the library (its spheres' glBegin) reach these definitions too, and
// are only passed on.
struct captured_frame {
    bool on = false;
    std::vector<std::vector<float>> mesa, layer;
} capture;
bool inside_glu = false;

// The layer's side of the comparison: a fresh layer over the recording
// backend, the top of one of its matrix stacks, its sphere's corners.
void layer_start()
{
    backend_log = backend_record();
    webgl::layer_init(64, 64);
}

std::vector<float> layer_top(GLenum mode)
{
    const float *m = webgl::layer_matrix(mode);
    return std::vector<float>(m, m + 16);
}

std::vector<float> layer_sphere(double radius, int slices, int stacks)
{
    int n = webgl::sphere_triangles(radius, slices, stacks, true, true);
    const float *corners = &webgl::sphere_vertices[0][0];
    return std::vector<float>(corners, corners + n * 3 * webgl::SPHERE_VERTEX_FLOATS);
}

// A call of the frame's own, while it is captured.
bool frame_call()
{
    return capture.on && !inside_glu;
}

void take_matrices()
{
    if (frame_call()) {
        capture.mesa.push_back(get(GL_MODELVIEW_MATRIX));
        capture.layer.push_back(layer_top(GL_MODELVIEW));
    }
}

void capture_frame(float t)
{
    if (sphere_quadric == nullptr)
        sphere_quadric = gluNewQuadric();
    layer_start();
    capture = captured_frame();
    frame_clock = t;
    capture.on = true;
    render_frame();
    capture.on = false;
    capture.mesa.insert(capture.mesa.begin(), get(GL_PROJECTION_MATRIX));
    capture.layer.insert(capture.layer.begin(), layer_top(GL_PROJECTION));
}

template <typename Function> Function next_definition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void glMatrixMode(GLenum mode)
{
    static auto next = next_definition<void (*)(GLenum)>("glMatrixMode");
    next(mode);
    if (frame_call())
        webgl::glMatrixMode(mode);
}

void glLoadIdentity()
{
    static auto next = next_definition<void (*)()>("glLoadIdentity");
    next();
    if (frame_call())
        webgl::glLoadIdentity();
}

void glPushMatrix()
{
    static auto next = next_definition<void (*)()>("glPushMatrix");
    next();
    if (frame_call())
        webgl::glPushMatrix();
}

void glPopMatrix()
{
    static auto next = next_definition<void (*)()>("glPopMatrix");
    next();
    if (frame_call())
        webgl::glPopMatrix();
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
               GLdouble far_plane)
{
    static auto next =
        next_definition<void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble)>(
            "glFrustum");
    next(left, right, bottom, top, near_plane, far_plane);
    if (frame_call())
        webgl::glFrustum(left, right, bottom, top, near_plane, far_plane);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    static auto next = next_definition<void (*)(GLfloat, GLfloat, GLfloat)>("glScalef");
    next(x, y, z);
    if (frame_call())
        webgl::glScalef(x, y, z);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    static auto next = next_definition<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glRotatef");
    next(angle, x, y, z);
    if (frame_call())
        webgl::glRotatef(angle, x, y, z);
}

void gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
               GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z)
{
    static auto next =
        next_definition<void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                                 GLdouble, GLdouble, GLdouble)>("gluLookAt");
    inside_glu = true;
    next(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z);
    inside_glu = false;
    if (frame_call())
        webgl::gluLookAt(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z);
    take_matrices();
}

void gluSphere(GLUquadric *quadric, GLdouble radius, GLint slices, GLint stacks)
{
    static auto next = next_definition<void (*)(GLUquadric *, GLdouble, GLint, GLint)>("gluSphere");
    take_matrices();
    inside_glu = true;
    next(quadric, radius, slices, stacks);
    inside_glu = false;
}

void glBegin(GLenum mode)
{
    static auto next = next_definition<void (*)(GLenum)>("glBegin");
    take_matrices();
    next(mode);
}

}  // extern "C"

namespace
{

// Distance in units in the last place between two floats of one sign
// (and zeros of either sign are 0 apart).
int64_t ulps(float a, float b)
{
    if (a == b)
        return 0;
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
        ia = INT32_MIN - ia;
    if (ib < 0)
        ib = INT32_MIN - ib;
    return std::llabs((int64_t)ia - ib);
}

// Up to clock 12345 every element within 8 units in the last place, the
// projection and the rotations about x bit for bit (rotations about y and z
// and the camera differ in the last bits).  At clock 10^6 the angles have
// no fraction left in single precision and the two round them differently.
TEST(webgl_mesa, FrameMatricesMatchMesas)
{
    open_context();
    const float clocks[] = {0, 1, 100, 1000, 12345, 1e6f};
    for (float t : clocks) {
        capture_frame(t);
        const std::vector<std::vector<float>> &mesa = capture.mesa, &layer = capture.layer;
        ASSERT_EQ(mesa.size(), 9u);
        ASSERT_EQ(layer.size(), 9u);
        for (int m = 0; m < 9; m++) {
            int64_t worst = 0;
            float largest = 0, difference = 0;
            for (int i = 0; i < 16; i++) {
                worst = std::max(worst, ulps(mesa[m][i], layer[m][i]));
                largest = std::max(largest, std::fabs(mesa[m][i]));
                difference = std::max(difference, std::fabs(mesa[m][i] - layer[m][i]));
            }
            if (worst)
                std::printf("clock %g, %s: %lld ulp, %.2g of the largest element\n", t,
                            frame_matrix_names[m], (long long)worst, difference / largest);
            std::string what = std::string(frame_matrix_names[m]) + " at " + std::to_string(t);
            if (t > 12345) {
                EXPECT_LE(difference / largest, 1e-3f) << what;
                continue;
            }
            EXPECT_LE(worst, 8) << what;
            if (m == 0 || m == 1 || m == 4) {
                EXPECT_EQ(worst, 0) << what;
            }
        }
    }
}

std::vector<unsigned char> read_pixels()
{
    std::vector<unsigned char> rgb(SIZE * SIZE * 3);
    headless_read_rgb(rgb.data());
    return rgb;
}

// GLU's quad strips against the layer's triangles, both drawn by Mesa's
// OpenGL with a noisy mipmapped texture: each quad split any other way
// interpolates its texture coordinates differently.
TEST(webgl_mesa, SphereTrianglesRasteriseAsGluQuadStrips)
{
    open_context();
    static unsigned char image[64 * 64 * 4];
    std::mt19937 random(3);
    for (unsigned char &b : image)
        b = (unsigned char)random();
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, image);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1500);
    glMatrixMode(GL_MODELVIEW);
    GLUquadric *q = gluNewQuadric();
    gluQuadricOrientation(q, GLU_INSIDE);
    gluQuadricTexture(q, GL_TRUE);
    std::vector<float> corners = layer_sphere(240, 20, 20);
    for (float angle : {0.0f, 37.0f, 90.0f}) {
        glLoadIdentity();
        glRotatef(angle, 1, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        gluSphere(q, 240, 20, 20);
        std::vector<unsigned char> glu = read_pixels();
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < corners.size(); i += 8) {
            glTexCoord2f(corners[i + 6], corners[i + 7]);
            glVertex3f(corners[i], corners[i + 1], corners[i + 2]);
        }
        glEnd();
        std::vector<unsigned char> layer = read_pixels();
        int differing = 0;
        for (size_t i = 0; i < glu.size(); i++)
            differing += glu[i] != layer[i];
        EXPECT_EQ(differing, 0) << "angle " << angle;
    }
    gluDeleteQuadric(q);
    glDeleteTextures(1, &texture);
}

}  // namespace
