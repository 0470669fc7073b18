# The asset tool's sources that are the same on every platform, for the Linux
# build (tools/CMakeLists.txt), the Windows tool (cmake/windows_tool.cmake)
# and the web page's importer (cmake/web_importer.cmake).  Each build adds
# the platform files of its own: the isolation, the folder lock, the file
# calls, the status line and the data location.
set(T ${PROJECT_SOURCE_DIR}/tools)
set(SHELLWAVE_ASSETS_TOOL_SOURCES
  ${T}/assets/defaults.cpp ${T}/assets/detmath.cpp ${T}/assets/files.cpp ${T}/assets/texture.cpp
  ${T}/assets/info.cpp ${T}/assets/picture.cpp
  # The model import (import/): its stages, the model's folder, the node
  # walk, the materials and their pictures, the corners gathered and
  # simplified.
  ${T}/assets/import/model_import.cpp ${T}/assets/import/folder_access.cpp
  ${T}/assets/import/node_walk.cpp ${T}/assets/import/materials.cpp ${T}/assets/import/gather.cpp
  # The default images of an import, copied from the default data.
  ${T}/assets/default_images.cpp
  # The import's stages on the status line.
  ${T}/assets/import/import_progress.cpp
  # How a model kept in its own units sits in the view.
  ${T}/assets/view_fit.cpp
  # Library code on untrusted files runs isolated under limits; the result
  # frame and its parts are the same everywhere.
  ${T}/assets/import/isolated_import.cpp ${T}/assets/import/isolate_parts.cpp)
# The command's entry (its options); and the helpers every tool shares.
set(SHELLWAVE_ASSETS_TOOL_MAIN ${T}/assets/main.cpp)
set(SHELLWAVE_TOOL_COMMON_SOURCES ${T}/common/png_file.cpp ${T}/common/data_folder.cpp)
