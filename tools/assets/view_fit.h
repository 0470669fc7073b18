// shellwave-assets: how a mesh kept in its model's units (--keep-units)
// sits in the view.  The import otherwise centres a model and scales it to
// the default mesh's size, the size the scene is made for: the camera
// drifts between about 50 and 185 scene units from the centre and the
// ripples stretch a copy up to about four times along its axes.  A mesh
// that reaches more than twice as far from the centre as the default mesh
// fills the screen with one colour at times, or lies outside the view; one
// under a tenth of it shows as a speck.
#ifndef SHELLWAVE_VIEW_FIT_H
#define SHELLWAVE_VIEW_FIT_H

#include "tools/assets/assets.h"

#include <string>

namespace assets {

// How far the default mesh reaches from the centre, in scene units, and
// the reach beyond which (or below which) a mesh does not sit well.
double default_reach();
const double FIT_LARGEST = 2.0, FIT_SMALLEST = 0.1;  // times default_reach()

// Lines for the import's report on a mesh in file units, kept in model
// units: its size and reach against the view, and, where it will not show
// well, what it will look like and the advice to drop --keep-units.  Each
// line without its indent or line break.
std::vector<std::string> keep_units_report(const Mesh &mesh);

}  // namespace assets

#endif
