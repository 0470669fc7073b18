// The backend under the GL 1.1 layer: the only code that calls OpenGL ES
// 2.0 / WebGL 1 (gles2_backend.cpp), reached through functions of our own
// names in the layer's namespace.  This header uses no GL type, so the
// backend's file includes the GLES2 headers and this alone, and never sees
// the layer's GL names: its GL calls are the library's C functions.
#ifndef SHELLWAVE_WEBGL_BACKEND_H
#define SHELLWAVE_WEBGL_BACKEND_H

namespace webgl
{

// One vertex of a draw: position and texture coordinate (its point), and a
// colour of its own only when the colour changes within the draw.
const int LAYER_POINT_FLOATS = 5;
const int LAYER_COLOUR_FLOATS = 4;
// The most vertices one draw takes.
const int LAYER_MAX_DRAW_VERTICES = 15000;

// Every call needs the context current.

// Compiles and links the shader pair, makes the vertex buffer, sets the
// pixel store and the depth function, the viewport to width x height.
void backend_start(int width, int height);
void backend_viewport(int width, int height);
void backend_clear_colour(float red, float green, float blue, float alpha);
void backend_clear(unsigned mask);
// Blending or depth testing on or off (the capability's GL number).
void backend_switch(unsigned capability, bool on);
void backend_blend(unsigned source, unsigned destination);
// A new texture object, bound, with OpenGL's initial filters and wraps
// (minification NEAREST_MIPMAP_LINEAR, magnification LINEAR, REPEAT).
unsigned backend_new_texture();
void backend_bind_texture(unsigned object);
// One RGBA level of the bound texture.
void backend_texture_level(int level, int width, int height, const unsigned char *rgba);
// Triangles of count vertices (at most LAYER_MAX_DRAW_VERTICES), under the
// column-major clip matrix, texel * colour when textured and the colour
// alone when not.  The points are uploaded in one buffer upload; with
// colours (LAYER_COLOUR_FLOATS a vertex) each vertex has its own, without
// them every vertex has colour.
void backend_draw(const float *points, const float *colours, const float *colour, int count,
                  const float *clip_matrix, bool textured);
// A buffer kept on the GPU, filled once with count points, and a draw of
// its triangles as backend_draw draws them with one colour.  Buffers are
// gone with a lost context, and made again by the layer.
unsigned backend_new_buffer(const float *points, int count);
void backend_draw_buffer(unsigned buffer, int count, const float *colour, const float *clip_matrix,
                         bool textured);

}  // namespace webgl

#endif
