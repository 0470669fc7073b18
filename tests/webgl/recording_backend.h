// A backend for the layer's tests that draws nothing and records what the
// layer asks of it, in order.
#ifndef SHELLWAVE_RECORDING_BACKEND_H
#define SHELLWAVE_RECORDING_BACKEND_H

#include <string>
#include <vector>

struct backend_draw_call {
    std::vector<float> vertices;  // LAYER_VERTEX_FLOATS per vertex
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
    unsigned bound = 0;
    unsigned next_object = 100;
};

extern backend_record backend_log;

#endif
