// The layer against Mesa's own OpenGL and GLU on a headless desktop context:
// the frame's matrices as glGetFloatv reports them, and the layer's sphere
// triangles rasterised to the very pixels of GLU's quad strips.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/common/shellwave.h"
#include "src/display/headless.h"
#include "tests/webgl/layer_bridge.h"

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

std::vector<std::vector<float>> mesa_frame_matrices(float t)
{
    std::vector<std::vector<float>> out;
    double td = t;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1500);
    glScalef(1, 1.33f, 1);
    out.push_back(get(GL_PROJECTION_MATRIX));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double rate[4] = {0.5, 0.7, 0.7, 1.0}, offset[4] = {0, 90, 54, 0};
    const float axis[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 4; i++) {
        glPushMatrix();
        glRotatef((float)(rate[i] * td + offset[i]), axis[i][0], axis[i][1], axis[i][2]);
        out.push_back(get(GL_MODELVIEW_MATRIX));
        glPopMatrix();
    }
    float ex = (float)(130.0 * fsin((float)(td / 100.0)));
    float ey = (float)(130.0 * fsin((float)(td / 120.0)));
    float ez = (float)(50.0 * fcos((float)(td / 120.0)));
    gluLookAt(ex, ey, ez, 0, 20, -12, 1, 0, 0);
    out.push_back(get(GL_MODELVIEW_MATRIX));
    glPushMatrix();
    glRotatef((float)(td - 20.0), 1, 0, 0);
    out.push_back(get(GL_MODELVIEW_MATRIX));
    glPopMatrix();
    glPushMatrix();
    glRotatef((float)(td + 30.0), 0, 1, 0);
    out.push_back(get(GL_MODELVIEW_MATRIX));
    glPopMatrix();
    glRotatef((float)(td - 28.0), 0, 0, 1);
    out.push_back(get(GL_MODELVIEW_MATRIX));
    return out;
}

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
        std::vector<std::vector<float>> mesa = mesa_frame_matrices(t);
        std::vector<std::vector<float>> layer = layer_frame_matrices(t);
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
