# The GL 1.1 layer of the web build, natively: its sphere and mipmaps against
# libGLU bit for bit, what it asks of its backend, its matrices against
# Mesa's, and its frames over Mesa's GLES2 against shellwave-render's.
include(${PROJECT_SOURCE_DIR}/src/display/webgl/webgl_layer.cmake)
set(WEBGL_LAYER_LOGIC ${SHELLWAVE_WEBGL_DIR}/gl11.cpp ${SHELLWAVE_WEBGL_DIR}/glu11.cpp)

# libGLU's own GL calls land in the test program's definitions, which it
# exports (ENABLE_EXPORTS) so that they win over libGL's.
shellwave_test(test_webgl_layer webgl webgl/test_webgl_layer.cpp webgl/test_webgl_glu.cpp
  webgl/glu_recorder.cpp webgl/recording_backend.cpp $<TARGET_OBJECTS:shellwave_test_support> ${WEBGL_LAYER_LOGIC})
target_link_libraries(test_webgl_layer PRIVATE shellwave_core)
set_target_properties(test_webgl_layer PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(test_webgl_layer PRIVATE DEFAULT_DATA_DIR="${SHELLWAVE_DATA_DIR}")
add_dependencies(test_webgl_layer default_data)

# Against Mesa's OpenGL and GLU on a headless desktop context.
shellwave_test(test_webgl_mesa webgl webgl/test_webgl_mesa.cpp webgl/recording_backend.cpp
  ${WEBGL_LAYER_LOGIC})
target_link_libraries(test_webgl_mesa PRIVATE shellwave_headless)

# The core compiled against the layer, as the web build compiles it, drawn
# over Mesa's OpenGL ES 2 and compared with shellwave-render's frames.
find_library(SHELLWAVE_GLESV2 GLESv2)
if(SHELLWAVE_GLESV2)
  set(WEBGL_CORE_SOURCES)
  foreach(source ${SHELLWAVE_CORE_SOURCES})
    list(APPEND WEBGL_CORE_SOURCES ${PROJECT_SOURCE_DIR}/${source})
  endforeach()
  shellwave_test(test_webgl_pixels webgl webgl/test_webgl_pixels.cpp webgl/gles2_context.cpp
    ${WEBGL_CORE_SOURCES} ${SHELLWAVE_WEBGL_LAYER_SOURCES})
  target_include_directories(test_webgl_pixels BEFORE PRIVATE ${SHELLWAVE_WEBGL_GL_INCLUDE})
  target_link_libraries(test_webgl_pixels PRIVATE ${SHELLWAVE_GLESV2} OpenGL::EGL shellwave_png)
  target_compile_definitions(test_webgl_pixels PRIVATE
    RENDER_TOOL="$<TARGET_FILE:shellwave-render>" DEFAULT_DATA_DIR="${SHELLWAVE_DATA_DIR}")
  add_dependencies(test_webgl_pixels shellwave-render default_data)
endif()
