// Code written against the system's <GL/gl.h> gets the WebGL layer when this
// folder comes first on its include path.
#include "../../gl11.h"
