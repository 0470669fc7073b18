// The Win32 OpenGL context of the program and the screen saver
// (win32_context.h).
#include "src/display/win32_context.h"

#include "src/display/fpu_win32.h"

// The one pixel format, handed unchanged to ChoosePixelFormat and
// SetPixelFormat.  All 26 fields in their order.
static const PIXELFORMATDESCRIPTOR pixel_format_template = {
    40,                                                          // nSize
    1,                                                           // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,  // dwFlags
    PFD_TYPE_RGBA,                                               // iPixelType
    32,                                                          // cColorBits
    0,
    0,  // cRedBits, cRedShift
    0,
    0,  // cGreenBits, cGreenShift
    0,
    0,  // cBlueBits, cBlueShift
    0,
    0,  // cAlphaBits, cAlphaShift
    0,  // cAccumBits
    0,
    0,
    0,
    0,               // cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits
    32,              // cDepthBits
    0,               // cStencilBits
    0,               // cAuxBuffers
    PFD_MAIN_PLANE,  // iLayerType
    0,               // bReserved
    0,               // dwLayerMask
    0,               // dwVisibleMask
    0,               // dwDamageMask
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR must be 40 bytes");
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 0x25,
              "window, OpenGL and double-buffer flags");

const char *win32_set_pixel_format(HDC dc)
{
    int format = ChoosePixelFormat(dc, &pixel_format_template);
    if (format == 0)
        return "no OpenGL pixel format for the display window";
    if (!SetPixelFormat(dc, format, &pixel_format_template))
        return "cannot set the pixel format of the display window";
    fpu_set_double_precision();
    return NULL;
}

const char *win32_make_context_current(HDC dc, HGLRC *made)
{
    const char *failure = win32_set_pixel_format(dc);
    if (failure != NULL)
        return failure;
    HGLRC context = wglCreateContext(dc);
    if (context == NULL)
        return "cannot create an OpenGL rendering context";
    if (!wglMakeCurrent(dc, context))
        return "cannot make the OpenGL rendering context current";
    if (made != NULL)
        *made = context;
    fpu_set_double_precision();
    return NULL;
}
