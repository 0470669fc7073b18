// shellwave-assets, the model import: the scene's node tree walked with the
// accumulated node transforms; every mesh of every node placed in model
// space, under limits on the tree's depth and size, the meshes placed and
// the triangles gathered.
#ifndef SHELLWAVE_IMPORT_NODE_WALK_H
#define SHELLWAVE_IMPORT_NODE_WALK_H

#include <cstddef>
#include <string>
#include <vector>

struct aiMesh;
struct aiNode;
struct aiScene;

namespace assets::model_import {

// One placed mesh: the scene's mesh and the node's accumulated transform.
struct Instance {
    const aiMesh *mesh;
    double matrix[3][4];
};

struct Walk {
    const aiScene *scene;
    std::vector<Instance> instances;
    size_t triangles = 0, points = 0, lines = 0, nodes = 0;
    std::string error;
};

// Places the meshes of node and its children under parent (the transform
// of the nodes above, its last row 0 0 0 1); false with walk.error when the
// scene is malformed or beyond the limits.
bool walk_nodes(Walk &walk, const aiNode *node, const double parent[3][4], int depth);

}  // namespace assets::model_import

#endif
