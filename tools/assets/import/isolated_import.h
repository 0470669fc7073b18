// shellwave-assets: the model import and the picture conversion run in an
// isolated child process (isolate.h), so that whatever the import library
// or a picture decoder does on a hostile file (crash, endless loop,
// runaway allocation) ends as one line naming the file.
#ifndef SHELLWAVE_ISOLATED_IMPORT_H
#define SHELLWAVE_ISOLATED_IMPORT_H

#include "tools/assets/assets.h"
#include "tools/assets/import/isolate.h"
#include "tools/assets/import/model_import.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// What the model import's lines call the code that reads models.
inline const char IMPORT_LIBRARY[] = "the import library";

// The limits the tool runs library code under: 2 GiB of address space and
// 60 seconds.
IsolationLimits import_limits();

// import_model in a child process; the same results, or false with one
// line in error.
bool import_model_isolated(const std::string &path, const ImportOptions &options, Mesh &mesh,
                           std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error,
                           const IsolationLimits &limits = import_limits());

// A picture file (PNG, JPEG) as the 256x256 image file of a role, decoded
// and resampled in a child process; width and height are the picture's.
bool picture_file_to_image_isolated(const std::string &path, Role role, std::vector<uint8_t> &image,
                                    int &width, int &height, std::string &error,
                                    const IsolationLimits &limits = import_limits());

}  // namespace assets

#endif
