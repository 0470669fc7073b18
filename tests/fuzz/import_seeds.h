// Seeds of the model import and picture decoding fuzz targets, and the
// format hints that the first byte of a model input selects.
#ifndef SHELLWAVE_IMPORT_SEEDS_H
#define SHELLWAVE_IMPORT_SEEDS_H

#include <string>

// The first byte of a fuzz_model_import input, modulo the count, picks the
// format hint given with the rest of the bytes ("" lets the library guess).
static const char *const MODEL_HINTS[] = {"obj", "gltf", "glb", "ply", "stl",   "3ds",
                                          "fbx", "dae",  "x",   "off", "blend", ""};
static const unsigned MODEL_HINT_COUNT = sizeof MODEL_HINTS / sizeof MODEL_HINTS[0];

// Writes DIR/model (hint byte + model file) and DIR/picture seeds; copies a
// few small files from models_dir (a folder of test models) when it exists.
void write_picture_and_model_seeds(const std::string &dir, const std::string &models_dir);

#endif
