# Linux: the GLFW program, the headless EGL platform, the tools, the tests
# and the benchmarks.
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_package(glfw3 3.3 REQUIRED)
find_package(PNG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)
find_library(MPFR_LIBRARY mpfr REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)

# The install layout (GNU install dirs), and the relative ways between its
# folders that installed executables take from their own place at run time,
# so that an install works under any prefix, moved or not.
#   SHELLWAVE_INSTALL_DATADIR       share/shellwave: the default data
#   SHELLWAVE_INSTALL_LIBEXECDIR    libexec/shellwave: the program itself
#   SHELLWAVE_INSTALL_HACKDIR       libexec/xscreensaver: screen saver hacks
#   SHELLWAVE_INSTALL_HACKCONFIGDIR share/xscreensaver/config: their settings
#   SHELLWAVE_DATA_FROM_BINDIR      ../share/shellwave
#   SHELLWAVE_DATA_FROM_HACKDIR     ../../share/shellwave
#   SHELLWAVE_PROGRAM_FROM_BINDIR   ../libexec/shellwave/shellwave
#   SHELLWAVE_HACK_FROM_BINDIR      ../libexec/xscreensaver/shellwave-saver
#   SHELLWAVE_HACK_SETTINGS_FROM_BINDIR ../share/xscreensaver/config/shellwave-saver.xml
include(GNUInstallDirs)
set(SHELLWAVE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/shellwave)
set(SHELLWAVE_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/shellwave)
set(SHELLWAVE_INSTALL_HACKDIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(SHELLWAVE_INSTALL_HACKCONFIGDIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
file(RELATIVE_PATH SHELLWAVE_DATA_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/shellwave)
file(RELATIVE_PATH SHELLWAVE_DATA_FROM_HACKDIR
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver ${CMAKE_INSTALL_FULL_DATADIR}/shellwave)
file(RELATIVE_PATH SHELLWAVE_PROGRAM_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/shellwave/shellwave)
file(RELATIVE_PATH SHELLWAVE_HACK_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/shellwave-saver)
file(RELATIVE_PATH SHELLWAVE_HACK_SETTINGS_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/xscreensaver/config/shellwave-saver.xml)

# Where the data files are and the install layout's lookups (Linux half of
# src/common/data_location.h): the relative ways above reach the code here,
# and nowhere else.
add_library(shellwave_data_location STATIC src/common/data_location_posix.cpp)
target_link_libraries(shellwave_data_location PUBLIC shellwave_core)
target_compile_definitions(shellwave_data_location PRIVATE
  SHELLWAVE_DATA_FROM_BINDIR="${SHELLWAVE_DATA_FROM_BINDIR}"
  SHELLWAVE_DATA_FROM_HACKDIR="${SHELLWAVE_DATA_FROM_HACKDIR}"
  SHELLWAVE_PROGRAM_FROM_BINDIR="${SHELLWAVE_PROGRAM_FROM_BINDIR}"
  SHELLWAVE_HACK_FROM_BINDIR="${SHELLWAVE_HACK_FROM_BINDIR}"
  SHELLWAVE_HACK_SETTINGS_FROM_BINDIR="${SHELLWAVE_HACK_SETTINGS_FROM_BINDIR}")

# Headless rendering: an EGL pbuffer on Mesa's surfaceless platform.
add_library(shellwave_headless STATIC src/display/headless_egl.cpp src/display/egl_context.cpp)
target_link_libraries(shellwave_headless PUBLIC shellwave_core OpenGL::EGL)

# The Wayland platform, its protocols and shellwave-wayland.
include(cmake/wayland.cmake)

# The program users start, over the platform platform_choice_linux.cpp picks:
# Wayland or X11 through GLFW.
add_executable(shellwave src/frontends/shellwave.cpp src/display/platform_choice_linux.cpp
  src/display/platform_glfw.cpp ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave PRIVATE shellwave_core shellwave_wayland_platform glfw)

# The launcher's editing of the user's XScreenSaver programs list
# (--add-to-xscreensaver, --remove-from-xscreensaver).
add_library(shellwave_xscreensaver_list STATIC src/frontends/launcher/xscreensaver_entry.cpp
  src/frontends/launcher/xscreensaver_edit.cpp src/frontends/launcher/xscreensaver_file.cpp)

# shellwave: the launcher users start once it is installed.  It checks the
# data folder and runs the program from it (installed in libexec).
add_executable(shellwave-launcher src/frontends/launcher.cpp)
set_target_properties(shellwave-launcher PROPERTIES OUTPUT_NAME shellwave
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
target_link_libraries(shellwave-launcher PRIVATE shellwave_core shellwave_data_location
  shellwave_xscreensaver_list shellwave_wayland_platform CLI11::CLI11)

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

# The web page, built with Emscripten into build/web when it is there.
include(cmake/web_page.cmake)

# The GNOME Shell extension, both its forms (before tests/, which checks them).
include(cmake/gnome_extension.cmake)
# The Plasma wallpaper plugin, when Qt Quick is there.
include(cmake/plasma.cmake)

# Every Linux test is declared under tests/ (the fuzz targets' too).
enable_testing()
add_subdirectory(tests)
add_subdirectory(bench)

# The XScreenSaver hack and its install rules (its tests are in tests/).
include(cmake/saver.cmake)

# Install rules and the Debian package.
include(cmake/install.cmake)
