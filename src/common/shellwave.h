// shellwave: the shared state, constants and routines of the animation.
//
// Everything lives at file scope in static storage, zero when the process
// starts.  The mesh records have exactly the memory layout of the mesh file,
// so the file's bytes are read straight into the arrays.
#ifndef SHELLWAVE_H
#define SHELLWAVE_H

#include "src/common/gl_api.h"

// Sizes of the image buffers and the mesh store.
const int TEXTURE_SIZE = 256;
const int TEXTURE_BYTES = TEXTURE_SIZE * TEXTURE_SIZE * 4;
const int MAX_MESH_VERTICES = 5000;
const int MAX_MESH_TRIANGLES = 5000;

// Scene units are mesh file units times this; the double nearest to 0.3.
const double MESH_SCALE = 0.3;

// The Animation clock: presented frames so far.  Only the frame loop
// advances it (the tools set it to the frame they render).
extern float frame_clock;

// Sine and cosine of a single-precision argument, correctly rounded to
// single precision.  |x| >= 2^63 comes back unchanged; inf and NaN give NaN.
float fsin(float x);
float fcos(float x);

// Scene assets: the quadric of the sphere shells and the two textures
// ([0] the shells, [1] the mesh).
extern GLUquadric *sphere_quadric;
extern GLuint texture_names[10];
extern unsigned char sphere_pixels[TEXTURE_BYTES];
extern unsigned char mesh_pixels[TEXTURE_BYTES];

// The Mesh store.
extern int vertex_count;
extern int triangle_count;
extern float mesh_positions[MAX_MESH_VERTICES][3];
extern float mesh_texcoords[MAX_MESH_VERTICES][2];
extern unsigned short mesh_triangles[MAX_MESH_TRIANGLES][4];
extern float deformed_positions[MAX_MESH_VERTICES][3];

// Set-up, once, with a rendering context current.  A data file that
// cannot be read ends the process with a one-line message and status 1.
void setup_scene();
void load_raw_file(const char *name, unsigned char *buffer, unsigned int byte_count);
void load_mesh();

// The byte rewrites of the two images, in place over a whole buffer.
void rewrite_sphere_image(unsigned char *pixels);
void rewrite_mesh_image(unsigned char *pixels);

// Per frame.  The three mesh copies are deformed with the amounts 3,
// frame_clock / 110 and frame_clock / 180 (copy 1, 2, 3).
float copy_deform_amount(int copy);
void deform_mesh(float amount);
void draw_mesh();
void render_frame();

#endif
