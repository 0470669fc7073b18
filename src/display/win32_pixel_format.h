// The Win32 pixel format shared by the program (platform_win32.cpp) and the
// screen saver (platform_win32_saver.cpp), so that both draw on the same kind
// of surface.  Included only by Win32 platform files.
#ifndef SHELLWAVE_WIN32_PIXEL_FORMAT_H
#define SHELLWAVE_WIN32_PIXEL_FORMAT_H

#include <windows.h>

// The one pixel format, handed unchanged to ChoosePixelFormat and
// SetPixelFormat: an RGBA, double-buffered OpenGL window surface with 32
// colour bits and 32 depth bits requested, nothing else.  All 26 fields in
// their order.
static const PIXELFORMATDESCRIPTOR pixel_format_template = {
    40,                 // nSize
    1,                  // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, // dwFlags
    PFD_TYPE_RGBA,      // iPixelType
    32,                 // cColorBits
    0, 0,               // cRedBits, cRedShift
    0, 0,               // cGreenBits, cGreenShift
    0, 0,               // cBlueBits, cBlueShift
    0, 0,               // cAlphaBits, cAlphaShift
    0,                  // cAccumBits
    0, 0, 0, 0,         // cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits
    32,                 // cDepthBits
    0,                  // cStencilBits
    0,                  // cAuxBuffers
    PFD_MAIN_PLANE,     // iLayerType
    0,                  // bReserved
    0,                  // dwLayerMask
    0,                  // dwVisibleMask
    0,                  // dwDamageMask
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR must be 40 bytes");
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 0x25,
              "window, OpenGL and double-buffer flags");

#endif
