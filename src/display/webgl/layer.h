// Inside the GL 1.1 layer: what its two halves share, and what the native
// tests look at.
//
// The layer (gl11.cpp, glu11.cpp) keeps the fixed-function state and turns
// each draw into one triangle list for the backend (backend.h).
#ifndef SHELLWAVE_WEBGL_LAYER_H
#define SHELLWAVE_WEBGL_LAYER_H

#include "src/display/webgl/backend.h"
#include "src/display/webgl/gl11.h"

namespace webgl
{

// ---- What the tests compare with OpenGL and GLU ----

// The top of the named matrix stack, column-major.
const float *layer_matrix(GLenum mode);

// gluSphere's triangles, in the order GLU emits its quad strips, each quad
// split as OpenGL rasterises it.  Returns the number of triangles, whose
// corners fill sphere_vertices: position, normal, texture coordinate.
const int SPHERE_VERTEX_FLOATS = 8;
const int MAX_SPHERE_DIVISIONS = 32;
int sphere_triangles(double radius, int slices, int stacks, bool inside, bool textured);
extern float sphere_vertices[MAX_SPHERE_DIVISIONS * MAX_SPHERE_DIVISIONS * 6][SPHERE_VERTEX_FLOATS];

// Mipmap levels as gluBuild2DMipmaps makes them from a width x height RGBA
// image (sides powers of two up to 256): level 0 first, each level's rows
// straight after the previous level.  Returns the number of levels.
const int MAX_TEXTURE_SIDE = 256;
const int MAX_LEVEL_BYTES = (MAX_TEXTURE_SIDE * MAX_TEXTURE_SIDE * 4 * 4 + 2) / 3 + 4;
int mipmap_levels(int width, int height, const unsigned char *rgba, unsigned char *levels);

// What the GLU half (glu11.cpp) takes from the GL half (gl11.cpp); nothing
// goes the other way.
// Multiplies the current matrix by a column-major matrix (on the right).
void layer_multiply(const double *matrix);
// Keeps the levels as the bound texture's and uploads them.
void layer_store_levels(int width, int height, int level_count, const unsigned char *levels);
bool layer_inside_begin();
// Triangles of a kept buffer (backend_new_buffer) under the current
// matrices, colour and texturing: what glBegin, the points and glEnd would
// draw, without the upload.
void layer_draw_buffer(unsigned buffer, int count);
// Counts the backend contexts the layer has started (init, restore): a
// buffer kept from an earlier count belongs to a context that is gone and
// must be made again.
unsigned layer_context_count();

}  // namespace webgl

#endif
