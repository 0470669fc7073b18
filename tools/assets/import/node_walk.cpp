// shellwave-assets, the model import: the node walk (see node_walk.h).
#include "tools/assets/import/node_walk.h"

#include <assimp/scene.h>

#include <cstring>

namespace assets::model_import {

namespace {

// A scene beyond these is refused before anything is gathered: the node
// tree's depth and size, the meshes placed (nodes may name a mesh many times) and the
// triangles gathered before simplification (about 60 bytes of working
// memory each).
const int NODE_DEPTH_LIMIT = 256;
const size_t NODE_LIMIT = 1000000;
const size_t INSTANCE_LIMIT = 100000;
const size_t TRIANGLE_LIMIT = 5000000;

}  // namespace

bool walk_nodes(Walk &walk, const aiNode *node, const double parent[3][4], int depth) {
    if (!node) return true;
    if (++walk.nodes > NODE_LIMIT) {
        walk.error = "the scene has more than " + std::to_string(NODE_LIMIT) + " nodes";
        return false;
    }
    if (depth > NODE_DEPTH_LIMIT) {
        walk.error = "the node tree is deeper than " + std::to_string(NODE_DEPTH_LIMIT) + " levels";
        return false;
    }
    const aiMatrix4x4 &m = node->mTransformation;
    const double local[4][4] = {
        {m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}, {0, 0, 0, 1}};
    double matrix[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = parent[r][0] * local[0][c] + parent[r][1] * local[1][c] +
                           parent[r][2] * local[2][c] + (c == 3 ? parent[r][3] : 0.0);
    if (node->mNumMeshes && !node->mMeshes) {
        walk.error = "a node names meshes that are not there";
        return false;
    }
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        unsigned index = node->mMeshes[i];
        if (index >= walk.scene->mNumMeshes || !walk.scene->mMeshes || !walk.scene->mMeshes[index]) {
            walk.error = "a node names a mesh that the scene does not have";
            return false;
        }
        const aiMesh *mesh = walk.scene->mMeshes[index];
        if (walk.instances.size() >= INSTANCE_LIMIT) {
            walk.error = "the scene places more than " + std::to_string(INSTANCE_LIMIT) + " meshes";
            return false;
        }
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {  // sorted: all points or all lines
            (mesh->mPrimitiveTypes & aiPrimitiveType_LINE ? walk.lines : walk.points) += mesh->mNumFaces;
            continue;
        }
        if (mesh->mNumFaces == 0) continue;
        if (!mesh->mFaces || !mesh->mVertices) {
            walk.error = "a mesh has faces without their data";
            return false;
        }
        walk.triangles += mesh->mNumFaces;
        if (walk.triangles > TRIANGLE_LIMIT) {
            walk.error = "the scene holds more than " + std::to_string(TRIANGLE_LIMIT) +
                         " triangles, more than the import handles";
            return false;
        }
        Instance instance{mesh, {}};
        std::memcpy(instance.matrix, matrix, sizeof matrix);
        walk.instances.push_back(instance);
    }
    if (node->mNumChildren && !node->mChildren) return true;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (!walk_nodes(walk, node->mChildren[i], matrix, depth + 1)) return false;
    return true;
}

}  // namespace assets::model_import
