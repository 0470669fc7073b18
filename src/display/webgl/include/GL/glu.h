// Code written against the system's <GL/glu.h> gets the WebGL layer when this
// folder comes first on its include path: the layer's names, brought out of
// its namespace, stand where the library's would.
#include "src/display/webgl/gl11.h"

using namespace webgl;
