// The shared EGL context (egl_context.h).
#include "src/display/egl_context.h"

int egl_config_score(int red, int green, int blue, int alpha, int depth, int stencil)
{
    // eglChooseConfig treats the colour sizes as minimums, so a 10-bit config can still arrive
    // here and only this exact test turns it away.
    if (red != 8 || green != 8 || blue != 8 || alpha != 8 || depth <= 0)
        return -1;
    // Doubling the depth leaves the stencil point to break ties only: 24 bits without stencil give
    // 49, 24 with stencil 48, and 32 with stencil 64.
    return depth * 2 + (stencil == 0 ? 1 : 0);
}

static EGLint config_value(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    // If the query fails the value stays 0, which as a colour or depth size makes the scorer
    // reject the config.
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

bool egl_choose_config(EGLDisplay display, EGLint surface_type, EGLConfig *config,
                       const char **failure)
{
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             surface_type,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             16,
                             EGL_NONE};
    // Static storage is shared by all calls, so calls must not overlap; at most 256 matches are
    // ranked.
    static EGLConfig configs[256];
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, configs, 256, &count) || count <= 0) {
        *failure = "no EGL config for desktop OpenGL with a depth buffer";
        return false;
    }
    // Starting at -1, the score of a rejected config, means such a config can never become best.
    int best = -1, best_score = -1;
    for (int i = 0; i < count; i++) {
        int score = egl_config_score(config_value(display, configs[i], EGL_RED_SIZE),
                                     config_value(display, configs[i], EGL_GREEN_SIZE),
                                     config_value(display, configs[i], EGL_BLUE_SIZE),
                                     config_value(display, configs[i], EGL_ALPHA_SIZE),
                                     config_value(display, configs[i], EGL_DEPTH_SIZE),
                                     config_value(display, configs[i], EGL_STENCIL_SIZE));
        // The strict comparison keeps the earliest config in EGL's order when scores are equal.
        if (score > best_score) {
            best = i;
            best_score = score;
        }
    }
    if (best < 0) {
        *failure = "no EGL config with 8-bit red, green, blue and alpha";
        return false;
    }
    *config = configs[best];
    return true;
}

EGLContext egl_create_compatibility_context(EGLDisplay display, EGLConfig config,
                                            const char **failure)
{
    // The bound API is per-thread state that eglCreateContext reads, and it starts as OpenGL ES,
    // so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *failure = "EGL cannot bind desktop OpenGL";
        return EGL_NO_CONTEXT;
    }
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility);
    // The retry passes no attributes, for drivers that refuse the profile mask.
    if (context == EGL_NO_CONTEXT)
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        *failure = "cannot create a desktop OpenGL compatibility context";
    return context;
}
