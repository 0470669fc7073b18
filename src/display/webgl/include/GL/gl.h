// Code written against the system's <GL/gl.h> gets the WebGL layer when this
// folder comes first on its include path.
#include "src/display/webgl/gl11.h"
