// shellwave-assets: the import's stages on the terminal's status line
// (progress.h): reading the model, decoding its textures, gathering its
// corners and simplifying it.  Nothing is drawn unless the tool opened the
// line, so the import run in a test or a fuzzer draws nothing.
#ifndef SHELLWAVE_IMPORT_PROGRESS_H
#define SHELLWAVE_IMPORT_PROGRESS_H

#include "tools/common/progress.h"

namespace Assimp {
class Importer;
}

namespace assets {

// Starts the reading stage and has the library report how far it read.
void watch_reading(Assimp::Importer &importer);

}  // namespace assets

#endif
