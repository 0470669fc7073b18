// The desktop OpenGL context on EGL that the Wayland platform and the
// headless renderer share: one configuration scorer, one compatibility
// context.
#ifndef SHELLWAVE_EGL_CONTEXT_H
#define SHELLWAVE_EGL_CONTEXT_H

#include <EGL/egl.h>

// Of display's configurations for desktop OpenGL that draw to surface_type
// (EGL_WINDOW_BIT, EGL_PBUFFER_BIT) with a depth buffer: one with exactly 8
// bits of red, green, blue and alpha (Mesa lists 10-bit configs first, and
// some compositors show those black), preferring no stencil, and of those
// the deepest depth buffer, as the program's pixel format asks.  False, with
// a one-line reason in *failure, if there is none.
bool egl_choose_config(EGLDisplay display, EGLint surface_type, EGLConfig *config,
                       const char **failure);

// The score egl_choose_config ranks a configuration by, from its sizes: -1
// for one it never takes, else higher for a deeper depth buffer and, at the
// same depth, for no stencil.
int egl_config_score(int red, int green, int blue, int alpha, int depth, int stencil);

// Binds desktop OpenGL and creates a compatibility-profile context for
// config, so that the 1.1 fixed-function pipeline is there (a driver without
// EGL_KHR_create_context gets the plain request, which for desktop OpenGL
// means the same).  EGL_NO_CONTEXT, with a one-line reason in *failure, if
// none can be had.
EGLContext egl_create_compatibility_context(EGLDisplay display, EGLConfig config,
                                            const char **failure);

#endif
