// Stand-ins for the GL and GLU functions the set-up and the frame call,
// linked into the numbers digest in place of the real libraries: every call
// adds its name and the bit patterns of its arguments to one hash, and the
// frame's figures (the camera and the rotation angles) are kept for
// printing.  No decimal conversion is involved anywhere.
#ifndef SHELLWAVE_DIGEST_GL_H
#define SHELLWAVE_DIGEST_GL_H

#include <cstddef>
#include <cstdint>

// FNV-1a, 64 bits, over the calls since the last reset_gl_digest.
extern std::uint64_t gl_calls_hash;
extern int gl_call_count;

// The nine arguments of the last gluLookAt, and the angles of the
// glRotatef calls since the last reset, in call order.
extern double look_at[9];
const int MAX_ROTATIONS = 16;
extern float rotation_angles[MAX_ROTATIONS];
extern int rotation_count;

void reset_gl_digest();

#endif
