# shellwave-saver: the animation as an XScreenSaver hack (Xlib and GLX), over
# the same core and frame loop as the program, installed where XScreenSaver
# looks for hacks, with its settings file.
# The install layout (SHELLWAVE_INSTALL_HACKDIR and the others) comes from
# cmake/linux.cmake.
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS GLX)

add_executable(shellwave-saver src/display/platform_xscreensaver.cpp ${SHELLWAVE_LOOP_SOURCES})
target_include_directories(shellwave-saver PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(shellwave-saver PRIVATE
  SHELLWAVE_SAVER_DATA_RELATIVE="${SHELLWAVE_DATA_FROM_HACKDIR}")
target_link_libraries(shellwave-saver PRIVATE shellwave_core shellwave_installed_data
  X11::X11 OpenGL::GLX OpenGL::GL)
# Beside the program in the build folder, so that run from there it finds
# the build's data folder next to it.
set_target_properties(shellwave-saver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

install(TARGETS shellwave-saver RUNTIME DESTINATION ${SHELLWAVE_INSTALL_HACKDIR})
install(FILES packaging/xscreensaver/shellwave-saver.xml DESTINATION ${SHELLWAVE_INSTALL_HACKCONFIGDIR})

# Its tests: the command line and the data (no display), then on private
# Xvfb screens its own window, the program's exact frames, a window lent by
# another client, and the real XScreenSaver daemon.
set(SHELLWAVE_SAVER_E2E ${PROJECT_SOURCE_DIR}/tests/e2e)
set(SHELLWAVE_SAVER_SHOTS ${CMAKE_BINARY_DIR}/tests/saver-shots)
add_test(NAME saver_refusals
  COMMAND bash ${SHELLWAVE_SAVER_E2E}/saver_refusals.sh $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR}
    ${PROJECT_SOURCE_DIR}/packaging/xscreensaver/shellwave-saver.xml)
foreach(case stops goes_away)
  add_test(NAME saver_own_window_${case}
    COMMAND bash ${SHELLWAVE_SAVER_E2E}/saver_own_window.sh ${case} $<TARGET_FILE:shellwave-saver>
      ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})
endforeach()
add_test(NAME saver_frames
  COMMAND bash ${SHELLWAVE_SAVER_E2E}/saver_frames.sh $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR}
    $<TARGET_FILE:x11_tool> $<TARGET_FILE:shellwave-render> ${SHELLWAVE_SAVER_SHOTS})
add_test(NAME saver_host_window
  COMMAND bash ${SHELLWAVE_SAVER_E2E}/saver_host_window.sh $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR}
    $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})
add_test(NAME saver_daemon
  COMMAND bash ${SHELLWAVE_SAVER_E2E}/saver_daemon.sh $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR}
    $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})
set_tests_properties(saver_refusals saver_own_window_stops saver_own_window_goes_away saver_frames
  saver_host_window saver_daemon PROPERTIES TIMEOUT 300)

# The hack's own code, like the program's, calls no heap allocation function
# (Xlib and GLX allocate for themselves).
if(NOT SHELLWAVE_SANITIZE)
  add_test(NAME saver_imports_no_allocator
    COMMAND sh -c "nm -u \"$0\" > saver-imports.txt && grep -q ' XOpenDisplay' saver-imports.txt && ! grep -E ' (malloc|calloc|realloc|free|strdup|strndup|posix_memalign|aligned_alloc|memalign|_Znw|_Zna|_Zdl|_Zda)' saver-imports.txt"
      $<TARGET_FILE:shellwave-saver>)
endif()
