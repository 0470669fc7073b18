// The backend under the GL 1.1 layer: the only code that calls OpenGL ES
// 2.0 / WebGL 1 (gles2_backend.cpp), reached through functions of our own
// names.  This header uses no GL type, so the backend's file includes the
// GLES2 headers and this alone, and never sees the layer's GL names.
#ifndef SHELLWAVE_WEBGL_BACKEND_H
#define SHELLWAVE_WEBGL_BACKEND_H

// One vertex of a draw: position, texture coordinate, colour.
const int LAYER_VERTEX_FLOATS = 9;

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
// Triangles: count vertices of LAYER_VERTEX_FLOATS floats, one buffer
// upload, under the column-major clip matrix, texel * colour when textured
// and the colour alone when not.
void backend_draw(const float *vertices, int count, const float *clip_matrix, bool textured);

#endif
