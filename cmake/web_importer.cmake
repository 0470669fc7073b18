# The web page's model importer: shellwave-assets compiled to WebAssembly over
# the import libraries that scripts/build-deps.sh emscripten builds from
# Debian's sources, as one script that the page loads only when a model is
# dropped onto it, shellwave-import.js, beside shellwave.html.  Included by
# cmake/web.cmake.
#
#   -DSHELLWAVE_WEB_IMPORTER=OFF       the page without the importer
#   -DSHELLWAVE_WEB_DEPS_PREFIX=DIR    the libraries' prefix (default: the
#                                      one build-deps.sh builds or reuses)
#
# The script holds one function, shellwaveImporter, whose text the page
# starts as a Web Worker (a worker cannot be loaded from a file:// page, a
# script can): inside it the tool's module, its wasm as base64, and the
# worker's messages (tools/assets/web/import_worker.js).
option(SHELLWAVE_WEB_IMPORTER "Build the page's model importer (shellwave-import.js)" ON)
if(NOT SHELLWAVE_WEB_IMPORTER)
  return()
endif()

set(SHELLWAVE_WEB_DEPS_PREFIX "" CACHE PATH
  "Prefix of the importer's libraries (scripts/build-deps.sh emscripten); empty: build or reuse it")
if(NOT SHELLWAVE_WEB_DEPS_PREFIX)
  message(STATUS "The importer's libraries: scripts/build-deps.sh emscripten (a few minutes the first time)")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-deps.sh emscripten
    OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/build-deps.sh emscripten failed (see above); configure with "
      "-DSHELLWAVE_WEB_IMPORTER=OFF for the page without its model importer")
  endif()
  string(STRIP "${deps_out}" deps_out)
  string(REGEX REPLACE ".*\n" "" deps_prefix "${deps_out}")
else()
  set(deps_prefix ${SHELLWAVE_WEB_DEPS_PREFIX})
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${deps_prefix}")
find_package(assimp CONFIG REQUIRED PATHS "${deps_prefix}" NO_DEFAULT_PATH)
find_package(meshoptimizer CONFIG REQUIRED PATHS "${deps_prefix}" NO_DEFAULT_PATH)

# CLI11 is header only and the same on every target: the build machine's
# copy, through a folder of its own so that no other header there is seen.
set(SHELLWAVE_CLI11_DIR ${CMAKE_BINARY_DIR}/cli11)
if(NOT EXISTS ${SHELLWAVE_CLI11_DIR}/CLI)
  file(MAKE_DIRECTORY ${SHELLWAVE_CLI11_DIR})
  file(CREATE_LINK /usr/include/CLI ${SHELLWAVE_CLI11_DIR}/CLI SYMBOLIC)
endif()

include(${PROJECT_SOURCE_DIR}/tools/assets/sources.cmake)
set(SHELLWAVE_IMPORT_WORKER ${T}/assets/web/import_worker.js)
add_executable(shellwave_import_module ${SHELLWAVE_ASSETS_TOOL_MAIN} ${SHELLWAVE_ASSETS_TOOL_SOURCES}
  ${SHELLWAVE_TOOL_COMMON_SOURCES}
  # The page's files of the tools' platform parts: the worker is the
  # isolation, there is no terminal and nothing installed.
  ${T}/assets/import/isolate_web.cpp ${T}/assets/web_import.cpp ${T}/assets/folder_lock_posix.cpp
  ${T}/common/output_file.cpp ${T}/common/read_file.cpp ${T}/common/file_ops_posix.cpp
  ${T}/common/progress_none.cpp
  ${PROJECT_SOURCE_DIR}/src/common/data_location_web.cpp)
# The import library reports refusals as exceptions: caught, as everywhere.
target_compile_options(shellwave_import_module PRIVATE -fexceptions)
target_compile_definitions(shellwave_import_module PRIVATE SHELLWAVE_VERSION="${PROJECT_VERSION}")
target_include_directories(shellwave_import_module SYSTEM PRIVATE ${SHELLWAVE_CLI11_DIR}
  ${deps_prefix}/include)
target_link_libraries(shellwave_import_module PRIVATE shellwave_core assimp::assimp
  meshoptimizer::meshoptimizer ${deps_prefix}/lib/libturbojpeg.a ${deps_prefix}/lib/libpng16.a
  ${deps_prefix}/lib/libz.a)
target_link_directories(shellwave_import_module PRIVATE ${deps_prefix}/lib)
set_target_properties(shellwave_import_module PROPERTIES OUTPUT_NAME shellwave-import-module SUFFIX .js
  LINK_DEPENDS ${SHELLWAVE_IMPORT_WORKER})
target_link_options(shellwave_import_module PRIVATE -fexceptions
  "SHELL:-s SINGLE_FILE=1" "SHELL:-s ENVIRONMENT=worker"
  # The import limit of the desktop tool: 2 GiB of memory, which the module
  # can grow to and no further.
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s MAXIMUM_MEMORY=2GB"
  # A failed allocation is the library's bad_alloc, as on the desktop.
  "SHELL:-s ABORTING_MALLOC=0"
  "SHELL:-s INVOKE_RUN=0"
  "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=callMain,FS,UTF8ToString,allocateUTF8"
  "SHELL:--pre-js ${SHELLWAVE_IMPORT_WORKER}")

# shellwave-import.js: the module inside one function, for the page.
set(SHELLWAVE_WEB_IMPORTER_FILE ${CMAKE_BINARY_DIR}/shellwave-import.js)
add_custom_command(OUTPUT ${SHELLWAVE_WEB_IMPORTER_FILE}
  COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:shellwave_import_module>
    -DOUT=${SHELLWAVE_WEB_IMPORTER_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/wrap_importer.cmake
  DEPENDS shellwave_import_module ${PROJECT_SOURCE_DIR}/cmake/wrap_importer.cmake
  COMMENT "shellwave-import.js: the importer module for the page")
add_custom_target(shellwave_web_importer ALL DEPENDS ${SHELLWAVE_WEB_IMPORTER_FILE})
