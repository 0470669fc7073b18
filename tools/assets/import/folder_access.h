// shellwave-assets, the model import: the model's own files come from its
// folder and below only.  The library opens them through an IO system that
// refuses the rest; texture files are found there as a model made on a
// system that ignores case expects.
#ifndef SHELLWAVE_IMPORT_FOLDER_ACCESS_H
#define SHELLWAVE_IMPORT_FOLDER_ACCESS_H

#include <filesystem>
#include <string>
#include <vector>

namespace Assimp {
class IOSystem;
}

namespace assets::model_import {

namespace fs = std::filesystem;

// Where a model's own files may come from: its folder and below.
struct ModelFolder {
    fs::path folder;              // as named, for relative paths
    std::vector<fs::path> roots;  // the folder, canonical
};

// The folder of the model at path (its own name, links already followed).
ModelFolder model_folder(const std::string &path);

// Whether file lies in one of roots or below it, once its links and ".."
// are resolved.
bool inside(const fs::path &file, const std::vector<fs::path> &roots);

// Files the library opens for the model (material libraries, buffers,
// external parts) come from the model's folder or below it only.  Those
// outside are noted in refused, those it looks for and does not find in
// missing, so that a missing material library is reported rather than
// silently giving plain materials.  The importer takes the IO system over.
Assimp::IOSystem *folder_io(const std::vector<fs::path> &roots, const std::string &model,
                            std::vector<std::string> &refused, std::vector<std::string> &missing);

// For models in memory: no file at all.
Assimp::IOSystem *no_files_io();

enum class Found { file, none, several };

// The file that `relative` ('/' between names) names below folder.  Each
// name is taken as it is where that entry exists, else as the one entry of
// its folder whose name differs from it only in case, as a model made on
// a system that ignores case expects; several such entries are reported in
// `several`.  The same on every system, so that the same files give the
// same texture.
Found find_ignoring_case(const fs::path &folder, const std::string &relative, fs::path &found,
                         std::string &several);

}  // namespace assets::model_import

#endif
