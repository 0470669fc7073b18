# Linux: the GLFW program, the headless EGL platform, the tools, the tests
# and the benchmarks.
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_package(glfw3 3.3 REQUIRED)
find_package(PNG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)
find_library(MPFR_LIBRARY mpfr REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)

# The installed default data, found from an executable's own place.
add_library(shellwave_installed_data STATIC src/common/installed_data.cpp)
target_include_directories(shellwave_installed_data PUBLIC src/common)

# Headless rendering: an EGL pbuffer on Mesa's surfaceless platform.
add_library(shellwave_headless STATIC src/display/platform_egl.cpp)
target_link_libraries(shellwave_headless PUBLIC shellwave_core OpenGL::EGL)

# The program users start.
add_executable(shellwave src/display/main.cpp src/display/platform_glfw.cpp ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave PRIVATE shellwave_core glfw)

# Tools.
add_subdirectory(tools)

# The default data files, made by our own generator.
set(SHELLWAVE_DATA_FILES
  ${SHELLWAVE_DATA_DIR}/sp_txt1.raw ${SHELLWAVE_DATA_DIR}/kar.raw ${SHELLWAVE_DATA_DIR}/kar1.3d)
add_custom_command(OUTPUT ${SHELLWAVE_DATA_FILES}
  COMMAND shellwave-assets defaults ${SHELLWAVE_DATA_DIR}
  DEPENDS shellwave-assets
  COMMENT "Making the default data files")
add_custom_target(default_data ALL DEPENDS ${SHELLWAVE_DATA_FILES})

enable_testing()
add_subdirectory(tests)
add_subdirectory(bench)

# Fuzz targets: clang only, with the sanitizers.
if(SHELLWAVE_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
include(cmake/saver.cmake) # the XScreenSaver hack
