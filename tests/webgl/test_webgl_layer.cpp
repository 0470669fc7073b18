// What the layer asks of its backend for the program's calls: one upload per
// draw carrying each corner's current colour and texture coordinate, the
// clip matrix, texturing as OpenGL decides it, the matrix stacks, texture
// names, and everything brought back after a lost context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/display/webgl/layer.h"
#include "tests/webgl/recording_backend.h"

namespace
{

using namespace webgl;

void start(int width = 64, int height = 48)
{
    backend_log = backend_record();
    layer_init(width, height);
}

std::vector<float> matrix(GLenum mode)
{
    const float *m = layer_matrix(mode);
    return std::vector<float>(m, m + 16);
}

bool logged(const std::string &call)
{
    return std::find(backend_log.calls.begin(), backend_log.calls.end(), call) !=
           backend_log.calls.end();
}

TEST(webgl_layer, ImmediateModeIsOneDrawWithEachCornersColourAndTexcoord)
{
    start();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1500);
    glScalef(1, 1.33f, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float st[3][2] = {{0.25f, 0.5f}, {1, 0}, {0, 1}};
    const float xyz[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    glColor4f(1, 1, 1, 0.3f);
    glBegin(GL_TRIANGLES);
    glTexCoord2fv(st[0]);
    glVertex3fv(xyz[0]);
    glTexCoord2fv(st[1]);
    glVertex3fv(xyz[1]);
    glColor4f(0.5f, 0.25f, 0, 0.8f);  // a colour set inside applies from the next corner on
    glTexCoord2fv(st[2]);
    glVertex3fv(xyz[2]);
    glVertex3fv(xyz[3]);  // an unfinished triangle is not drawn
    ASSERT_TRUE(backend_log.draws.empty());
    glEnd();

    ASSERT_EQ(backend_log.draws.size(), 1u);
    const backend_draw_call &d = backend_log.draws[0];
    std::vector<float> expected = {1, 2, 3, 0.25f, 0.5f, 1, 1, 1, 0.3f, 4,    5,     6, 1,   0,
                                   1, 1, 1, 0.3f,  7,    8, 9, 0, 1,    0.5f, 0.25f, 0, 0.8f};
    EXPECT_EQ(d.vertices, expected);
    EXPECT_TRUE(d.colour_array);  // the colour changed within the draw
    // Projection times the identity modelview: the frustum with y scaled by
    // the single-precision 1.33.
    EXPECT_EQ(d.clip[0], 1.0f);
    EXPECT_EQ(d.clip[5], 1.33f);
    EXPECT_EQ(d.clip[10], (float)(-1501.0 / 1499.0));
    EXPECT_EQ(d.clip[11], -1.0f);
    EXPECT_EQ(d.clip[14], (float)(-3000.0 / 1499.0));
    EXPECT_EQ(d.clip[15], 0.0f);
}

TEST(webgl_layer, ClipMatrixIsProjectionTimesModelview)
{
    start();
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(90, 0, 0, 1);  // x goes to y
    const float corner[3] = {1, 0, 0};
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; i++)
        glVertex3fv(corner);
    glEnd();
    ASSERT_EQ(backend_log.draws.size(), 1u);
    const std::vector<float> &c = backend_log.draws[0].clip;
    // Column 0 is where x = 1 lands: (0, 3, 0, 0) up to the rounding of cos 90.
    EXPECT_NEAR(c[0], 0, 1e-7);
    EXPECT_EQ(c[1], 3.0f);
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_EQ(c[4], -2.0f);
    EXPECT_EQ(c[10], 4.0f);
}

// The mesh has up to 15000 corners in one glBegin; longer runs go out in
// more than one upload, cut between triangles.
TEST(webgl_layer, LongRunIsCutBetweenTriangles)
{
    start();
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 15000 + 6; i++) {
        float v[3] = {(float)i, 0, 0};
        glVertex3fv(v);
    }
    glEnd();
    ASSERT_EQ(backend_log.draws.size(), 2u);
    // One colour throughout: no colour array, and the colour is OpenGL's
    // initial white.
    for (const backend_draw_call &d : backend_log.draws) {
        EXPECT_FALSE(d.colour_array);
        EXPECT_EQ(std::vector<float>(d.vertices.begin() + 5, d.vertices.begin() + 9),
                  std::vector<float>({1, 1, 1, 1}));
    }
    ASSERT_EQ(backend_log.draws[0].vertices.size(), 15000u * RECORDED_VERTEX_FLOATS);
    ASSERT_EQ(backend_log.draws[1].vertices.size(), 6u * RECORDED_VERTEX_FLOATS);
    EXPECT_EQ(backend_log.draws[1].vertices[0], 15000.0f);
}

// OpenGL textures a draw only when GL_TEXTURE_2D is on and the bound
// texture has its levels; otherwise the colour alone is drawn.
TEST(webgl_layer, TexturingFollowsSwitchAndCompleteness)
{
    start();
    GLuint names[2];
    glGenTextures(2, names);
    static unsigned char image[4 * 4 * 4];
    glBindTexture(GL_TEXTURE_2D, names[0]);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, image), 0);
    struct {
        bool enabled;
        int name;
        bool textured;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {false, 1, false}};
    for (const auto &c : cases) {
        glBindTexture(GL_TEXTURE_2D, names[c.name]);
        if (c.enabled)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        backend_log.draws.clear();
        float v[3] = {0, 0, 0};
        glBegin(GL_TRIANGLES);
        glVertex3fv(v);
        glVertex3fv(v);
        glVertex3fv(v);
        glEnd();
        ASSERT_EQ(backend_log.draws.size(), 1u);
        EXPECT_EQ(backend_log.draws[0].textured, c.textured) << c.enabled << " " << c.name;
    }
}

TEST(webgl_layer, BuildMipmapsRefusesWhatItDoesNotMake)
{
    start();
    static unsigned char image[256 * 256 * 4];
    backend_log.levels.clear();
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 255, 256, GL_RGBA, GL_UNSIGNED_BYTE, image),
              GLU_INVALID_VALUE);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, image),
              GLU_INVALID_VALUE);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, image),
              GLU_INVALID_ENUM);
    EXPECT_TRUE(backend_log.levels.empty());
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, image), 0);
    EXPECT_EQ(backend_log.levels.size(), 9u);
}

TEST(webgl_layer, GeneratedNamesAreDistinctAndUnused)
{
    start();
    GLuint first[10], second[10];
    glGenTextures(10, first);
    glBindTexture(GL_TEXTURE_2D, 40);  // binding an ungenerated name takes it
    glGenTextures(10, second);
    std::vector<GLuint> all(first, first + 10);
    all.insert(all.end(), second, second + 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    EXPECT_NE(all.front(), 0u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 40u), 0);
}

TEST(webgl_layer, MatrixStacksSaveAndRestore)
{
    start();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2, 2, 2);
    std::vector<float> saved = matrix(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(30, 0, 1, 0);
    EXPECT_NE(matrix(GL_MODELVIEW), saved);
    glMatrixMode(GL_PROJECTION);
    glScalef(5, 5, 5);  // the projection has a stack of its own
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    EXPECT_EQ(matrix(GL_MODELVIEW), saved);
    glPopMatrix();  // nothing pushed: the matrix stays
    EXPECT_EQ(matrix(GL_MODELVIEW), saved);
    EXPECT_EQ(matrix(GL_PROJECTION)[0], 5.0f);
    // A zero axis leaves the matrix as it is.
    glRotatef(45, 0, 0, 0);
    EXPECT_EQ(matrix(GL_MODELVIEW), saved);
}

// A textured sphere is made and uploaded once for its radius, divisions
// and orientation; every call draws those points under the matrices and
// colour current at the call.
TEST(webgl_layer, SphereIsKeptOnceAndDrawnWithTheCurrentState)
{
    start();
    GLUquadric *q = gluNewQuadric();
    ASSERT_NE(q, nullptr);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluQuadricTexture(q, GL_TRUE);
    glColor4f(1, 1, 1, 0.3f);
    gluSphere(q, 240, 20, 20);
    glRotatef(30, 1, 0, 0);
    glColor4f(0.5f, 1, 1, 0.25f);
    gluSphere(q, 240, 20, 20);
    ASSERT_EQ(backend_log.buffers.size(), 1u);
    ASSERT_EQ(backend_log.draws.size(), 2u);
    int triangles = sphere_triangles(240, 20, 20, true, true);
    const float colours[2][4] = {{1, 1, 1, 0.3f}, {0.5f, 1, 1, 0.25f}};
    for (int k = 0; k < 2; k++) {
        const backend_draw_call &d = backend_log.draws[k];
        EXPECT_FALSE(d.uploaded);
        ASSERT_EQ(d.vertices.size(), (size_t)triangles * 3 * RECORDED_VERTEX_FLOATS);
        for (int i = 0; i < triangles * 3; i++) {
            const float *v = &d.vertices[i * RECORDED_VERTEX_FLOATS];
            const float *s = sphere_vertices[i];
            ASSERT_TRUE(v[0] == s[0] && v[1] == s[1] && v[2] == s[2]) << "corner " << i;
            ASSERT_TRUE(v[3] == s[6] && v[4] == s[7]) << "corner " << i;
            ASSERT_TRUE(std::equal(v + 5, v + 9, colours[k])) << "corner " << i;
        }
    }
    EXPECT_NE(backend_log.draws[0].clip, backend_log.draws[1].clip);

    // Another radius or orientation is another buffer; an untextured sphere
    // takes the current texture coordinate and so is uploaded each time.
    gluSphere(q, 320, 20, 20);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluSphere(q, 240, 20, 20);
    EXPECT_EQ(backend_log.buffers.size(), 3u);
    gluQuadricTexture(q, GL_FALSE);
    gluSphere(q, 240, 20, 20);
    EXPECT_EQ(backend_log.buffers.size(), 3u);
    ASSERT_EQ(backend_log.draws.size(), 5u);
    EXPECT_TRUE(backend_log.draws[4].uploaded);

    // Buffers die with a lost context: after a restore the sphere is made
    // again, with the same points.
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricOrientation(q, GLU_INSIDE);
    layer_restore();
    gluSphere(q, 240, 20, 20);
    ASSERT_EQ(backend_log.buffers.size(), 4u);
    EXPECT_EQ(backend_log.buffers[3], backend_log.buffers[0]);
    EXPECT_FALSE(backend_log.draws.back().uploaded);

    // Inside glBegin and glEnd a sphere draws nothing.
    size_t draws = backend_log.draws.size();
    glBegin(GL_TRIANGLES);
    gluSphere(q, 240, 20, 20);
    glEnd();
    EXPECT_EQ(backend_log.draws.size(), draws);
}

// After a lost context every texture is made anew from the layer's copies,
// and the state the program set is back, so the next frame draws the same.
TEST(webgl_layer, RestoreBringsBackTexturesAndState)
{
    start(320, 200);
    layer_viewport(640, 400);
    GLuint names[10];
    glGenTextures(10, names);
    static unsigned char a[256 * 256 * 4], b[256 * 256 * 4];
    for (int i = 0; i < 256 * 256 * 4; i++) {
        a[i] = (unsigned char)(i * 7);
        b[i] = (unsigned char)(i * 13 + 1);
    }
    glBindTexture(GL_TEXTURE_2D, names[0]);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, a);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, b);
    for (int i = 0; i < 256 * 256 * 4; i++)
        a[i] = b[i] = 0;  // the caller may reuse its buffers
    glClearColor(0, 0, 0, 1);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    std::vector<backend_level_call> before = backend_log.levels;
    ASSERT_EQ(before.size(), 18u);

    backend_log = backend_record();
    backend_log.next_object = 500;
    layer_restore();

    EXPECT_EQ(backend_log.calls.front(), "start 640x400");
    for (const char *call :
         {"clear colour 0 0 0 1", "switch 0xbe2 on", "switch 0xb71 on", "blend 0x302 0x303"})
        EXPECT_TRUE(logged(call)) << call;
    ASSERT_EQ(backend_log.levels.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) {
        const backend_level_call &x = before[i], &y = backend_log.levels[i];
        EXPECT_GE(y.texture, 500u);
        EXPECT_EQ(y.level, x.level);
        EXPECT_EQ(y.width, x.width);
        EXPECT_EQ(y.rgba, x.rgba) << "level " << i;
    }
    EXPECT_NE(backend_log.levels[0].texture, backend_log.levels[9].texture);
    // The texture bound before the loss is bound again.
    glEnable(GL_TEXTURE_2D);
    float v[3] = {0, 0, 0};
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; i++)
        glVertex3fv(v);
    glEnd();
    ASSERT_EQ(backend_log.draws.size(), 1u);
    EXPECT_EQ(backend_log.draws[0].texture, backend_log.levels[0].texture);
    EXPECT_TRUE(backend_log.draws[0].textured);
}

}  // namespace
