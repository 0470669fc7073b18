// Headless rendering on Mesa: a desktop OpenGL compatibility context on the
// surfaceless EGL platform, drawing into a pbuffer of the asked size.
//
// No display server, no device node and no environment variable is needed:
// with no GPU Mesa's surfaceless platform falls back to its software
// rasteriser.  The frame is read back from the pbuffer itself (not from a
// framebuffer object), so the bytes are those a window's back buffer holds.
// GL entry points come from libGL through glvnd, whose dispatch follows the
// context that EGL makes current; headless_open checks that they reach it.
#include "src/display/headless.h"

#include <cstdio>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "src/common/shellwave.h"
#include "src/display/egl_context.h"

char headless_failure[256];
char headless_renderer[128];
int headless_width;
int headless_height;
int headless_depth_bits;

static EGLDisplay display = EGL_NO_DISPLAY;
static EGLConfig config;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;

static bool fail(const char *what)
{
    snprintf(headless_failure, sizeof headless_failure, "%s (EGL error 0x%04x)", what,
             (unsigned)eglGetError());
    return false;
}

static bool has_word(const char *list, const char *word)
{
    size_t n = strlen(word);
    for (const char *p = list ? strstr(list, word) : nullptr; p; p = strstr(p + 1, word)) {
        bool starts = p == list || p[-1] == ' ';
        if (starts && (p[n] == ' ' || p[n] == 0))
            return true;
    }
    return false;
}

// The surfaceless platform display, by the core entry point where EGL 1.5
// has it, else by the extension's.
static bool open_display()
{
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!has_word(client, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing; is "
                    "Mesa's libEGL installed?)");
    typedef EGLDisplay (*get_display_ext)(EGLenum, void *, const EGLint *);
    get_display_ext get = (get_display_ext)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (get)
        display = get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    else
        display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return fail("no EGL display on the surfaceless platform");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return fail("eglInitialize failed on the surfaceless platform");
    return true;
}

static bool choose_config()
{
    const char *failure = nullptr;
    if (!egl_choose_config(display, EGL_PBUFFER_BIT, &config, &failure))
        return fail(failure);
    return true;
}

static bool create_context()
{
    const char *failure = nullptr;
    context = egl_create_compatibility_context(display, config, &failure);
    if (context == EGL_NO_CONTEXT)
        return fail(failure);
    return true;
}

static bool create_surface(int width, int height)
{
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE)
        return fail("cannot create the pbuffer");
    EGLint w = 0, h = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &w);
    eglQuerySurface(display, surface, EGL_HEIGHT, &h);
    if (w != width || h != height) {
        snprintf(headless_failure, sizeof headless_failure, "asked for a %dx%d pbuffer, got %dx%d",
                 width, height, (int)w, (int)h);
        return false;
    }
    return true;
}

// The libGL entry points must reach the context EGL made current, and the
// default framebuffer must be the pbuffer with its depth buffer.
static bool check_dispatch()
{
    const GLubyte *version = glGetString(GL_VERSION);
    const GLubyte *renderer = glGetString(GL_RENDERER);
    if (!version || !renderer) {
        snprintf(headless_failure, sizeof headless_failure,
                 "GL calls do not reach the EGL context (glGetString gave nothing)");
        return false;
    }
    snprintf(headless_renderer, sizeof headless_renderer, "%s; OpenGL %s", (const char *)renderer,
             (const char *)version);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_BITS, &headless_depth_bits);
    if (viewport[2] != headless_width || viewport[3] != headless_height ||
        headless_depth_bits < 16) {
        snprintf(headless_failure, sizeof headless_failure,
                 "the pbuffer is not the framebuffer (viewport %dx%d, %d depth bits)",
                 (int)viewport[2], (int)viewport[3], (int)headless_depth_bits);
        return false;
    }
    return true;
}

bool headless_open(int width, int height)
{
    headless_failure[0] = 0;
    if (width <= 0 || height <= 0) {
        snprintf(headless_failure, sizeof headless_failure, "bad pbuffer size %dx%d", width,
                 height);
        return false;
    }
    headless_width = width;
    headless_height = height;
    if (!open_display() || !choose_config() || !create_context() || !create_surface(width, height))
        return false;
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("cannot make the EGL context current");
    return check_dispatch();
}

// Rows come back bottom first; they are swapped in place to put the top
// row first.
void headless_read_rgb(unsigned char *rgb)
{
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, headless_width, headless_height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    size_t row = (size_t)headless_width * 3;
    for (int y = 0; y < headless_height / 2; y++) {
        unsigned char *a = rgb + row * y;
        unsigned char *b = rgb + row * (headless_height - 1 - y);
        for (size_t i = 0; i < row; i++) {
            unsigned char c = a[i];
            a[i] = b[i];
            b[i] = c;
        }
    }
}
