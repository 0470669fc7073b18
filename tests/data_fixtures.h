// The tests' fixtures of the program's data: the data files' bytes made
// from small meshes and uniform images, and the Mesh store's start state.
#ifndef SHELLWAVE_TESTS_DATA_FIXTURES_H
#define SHELLWAVE_TESTS_DATA_FIXTURES_H

#include <vector>

#include "tests/file_support.h"

struct mesh_fixture {
    std::vector<float> positions;           // 3 per vertex
    std::vector<float> texcoords;           // 2 per vertex
    std::vector<unsigned short> triangles;  // 4 per triangle
};
// The mesh file bytes of a fixture, counts taken from its vectors.
bytes mesh_file(const mesh_fixture &mesh);
// A headerless image whose every pixel has the four file bytes given.
bytes uniform_image(unsigned char p0, unsigned char p1, unsigned char p2, unsigned char p3);

// Zeroes the counters and arrays of the Mesh store.
void clear_mesh_store();

#endif
