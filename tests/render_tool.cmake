# shellwave-render run as a user runs it, on the default data of this build.
shellwave_test(test_render_tool tools test_render_tool.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_render_tool PRIVATE shellwave_core PNG::PNG)
target_compile_definitions(test_render_tool PRIVATE
  RENDER_TOOL="$<TARGET_FILE:shellwave-render>"
  DEFAULT_DATA_DIR="${SHELLWAVE_DATA_DIR}")
add_dependencies(test_render_tool shellwave-render default_data)
