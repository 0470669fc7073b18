// shellwave-assets: the default images for a data folder that an import
// fills, taken from the default data when it is at hand.
//
// Making the default images costs far more than the rest of a small
// model's import (the shell image's nebula is six octaves of warped noise
// per texel), while an installed tool, or one in a build folder, has the
// very same bytes in its default data.  So the bytes are copied from there,
// and made afresh only when no default data can be found or its file is
// not a whole image.
#ifndef SHELLWAVE_DEFAULT_IMAGES_H
#define SHELLWAVE_DEFAULT_IMAGES_H

#include "tools/assets/assets.h"

#include <cstdint>
#include <vector>

namespace assets {

// The default shell image (make_shell_image's bytes) or mesh image
// (make_mesh_image's).
std::vector<uint8_t> default_image(Role role);

}  // namespace assets

#endif
