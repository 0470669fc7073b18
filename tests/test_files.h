// Small fixtures for the tests: data files written into a private folder,
// and a way to put the Mesh store back to its start state.
#ifndef SHELLWAVE_TEST_FILES_H
#define SHELLWAVE_TEST_FILES_H

#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

// A fresh empty folder for this test process.
std::string test_dir();
std::string write_file(const std::string &name, const bytes &content);
bytes read_file(const std::string &path);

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
