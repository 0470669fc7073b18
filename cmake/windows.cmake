# 32-bit Windows (MinGW-w64 cross build, run natively or under Wine):
# shellwave.exe, shellwave.scr, the release zip and the set-up program, the
# test programs and the Windows tests (tests/wine/CMakeLists.txt), which
# CTest runs under Wine.
#
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
#         -DSHELLWAVE_HOST_BUILD=<linux build>
#   ninja -C build/win32 all package_zip installer
#   ctest --test-dir build/win32 -L windows

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(WARNING "shellwave's Windows build targets 32-bit x86")
endif()

# The graphics libraries are the system's opengl32.dll and glu32.dll: on
# Windows OpenGL::GL and OpenGL::GLU, which shellwave_core links, name them.

# CTest runs the cross-built test programs under Wine, in a prefix of this
# build's own made on first use (a copy of build/win32/wineprefix).
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/wine/wine_run.sh
  ${CMAKE_BINARY_DIR}/wineprefix ${CMAKE_BINARY_DIR}/wineprefix-programs)

# A Linux build of the same sources (configured; scripts/test-windows.sh
# builds what is needed there): its data folder is the default data, and its
# host programs (the Linux twin of the numbers digest, the screenshot checks)
# serve the Windows tests.
set(SHELLWAVE_HOST_BUILD "" CACHE PATH "A Linux build folder of shellwave, for the data and the tests' host programs")

# Every Win32 front-end's context (win32_context.cpp) and the x87 precision
# kept as the start-up sets it, whatever the driver does (fpu_win32.cpp).
set(SHELLWAVE_WIN32_CONTEXT_SOURCES
  ${PROJECT_SOURCE_DIR}/src/display/win32_context.cpp
  ${PROJECT_SOURCE_DIR}/src/display/fpu_win32.cpp)

# The program users start: a console program whose main opens the window.
add_executable(shellwave src/frontends/shellwave.cpp src/display/platform_choice_win32.cpp
  src/display/platform_win32.cpp ${SHELLWAVE_WIN32_CONTEXT_SOURCES} ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave PRIVATE shellwave_core gdi32 user32)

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
  target_link_libraries(${name} PRIVATE shellwave_core GTest::gtest GTest::gtest_main)
endfunction()
shellwave_wine_test(test_assets tests/test_assets.cpp tests/file_support.cpp tests/data_fixtures.cpp)
shellwave_wine_test(test_deform tests/test_deform.cpp tests/file_support.cpp tests/data_fixtures.cpp)
# The quoting of a child's command line, against Windows' own splitting.
add_executable(test_child_command tests/wine/test_child_command.cpp src/frontends/scr/child_command.cpp)
target_link_libraries(test_child_command PRIVATE GTest::gtest GTest::gtest_main shell32)

# The digest of sines, mesh, images and deformation; its Linux twin is the
# host build's tests/numbers_digest.
add_executable(numbers_digest tests/wine/numbers_digest.cpp tests/wine/digest_gl.cpp
  ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(numbers_digest PRIVATE shellwave_core)

# The x87 control word at start-up, around the driver's calls and through
# the Win32 platform layers of the program and the screen saver
# (tests/wine/fpu_check.cpp).
add_executable(fpu_check tests/wine/fpu_check.cpp src/display/platform_win32.cpp
  src/display/platform_win32_saver.cpp ${SHELLWAVE_PACER_SOURCES} ${SHELLWAVE_WIN32_CONTEXT_SOURCES})
target_link_libraries(fpu_check PRIVATE shellwave_core gdi32 user32 winmm)

# The default data for the zip: copied from a build that made it (a Linux
# build's data folder), so the files are byte for byte the ones every
# platform uses.
set(SHELLWAVE_DATA_FROM "" CACHE PATH
  "Folder with sp_txt1.raw, kar.raw and kar1.3d (default: the host build's data folder)")
if(NOT SHELLWAVE_DATA_FROM AND SHELLWAVE_HOST_BUILD)
  set(SHELLWAVE_DATA_FROM ${SHELLWAVE_HOST_BUILD}/data)
endif()

# The import tool, when the import libraries are given (cmake/windows_tool.cmake).
set(SHELLWAVE_DEPS_PREFIX "" CACHE PATH
  "Prefix of the Windows import libraries (scripts/build-deps.sh i686-w64-mingw32); builds shellwave-assets.exe")
if(SHELLWAVE_DEPS_PREFIX)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_tool.cmake)
  set(SHELLWAVE_TOOL_EXE $<TARGET_FILE:shellwave-assets>)
  set(SHELLWAVE_TOOL_TARGET shellwave-assets)
endif()

# The web page (cmake/web.cmake) goes beside the exe when given.
set(SHELLWAVE_WEB_PAGE "" CACHE FILEPATH "The web build's shellwave.html, packed if given")

set(SHELLWAVE_ZIP ${CMAKE_BINARY_DIR}/shellwave-win32.zip)
set(SHELLWAVE_STAGE ${CMAKE_BINARY_DIR}/package/shellwave-win32)
# What packaging/stage_windows.cmake needs, for the zip and the installer.
set(SHELLWAVE_STAGING_ARGS
  -DDATA_FROM=${SHELLWAVE_DATA_FROM}
  -DWEB_PAGE=${SHELLWAVE_WEB_PAGE}
  -DEXE=$<TARGET_FILE:shellwave>
  -DSCR=$<TARGET_FILE:shellwave_scr>
  -DTOOL=${SHELLWAVE_TOOL_EXE}
  -DSTRIP=${CMAKE_STRIP}
  -DREADME=${PROJECT_SOURCE_DIR}/packaging/README-win32.txt)
add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND}
    ${SHELLWAVE_STAGING_ARGS}
    -DSTAGE=${SHELLWAVE_STAGE}
    -DZIP=${SHELLWAVE_ZIP}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_zip.cmake
  DEPENDS shellwave shellwave_scr ${SHELLWAVE_TOOL_TARGET} ${PROJECT_SOURCE_DIR}/packaging/README-win32.txt
  COMMENT "Packing shellwave-win32.zip"
  VERBATIM)

# ---- The screen saver and the set-up program --------------------------------

# shellwave.scr: the same core and frame loop as shellwave.exe under a
# platform file of its own (src/display/platform_win32_saver.cpp), with its
# entry in src/frontends/scr.cpp.  A screen saver is a GUI program named .scr.
add_executable(shellwave_scr WIN32 src/frontends/scr.cpp src/display/platform_win32_saver.cpp
  ${SHELLWAVE_PACER_SOURCES} src/frontends/scr/settings_dialog.cpp src/frontends/scr/child_command.cpp
  src/frontends/scr/command_line.cpp
  src/common/data_location_win32.cpp ${SHELLWAVE_WIN32_CONTEXT_SOURCES} ${SHELLWAVE_LOOP_SOURCES})
set_target_properties(shellwave_scr PROPERTIES OUTPUT_NAME shellwave SUFFIX .scr)
target_compile_definitions(shellwave_scr PRIVATE SHELLWAVE_VERSION="${PROJECT_VERSION}")
target_link_libraries(shellwave_scr PRIVATE shellwave_core gdi32 user32 advapi32 comdlg32 winmm)

# Test programs of the screen saver (tests/wine/saver_*.sh): a
# parent window for the preview, a reader of message boxes, a starter of
# exact command lines, a changer of the display's resolution, and an
# opengl32.dll whose context calls fail on request, for the context failure
# paths.
add_executable(preview_host tests/wine/preview_host.cpp)
target_link_libraries(preview_host PRIVATE gdi32 user32)
add_executable(message_box_reader tests/wine/message_box_reader.cpp)
target_link_libraries(message_box_reader PRIVATE user32)
add_executable(run_command_line tests/wine/run_command_line.cpp)
target_link_libraries(run_command_line PRIVATE shell32)
add_executable(display_mode tests/wine/display_mode.cpp)
target_link_libraries(display_mode PRIVATE user32)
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
    -DVERSION=${PROJECT_VERSION}
    -DSTAGE=${CMAKE_BINARY_DIR}/installer-stage
    -DOUT=${SHELLWAVE_INSTALLER}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_installer.cmake
  DEPENDS shellwave shellwave_scr ${SHELLWAVE_TOOL_TARGET} ${PROJECT_SOURCE_DIR}/packaging/shellwave.nsi
    ${PROJECT_SOURCE_DIR}/packaging/README-win32.txt
  COMMENT "Building shellwave-setup.exe"
  VERBATIM)

# ---- The sine benchmark -------------------------------------------------------
# bench/bench_sine.cpp over a small stand-in for the part of Google
# Benchmark it uses (bench/win32/benchmark/benchmark.h): the library itself
# needs threads this toolchain's win32 thread model does not have.  Not a
# test; run it with  wine build/win32/bench_sine.exe
add_executable(bench_sine EXCLUDE_FROM_ALL bench/bench_sine.cpp)
target_include_directories(bench_sine PRIVATE ${PROJECT_SOURCE_DIR}/bench/win32)
target_link_libraries(bench_sine PRIVATE shellwave_core)

# ---- The Windows tests, run by CTest under Wine ------------------------------
enable_testing()
add_subdirectory(tests/wine)
