// The exact graphics calls of the set-up, the mesh draw and the frame, and
// the graphics state at each point of a frame, against the recording
// stand-in for GL and GLU.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "tests/recording_gl.h"
#include "tests/data_fixtures.h"
#include "tests/file_support.h"

#include <unistd.h>

typedef std::vector<std::string> lines;

// Three vertices and two triangles, the second with a corner beyond the
// vertex count, which is drawn at the origin with texture coordinate (0, 0).
static const mesh_fixture small_mesh = {
    {10.0f, -20.0f, 5.0f, -30.0f, 4.0f, 40.0f, 2.0f, 60.0f, -8.0f},
    {0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 2.0f},
    {0, 1, 2, 77, 2, 1, 4, 0},
};

static void write_scene_files()
{
    write_file("sp_txt1.raw", uniform_image(0x11, 0x22, 0x33, 0x44));
    write_file("kar.raw", uniform_image(0x11, 0x22, 0x33, 0x44));
    write_file("kar1.3d", mesh_file(small_mesh));
    ASSERT_EQ(chdir(test_dir().c_str()), 0);
}

static void set_up_scene()
{
    write_scene_files();
    clear_mesh_store();
    reset_recording();
    setup_scene();
}

TEST(SetupCalls, QuadricTexturesThenMesh)
{
    set_up_scene();
    const lines expected = {
        "gluNewQuadric()",
        "gluQuadricOrientation(q, 100021)",
        "gluQuadricTexture(q, 1)",
        "glGenTextures(10)",
        "glBindTexture(0xde1, 1)",
        "gluBuild2DMipmaps(0xde1, 4, 256, 256, 0x1908, 0x1401, 003322ff)",
        "glBindTexture(0xde1, 2)",
        "gluBuild2DMipmaps(0xde1, 4, 256, 256, 0x1908, 0x1401, 221100ff)",
    };
    EXPECT_EQ(recorded_calls, expected);
    EXPECT_NE(texture_names[0], 0u);
    EXPECT_NE(texture_names[1], 0u);
    EXPECT_NE(texture_names[0], texture_names[1]);
    EXPECT_EQ(gl_state.bound_texture, texture_names[1]);
    EXPECT_EQ(vertex_count, 3);
    EXPECT_EQ(triangle_count, 2);
}

TEST(SetupCallsDeathTest, NoQuadricEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_scene_files();
    reset_recording();
    quadric_fails = true;
    EXPECT_EXIT(setup_scene(), testing::ExitedWithCode(1),
                "^shellwave: gluNewQuadric yielded no quadric object\n$");
}

static void vertex_lines(lines &out)
{
    out.push_back("glBindTexture(0xde1, 2)");
    out.push_back("glEnable(0xb71)");
    out.push_back("glBegin(0x4)");
    for (int j = 0; j < triangle_count; j++) {
        for (int c = 0; c < 3; c++) {
            int k = mesh_triangles[j][c];
            out.push_back(
                format("glTexCoord2fv(%.9g, %.9g)", mesh_texcoords[k][0], mesh_texcoords[k][1]));
            out.push_back(format("glVertex3fv(%.9g, %.9g, %.9g)", deformed_positions[k][0],
                                 deformed_positions[k][1], deformed_positions[k][2]));
        }
    }
    out.push_back("glEnd()");
    out.push_back("glDisable(0xb71)");
}

TEST(DrawCalls, EveryCornerInStoredOrder)
{
    set_up_scene();
    frame_clock = 0;
    deform_mesh(3.0f);
    reset_recording();
    draw_mesh();
    lines expected;
    vertex_lines(expected);
    EXPECT_EQ(recorded_calls, expected);
    // The corner beyond the vertex count.
    EXPECT_EQ(recorded_calls[3 + 2 * 5], "glTexCoord2fv(0, 0)");
    EXPECT_EQ(recorded_calls[4 + 2 * 5], "glVertex3fv(0, 0, 0)");
    EXPECT_FALSE(gl_state.depth_test);

    triangle_count = 0;
    reset_recording();
    draw_mesh();
    EXPECT_EQ(recorded_calls, (lines{"glBindTexture(0xde1, 2)", "glEnable(0xb71)", "glBegin(0x4)",
                                     "glEnd()", "glDisable(0xb71)"}));
}

struct frame_case {
    float clock;
    float shell_angles[4];
    double eye[3];  // to two decimals
    float amounts[3];
    float copy_angles[3];
};

static const frame_case frames[] = {
    {0.0f, {0, 90, 54, 0}, {0, 0, 50}, {3.0f, 0.0f, 0.0f}, {-20, 30, -28}},
    {100.0f,
     {50, 160, 124, 100},
     {109.39, 96.22, 33.62},
     {3.0f, 0.909090936f, 0.555555582f},
     {80, 130, 72}},
};

static lines expected_frame(const frame_case &f, const std::string &look_at)
{
    const char *axes[4] = {"1, 0, 0", "0, 1, 0", "0, 0, 1", "1, 0, 0"};
    const int radii[4] = {200, 240, 280, 320};
    lines out = {
        "glClear(0x4100)",
        "glMatrixMode(0x1701)",
        "glLoadIdentity()",
        "glFrustum(-1, 1, -1, 1, 1, 1500)",
        "glScalef(1, 1.33000004, 1)",
        "glMatrixMode(0x1700)",
        "glLoadIdentity()",
        "glEnable(0xde1)",
        "glEnable(0xbe2)",
        "glBlendFunc(0x302, 0x1)",
        "glColor4f(1, 1, 1, 0.300000012)",
        "glBindTexture(0xde1, 1)",
    };
    for (int s = 0; s < 4; s++) {
        out.push_back("glPushMatrix()");
        out.push_back(format("glRotatef(%.9g, %s)", f.shell_angles[s], axes[s]));
        out.push_back(format("gluSphere(q, %d, 20, 20)", radii[s]));
        out.push_back("glPopMatrix()");
    }
    out.push_back(look_at);
    out.push_back("glColor4f(1, 1, 1, 0.800000012)");
    out.push_back("glBlendFunc(0x302, 0x303)");
    for (int c = 0; c < 3; c++) {
        if (c < 2)
            out.push_back("glPushMatrix()");
        out.push_back(format("glRotatef(%.9g, %s)", f.copy_angles[c], axes[c]));
        deform_mesh(f.amounts[c]);
        vertex_lines(out);
        if (c < 2)
            out.push_back("glPopMatrix()");
    }
    return out;
}

static size_t find_call(const std::string &prefix, size_t from = 0)
{
    for (size_t i = from; i < recorded_calls.size(); i++) {
        if (recorded_calls[i].rfind(prefix, 0) == 0)
            return i;
    }
    ADD_FAILURE() << "no call " << prefix;
    return recorded_calls.size() - 1;
}

TEST(FrameCalls, ShellsCameraAndCopiesAtTwoClocks)
{
    set_up_scene();
    for (const frame_case &f : frames) {
        SCOPED_TRACE(f.clock);
        frame_clock = f.clock;
        reset_recording();
        render_frame();
        lines recorded = recorded_calls;

        // The eye: single-precision values, widened, near the path's values.
        std::string look_at = recorded[find_call("gluLookAt")];
        double eye[3], rest[6];
        ASSERT_EQ(sscanf(look_at.c_str(), "gluLookAt(%lf, %lf, %lf, %lf, %lf, %lf, %lf, %lf, %lf)",
                         &eye[0], &eye[1], &eye[2], &rest[0], &rest[1], &rest[2], &rest[3],
                         &rest[4], &rest[5]),
                  9);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(eye[i], f.eye[i], 0.005);
            EXPECT_EQ(eye[i], (double)(float)eye[i]);
        }
        EXPECT_EQ(look_at.substr(look_at.find(", 0, 20")), ", 0, 20, -12, 1, 0, 0)");
        EXPECT_EQ(f.amounts[1], (float)(f.clock / 110.0));
        EXPECT_EQ(f.amounts[2], (float)(f.clock / 180.0));
        EXPECT_EQ(recorded, expected_frame(f, look_at));
    }
}

static void expect_state(size_t call, const lines &modelview, unsigned destination, float alpha,
                         unsigned texture)
{
    SCOPED_TRACE(call < recorded_calls.size() ? recorded_calls[call] : "return");
    const recorded_state &s = call < states_before.size() ? states_before[call] : gl_state;
    EXPECT_EQ(s.modelview, modelview);
    EXPECT_EQ(s.blend_source, (unsigned)GL_SRC_ALPHA);
    EXPECT_EQ(s.blend_destination, destination);
    EXPECT_EQ(s.colour[3], alpha);
    EXPECT_EQ(s.bound_texture, texture);
    EXPECT_FALSE(s.depth_test);
    EXPECT_TRUE(s.blend && s.texture_2d);
}

TEST(FrameState, AtEachPointOfTheFrame)
{
    set_up_scene();
    frame_clock = 100.0f;
    render_frame();  // a frame before, so the entry state is what a frame leaves
    reset_recording();
    gl_state.blend = gl_state.texture_2d = true;
    render_frame();
    const unsigned add = GL_ONE, over = GL_ONE_MINUS_SRC_ALPHA;
    const unsigned shell = texture_names[0], mesh = texture_names[1];

    size_t push = find_call("glPushMatrix()");
    expect_state(push, {}, add, 0.3f, shell);  // after step 4
    for (int s = 0; s < 4; s++) {
        size_t pop = find_call("glPopMatrix()", push);
        expect_state(pop + 1, {}, add, 0.3f, shell);  // after each shell
        push = pop + 1;
    }
    size_t look = find_call("gluLookAt");
    const lines view = {recorded_calls[look]};
    size_t colour = find_call("glColor4f(1, 1, 1, 0.8");
    expect_state(colour, view, add, 0.3f, shell);  // after step 6
    size_t copy1 = find_call("glPushMatrix()", colour);
    expect_state(copy1, view, over, 0.8f, shell);  // after step 7
    size_t copy2 = find_call("glPushMatrix()", copy1 + 1);
    expect_state(copy2, view, over, 0.8f, mesh);  // after copy 1
    size_t copy3 = find_call("glRotatef(72", copy2 + 1);
    expect_state(copy3, view, over, 0.8f, mesh);  // after copy 2
    expect_state(recorded_calls.size(), {view[0], recorded_calls[copy3]}, over, 0.8f, mesh);
    EXPECT_TRUE(gl_state.saved.empty());

    // Each copy is drawn with depth testing on and the mesh texture bound.
    for (size_t i = 0; i < recorded_calls.size(); i++) {
        if (recorded_calls[i] != "glBegin(0x4)")
            continue;
        EXPECT_TRUE(states_before[i].depth_test);
        EXPECT_EQ(states_before[i].bound_texture, mesh);
    }
}
