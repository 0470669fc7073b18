// shellwave-assets: the mesh-only conversion of a model file, kept under
// its old name for the callers that want the refusal beyond the store
// rather than simplification.  The model is read by the import
// (model_import.cpp), whatever its format.
#include "assets.h"
#include "model_import.h"

namespace assets {

bool obj_to_mesh(const std::string &path, bool keep_units, Mesh &mesh, std::string &error,
                 std::string &warnings) {
    ImportOptions options;
    options.keep_units = keep_units;
    options.simplify = false;
    options.texture = false;
    std::vector<uint8_t> image;
    ImportReport report;
    warnings.clear();
    if (!import_model(path, options, mesh, image, report, error)) return false;
    for (const std::string &d : report.dropped) warnings += "dropped " + d + "\n";
    return true;
}

}  // namespace assets
