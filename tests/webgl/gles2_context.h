// A headless OpenGL ES 2.0 context on Mesa's surfaceless EGL platform, for
// the layer's frames natively: the same backend the web page runs on WebGL.
#ifndef SHELLWAVE_GLES2_CONTEXT_H
#define SHELLWAVE_GLES2_CONTEXT_H

#include <string>
#include <vector>

// Makes a width x height pbuffer with an ES 2.0 context current; false with
// the reason in error.
bool gles2_open(int width, int height, std::string &error);

// The frame as RGB bytes, top row first.
std::vector<unsigned char> gles2_read_rgb(int width, int height);

#endif
