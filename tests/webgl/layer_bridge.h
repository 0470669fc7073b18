// The layer reached from code that includes the system's GL headers (the two
// cannot meet in one file): the frame's matrix calls made on the layer, and
// its sphere stream.
#ifndef SHELLWAVE_LAYER_BRIDGE_H
#define SHELLWAVE_LAYER_BRIDGE_H

#include <vector>

// The matrices of the frame at clock t, in the order frame_matrices lists
// them (frame_matrix_names), column-major, made by the layer.
std::vector<std::vector<float>> layer_frame_matrices(float t);
extern const char *const frame_matrix_names[9];

// The layer's sphere: 8 floats per corner (position, normal, texcoord).
std::vector<float> layer_sphere(double radius, int slices, int stacks);

#endif
