# The GL 1.1 + GLU layer over WebGL 1 / OpenGL ES 2.0, for the web build and
# for the native tests (over Mesa's GLES2).
#   SHELLWAVE_WEBGL_LAYER_SOURCES  the layer and its GLES2 backend
#   SHELLWAVE_WEBGL_GL_INCLUDE     put first on the include path of code that
#                                  includes <GL/gl.h> / <GL/glu.h>, so it
#                                  compiles unchanged against the layer
set(SHELLWAVE_WEBGL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SHELLWAVE_WEBGL_LAYER_SOURCES
  ${SHELLWAVE_WEBGL_DIR}/gl11.cpp
  ${SHELLWAVE_WEBGL_DIR}/glu11.cpp
  ${SHELLWAVE_WEBGL_DIR}/gles2_backend.cpp)
set(SHELLWAVE_WEBGL_GL_INCLUDE ${SHELLWAVE_WEBGL_DIR}/include)
