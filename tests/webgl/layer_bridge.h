// The layer reached from code that includes the system's GL headers (the two
// cannot meet in one file): its matrix calls, the top of its matrix stacks,
// and its sphere stream.
#ifndef SHELLWAVE_LAYER_BRIDGE_H
#define SHELLWAVE_LAYER_BRIDGE_H

#include <vector>

// A fresh layer over the recording backend, 64 x 64.
void layer_start();
// The layer's glMatrixMode, glLoadIdentity, glPushMatrix, glPopMatrix,
// glFrustum, glScalef, glRotatef and gluLookAt, with the GL enums' numbers.
void layer_matrix_mode(unsigned mode);
void layer_load_identity();
void layer_push_matrix();
void layer_pop_matrix();
void layer_frustum(double left, double right, double bottom, double top, double near_plane,
                   double far_plane);
void layer_scale(float x, float y, float z);
void layer_rotate(float angle, float x, float y, float z);
void layer_look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                   double centre_z, double up_x, double up_y, double up_z);
// The top of the named stack (GL_PROJECTION or GL_MODELVIEW), column-major.
std::vector<float> layer_top(unsigned mode);

// The layer's sphere: 8 floats per corner (position, normal, texcoord).
std::vector<float> layer_sphere(double radius, int slices, int stacks);

#endif
