#include "tests/webgl/layer_bridge.h"

#include "src/display/webgl/layer.h"
#include "tests/webgl/recording_backend.h"

void layer_start()
{
    backend_log = backend_record();
    webgl_layer_init(64, 64);
}

void layer_matrix_mode(unsigned mode)
{
    glMatrixMode(mode);
}

void layer_load_identity()
{
    glLoadIdentity();
}

void layer_push_matrix()
{
    glPushMatrix();
}

void layer_pop_matrix()
{
    glPopMatrix();
}

void layer_frustum(double left, double right, double bottom, double top, double near_plane,
                   double far_plane)
{
    glFrustum(left, right, bottom, top, near_plane, far_plane);
}

void layer_scale(float x, float y, float z)
{
    glScalef(x, y, z);
}

void layer_rotate(float angle, float x, float y, float z)
{
    glRotatef(angle, x, y, z);
}

void layer_look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                   double centre_z, double up_x, double up_y, double up_z)
{
    gluLookAt(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z);
}

std::vector<float> layer_top(unsigned mode)
{
    const float *m = layer_matrix(mode);
    return std::vector<float>(m, m + 16);
}

std::vector<float> layer_sphere(double radius, int slices, int stacks)
{
    int n = sphere_triangles(radius, slices, stacks, true, true);
    return std::vector<float>(&sphere_vertices[0][0],
                              &sphere_vertices[0][0] + n * 3 * SPHERE_VERTEX_FLOATS);
}
