// Headless rendering: a desktop OpenGL context on Mesa's surfaceless EGL
// platform, drawing into a pbuffer of a chosen size.  No display server and
// no environment variable are needed.
#ifndef SHELLWAVE_HEADLESS_H
#define SHELLWAVE_HEADLESS_H

// Makes a context with a width x height pbuffer current on this thread.
// Returns false, with a one-line reason in headless_failure, if none can be
// had.  Call once per process.
bool headless_open(int width, int height);
extern char headless_failure[256];

// The pbuffer's size, as opened, its depth buffer's bits, and the GL
// renderer and version strings ("llvmpipe (LLVM ...); OpenGL 4.5 ...").
extern int headless_width;
extern int headless_height;
extern int headless_depth_bits;
extern char headless_renderer[128];

// Waits for the frame and copies it out as RGB bytes, top row first,
// width * height * 3 bytes.
void headless_read_rgb(unsigned char *rgb);

#endif
