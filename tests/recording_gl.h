// A recording stand-in for the GL and GLU functions the system calls,
// linked instead of the real libraries.  Each call appends one line with its
// name and exact arguments to recorded_calls, and the stand-in keeps the bit
// of graphics state the frame relies on, so tests can read both.
#ifndef SHELLWAVE_RECORDING_GL_H
#define SHELLWAVE_RECORDING_GL_H

#include <string>
#include <vector>

extern std::vector<std::string> recorded_calls;

struct recorded_state {
    unsigned matrix_mode;
    // The modelview matrix as the operations applied since its last
    // identity, one line each; and the stack of saved ones.
    std::vector<std::string> modelview;
    std::vector<std::vector<std::string>> saved;
    unsigned blend_source, blend_destination;
    float colour[4];
    unsigned bound_texture;
    bool depth_test, blend, texture_2d;
    unsigned next_texture_name;
};
extern recorded_state gl_state;

// The state as each recorded call found it: states_before[i] belongs to
// recorded_calls[i].
extern std::vector<recorded_state> states_before;

// When set, gluNewQuadric yields no quadric object.
extern bool quadric_fails;

void reset_recording();

// printf into a string, as the recorded lines are written.
std::string format(const char *pattern, ...);

#endif
