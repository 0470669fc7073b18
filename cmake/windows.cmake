# 32-bit Windows (MinGW-w64 cross build, run natively or under Wine):
# shellwave.exe, the number tests under GoogleTest, the numbers digest and
# the release zip.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
#         -DSHELLWAVE_DATA_FROM=<linux build>/data
#   ninja -C build-win                # shellwave.exe and the test programs
#   ninja -C build-win package_zip    # shellwave-win32.zip
#   ninja -C build-win installer      # shellwave-setup.exe

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(WARNING "shellwave's Windows build targets 32-bit x86")
endif()

# The graphics libraries are the system's opengl32.dll and glu32.dll: on
# Windows OpenGL::GL and OpenGL::GLU, which shellwave_core links, name them.

# The program users start: a console program whose main opens the window.
add_executable(shellwave src/display/main.cpp src/display/platform_win32.cpp ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave PRIVATE shellwave_core gdi32 user32)

# The x87 precision kept as the start-up sets it, whatever the driver does
# (every Win32 front-end links this).
target_sources(shellwave PRIVATE src/display/fpu_win32.cpp)

# GoogleTest from Debian's source package, built with this toolchain.
set(SHELLWAVE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SHELLWAVE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# This compiler's win32 thread model has no std::mutex, which GoogleTest's
# Notification is made of; a Win32 event stands in for it.  (GoogleTest's
# Windows death tests need its thread-safe build, so that stays on.)
target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
target_compile_options(gtest PUBLIC
  "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/wine/gtest_notification.h")

# The core's tests that concern only numbers: loaders, image rewrites and
# the deformation.  They need no rendering context.
function(shellwave_wine_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE shellwave_core GTest::gtest GTest::gtest_main)
endfunction()
shellwave_wine_test(test_assets tests/test_assets.cpp tests/test_files.cpp)
shellwave_wine_test(test_deform tests/test_deform.cpp tests/test_files.cpp)

# The digest of sines, mesh, images and deformation; the Linux twin is built
# by scripts/test-windows.sh against the Linux build's core.
add_executable(numbers_digest tests/wine/numbers_digest.cpp tests/wine/digest_gl.cpp
  ${SHELLWAVE_LOOP_SOURCES})
target_include_directories(numbers_digest PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(numbers_digest PRIVATE shellwave_core)

# The x87 control word at start-up, around the driver's calls and through
# the Win32 platform layer (tests/wine/fpu_check.cpp).
add_executable(fpu_check tests/wine/fpu_check.cpp src/display/platform_win32.cpp
  src/display/fpu_win32.cpp)
target_include_directories(fpu_check PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fpu_check PRIVATE shellwave_core gdi32 user32)

# The default data for the zip: copied from a build that made it (a Linux
# build's data folder), so the files are byte for byte the ones every
# platform uses.
set(SHELLWAVE_DATA_FROM "" CACHE PATH
  "Folder with sp_txt1.raw, kar.raw and kar1.3d (e.g. a Linux build's data folder)")

set(SHELLWAVE_ZIP ${CMAKE_BINARY_DIR}/shellwave-win32.zip)
set(SHELLWAVE_STAGE ${CMAKE_BINARY_DIR}/package/shellwave-win32)
# What packaging/stage_windows.cmake needs, for the zip and the installer.
set(SHELLWAVE_STAGING_ARGS
  -DDATA_FROM=${SHELLWAVE_DATA_FROM}
  -DEXE=$<TARGET_FILE:shellwave>
  -DSCR=$<TARGET_FILE:shellwave_scr>
  -DSTRIP=${CMAKE_STRIP}
  -DREADME=${PROJECT_SOURCE_DIR}/packaging/README-win32.txt)
add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND}
    ${SHELLWAVE_STAGING_ARGS}
    -DSTAGE=${SHELLWAVE_STAGE}
    -DZIP=${SHELLWAVE_ZIP}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_zip.cmake
  DEPENDS shellwave shellwave_scr ${PROJECT_SOURCE_DIR}/packaging/README-win32.txt
  COMMENT "Packing shellwave-win32.zip"
  VERBATIM)

# ---- The screen saver and the set-up program --------------------------------
if(NOT DEFINED SHELLWAVE_VERSION)
  set(SHELLWAVE_VERSION 1.0)
endif()

# shellwave.scr: the same core and frame loop as shellwave.exe under a
# platform file of its own.  A screen saver is a GUI program named .scr.
add_executable(shellwave_scr WIN32 src/display/platform_win32_saver.cpp src/display/fpu_win32.cpp
  ${SHELLWAVE_LOOP_SOURCES})
set_target_properties(shellwave_scr PROPERTIES OUTPUT_NAME shellwave SUFFIX .scr)
target_compile_definitions(shellwave_scr PRIVATE SHELLWAVE_VERSION="${SHELLWAVE_VERSION}")
target_link_libraries(shellwave_scr PRIVATE shellwave_core gdi32 user32 advapi32 winmm)

# Test programs of the screen saver (scripts/test-windows-saver.sh): a
# parent window for the preview, a reader of message boxes, and an
# opengl32.dll whose context calls fail on request, for the context failure
# paths.
add_executable(preview_host tests/wine/preview_host.cpp)
target_link_libraries(preview_host PRIVATE gdi32 user32)
add_executable(message_box_reader tests/wine/message_box_reader.cpp)
target_link_libraries(message_box_reader PRIVATE user32)
add_library(failing_opengl32 SHARED tests/wine/failing_opengl32.cpp tests/wine/failing_opengl32.def)
set_target_properties(failing_opengl32 PROPERTIES OUTPUT_NAME opengl32 PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/failing_gl)
target_link_options(failing_opengl32 PRIVATE -static-libgcc)

# shellwave-setup.exe: the NSIS set-up program over the same stripped
# files as the zip.
find_program(SHELLWAVE_MAKENSIS makensis)
set(SHELLWAVE_INSTALLER ${CMAKE_BINARY_DIR}/shellwave-setup.exe)
add_custom_target(installer
  COMMAND ${CMAKE_COMMAND}
    ${SHELLWAVE_STAGING_ARGS}
    -DNSI=${PROJECT_SOURCE_DIR}/packaging/shellwave.nsi
    -DMAKENSIS=${SHELLWAVE_MAKENSIS}
    -DVERSION=${SHELLWAVE_VERSION}
    -DSTAGE=${CMAKE_BINARY_DIR}/installer-stage
    -DOUT=${SHELLWAVE_INSTALLER}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_installer.cmake
  DEPENDS shellwave shellwave_scr ${PROJECT_SOURCE_DIR}/packaging/shellwave.nsi
    ${PROJECT_SOURCE_DIR}/packaging/README-win32.txt
  COMMENT "Building shellwave-setup.exe"
  VERBATIM)
