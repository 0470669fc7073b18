# shellwave-assets.exe: the import tool for Windows, over the import
# libraries that scripts/build-deps.sh i686-w64-mingw32 builds (its prefix is
# SHELLWAVE_DEPS_PREFIX).  Included by cmake/windows.cmake.
#
# The tool and everything it links are SSE2 code (-msse2 -mfpmath=sse), the
# program and the screen saver stay x87: the tool's output must be the Linux
# tool's byte for byte, the Linux tool is x86-64 code whose float and double
# arithmetic is SSE2, and the libraries in the prefix are built the same way
# (cmake/deps/mingw32.cmake).  -mstackrealign: SSE2 code may keep values on
# the stack with aligned moves, and Windows promises only 4-byte alignment.

set(SHELLWAVE_DEPS_PREFIX "${SHELLWAVE_DEPS_PREFIX}" CACHE PATH
  "Prefix of the Windows import libraries (scripts/build-deps.sh i686-w64-mingw32)")
list(APPEND CMAKE_FIND_ROOT_PATH "${SHELLWAVE_DEPS_PREFIX}")
find_package(assimp CONFIG REQUIRED PATHS "${SHELLWAVE_DEPS_PREFIX}" NO_DEFAULT_PATH)
find_package(meshoptimizer CONFIG REQUIRED PATHS "${SHELLWAVE_DEPS_PREFIX}" NO_DEFAULT_PATH)

set(SHELLWAVE_TOOL_SSE2 -msse2 -mfpmath=sse -mstackrealign)

# CLI11 is header only and the same on every target: the build machine's
# copy, through a folder of its own so that no other header there is seen.
set(SHELLWAVE_CLI11_DIR ${CMAKE_BINARY_DIR}/cli11)
if(NOT EXISTS ${SHELLWAVE_CLI11_DIR}/CLI)
  file(MAKE_DIRECTORY ${SHELLWAVE_CLI11_DIR})
  file(CREATE_LINK /usr/include/CLI ${SHELLWAVE_CLI11_DIR}/CLI SYMBOLIC)
endif()

# The core again, as SSE2 code, for the tool alone.
list(TRANSFORM SHELLWAVE_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE SHELLWAVE_TOOL_CORE)

include(${PROJECT_SOURCE_DIR}/tools/assets/sources.cmake)
add_executable(shellwave-assets ${SHELLWAVE_ASSETS_TOOL_MAIN} ${SHELLWAVE_ASSETS_TOOL_SOURCES}
  ${SHELLWAVE_TOOL_COMMON_SOURCES}
  # The Windows files of the tools' platform parts.
  ${T}/assets/import/isolate_win32.cpp ${T}/assets/folder_lock_win32.cpp
  ${T}/common/output_file_win32.cpp ${T}/common/read_file_win32.cpp ${T}/common/file_ops_win32.cpp
  ${T}/common/progress_none.cpp
  ${PROJECT_SOURCE_DIR}/src/common/data_location_win32.cpp
  ${SHELLWAVE_TOOL_CORE})
target_compile_options(shellwave-assets PRIVATE ${SHELLWAVE_TOOL_SSE2})
target_compile_definitions(shellwave-assets PRIVATE SHELLWAVE_VERSION="${PROJECT_VERSION}")
target_include_directories(shellwave-assets SYSTEM PRIVATE ${SHELLWAVE_CLI11_DIR}
  ${SHELLWAVE_DEPS_PREFIX}/include)
target_link_libraries(shellwave-assets PRIVATE assimp::assimp meshoptimizer::meshoptimizer
  ${SHELLWAVE_DEPS_PREFIX}/lib/libturbojpeg.a ${SHELLWAVE_DEPS_PREFIX}/lib/libpng16.a
  ${SHELLWAVE_DEPS_PREFIX}/lib/libz.a opengl32 glu32 advapi32 shell32)
# assimp names minizip by its bare name.
target_link_directories(shellwave-assets PRIVATE ${SHELLWAVE_DEPS_PREFIX}/lib)
target_link_options(shellwave-assets PRIVATE -static)
