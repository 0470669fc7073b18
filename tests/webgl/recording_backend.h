// A backend for the layer's tests that draws nothing and records what the
// layer asks of it, in order.
#ifndef SHELLWAVE_RECORDING_BACKEND_H
#define SHELLWAVE_RECORDING_BACKEND_H

#include <string>
#include <vector>

// One vertex of a draw as the shader receives it: position, texture
// coordinate, colour.
const int RECORDED_VERTEX_FLOATS = 9;

struct backend_draw_call {
    std::vector<float> vertices;  // RECORDED_VERTEX_FLOATS per vertex
    bool uploaded;                // the points came with the draw, not from a kept buffer
    bool colour_array;            // each vertex had a colour of its own
    std::vector<float> clip;      // 16, column-major
    bool textured;
    unsigned texture;  // the object bound at the draw
};

struct backend_level_call {
    unsigned texture;
    int level, width, height;
    std::vector<unsigned char> rgba;
};

struct backend_record {
    std::vector<std::string> calls;  // "start 64x48", "switch 0xbe2 on", ...
    std::vector<backend_draw_call> draws;
    std::vector<backend_level_call> levels;
    std::vector<std::vector<float>> buffers;  // kept buffers' points; object b is buffers[b - 1]
    unsigned bound = 0;
    unsigned next_object = 100;
};

extern backend_record backend_log;

#endif
