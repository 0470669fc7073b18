# The asset tool: the default data's properties, the conversions' round
# trips through the program's loaders, and what `info` says about bad files.
shellwave_test(test_assets_tool tools test_assets_tool.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_assets_tool PRIVATE shellwave_assets_tool)
target_compile_definitions(test_assets_tool PRIVATE
  SHELLWAVE_ASSETS_TOOL="$<TARGET_FILE:shellwave-assets>")
add_dependencies(test_assets_tool shellwave-assets)

# Isolated runs of library code (crashes, loops, runaway allocation, big
# results) and all-or-nothing file output.
shellwave_test(test_isolate tools test_isolate.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_isolate PRIVATE shellwave_assets_tool)

# The model import and the picture decoding: real models (Debian's
# assimp-testmodels; skipped without it) and fixtures made by the test.
shellwave_test(test_import tools test_import.cpp test_import_materials.cpp test_import_pictures.cpp
  import_helpers.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_import PRIVATE shellwave_assets_tool)
target_compile_definitions(test_import PRIVATE
  SHELLWAVE_ASSETS_TOOL="$<TARGET_FILE:shellwave-assets>")
add_dependencies(test_import shellwave-assets)

# The tool on hostile and broken models and pictures: one clear line, the
# output folder untouched.
shellwave_test(test_hostile_files tools test_hostile_files.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_hostile_files PRIVATE shellwave_assets_tool)
target_compile_definitions(test_hostile_files PRIVATE SHELLWAVE_ASSETS_TOOL="$<TARGET_FILE:shellwave-assets>")
add_dependencies(test_hostile_files shellwave-assets)

# What the tools show around an import: the status line on a terminal only,
# the render's bar likewise, the default images from the default data, the
# --keep-units report, count words.
shellwave_test(test_import_output tools test_import_output.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_import_output PRIVATE shellwave_assets_tool)
target_compile_definitions(test_import_output PRIVATE
  SHELLWAVE_ASSETS_TOOL="$<TARGET_FILE:shellwave-assets>"
  RENDER_TOOL="$<TARGET_FILE:shellwave-render>"
  DEFAULT_DATA_DIR="${SHELLWAVE_DATA_DIR}")
add_dependencies(test_import_output shellwave-assets shellwave-render default_data)
