// The Linux build's libGLU run with GL entry points of the test's own: what
// gluSphere emits and what gluBuild2DMipmaps uploads, recorded as plain data.
#ifndef SHELLWAVE_GLU_RECORDER_H
#define SHELLWAVE_GLU_RECORDER_H

#include <vector>

// Triangles of gluSphere with a new quadric of the given orientation and
// texturing, each primitive that GLU begins turned into the triangles that
// OpenGL draws for it: 8 floats per corner (position, normal, texture
// coordinate).  modes gets every primitive's mode in order.
std::vector<float> glu_sphere_triangles(double radius, int slices, int stacks, bool inside,
                                        bool textured, std::vector<unsigned> &modes);

struct glu_level {
    int level, width, height;
    std::vector<unsigned char> rgba;
};

// The levels gluBuild2DMipmaps hands to glTexImage2D for an RGBA image.
std::vector<glu_level> glu_mipmaps(int width, int height, const unsigned char *rgba);

#endif
