// The x87 unit's state on 32-bit Windows: 53-bit precision, round to
// nearest, every exception masked (control word 0x27f), the state the C
// runtime's start-up sets before any of the system's code runs (CRT_fp8.o,
// see cmake/toolchain-mingw32.cmake).
//
// Graphics drivers have been known to change the precision control of the
// thread that creates a rendering context or presents a frame (to single
// precision, for their own speed) and not give it back.  Every Win32
// front-end calls fpu_set_double_precision after it makes its rendering
// context current and after each SwapBuffers, so the set-up and every frame
// compute in the state the system relies on.
#ifndef SHELLWAVE_FPU_WIN32_H
#define SHELLWAVE_FPU_WIN32_H

const unsigned short FPU_DOUBLE_PRECISION = 0x27f;

// Loads FPU_DOUBLE_PRECISION into the x87 control word.
void fpu_set_double_precision();

// The x87 control word as it is now.
unsigned short fpu_control_word();

#endif
