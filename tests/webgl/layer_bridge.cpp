#include "tests/webgl/layer_bridge.h"

#include "src/display/webgl/layer.h"
#include "tests/webgl/recording_backend.h"

float fsin(float x);
float fcos(float x);

const char *const frame_matrix_names[9] = {"projection", "shell 1", "shell 2", "shell 3", "shell 4",
                                           "camera",     "copy 1",  "copy 2",  "copy 3"};

static std::vector<float> top(GLenum mode)
{
    const float *m = layer_matrix(mode);
    return std::vector<float>(m, m + 16);
}

// The frame's matrix calls, as render_frame makes them.
std::vector<std::vector<float>> layer_frame_matrices(float t)
{
    backend_log = backend_record();
    webgl_layer_init(64, 64);
    std::vector<std::vector<float>> out;
    double td = t;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1500);
    glScalef(1, 1.33f, 1);
    out.push_back(top(GL_PROJECTION));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double rate[4] = {0.5, 0.7, 0.7, 1.0}, offset[4] = {0, 90, 54, 0};
    const float axis[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 4; i++) {
        glPushMatrix();
        glRotatef((float)(rate[i] * td + offset[i]), axis[i][0], axis[i][1], axis[i][2]);
        out.push_back(top(GL_MODELVIEW));
        glPopMatrix();
    }
    float ex = (float)(130.0 * fsin((float)(td / 100.0)));
    float ey = (float)(130.0 * fsin((float)(td / 120.0)));
    float ez = (float)(50.0 * fcos((float)(td / 120.0)));
    gluLookAt(ex, ey, ez, 0, 20, -12, 1, 0, 0);
    out.push_back(top(GL_MODELVIEW));
    glPushMatrix();
    glRotatef((float)(td - 20.0), 1, 0, 0);
    out.push_back(top(GL_MODELVIEW));
    glPopMatrix();
    glPushMatrix();
    glRotatef((float)(td + 30.0), 0, 1, 0);
    out.push_back(top(GL_MODELVIEW));
    glPopMatrix();
    glRotatef((float)(td - 28.0), 0, 0, 1);
    out.push_back(top(GL_MODELVIEW));
    return out;
}

std::vector<float> layer_sphere(double radius, int slices, int stacks)
{
    int n = sphere_triangles(radius, slices, stacks, true, true);
    return std::vector<float>(&sphere_vertices[0][0],
                              &sphere_vertices[0][0] + n * 3 * SPHERE_VERTEX_FLOATS);
}
