# The XScreenSaver hack (cmake/saver.cmake): the command line and the data
# (no display), then on private Xvfb screens its own window, the program's
# exact frames, a window lent by another client, and the real XScreenSaver
# daemon.
set(SHELLWAVE_SAVER_SHOTS ${CMAKE_BINARY_DIR}/tests/saver-shots)
shellwave_script_test(saver_refusals saver 300 e2e/saver_refusals.sh
  $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR}
  ${PROJECT_SOURCE_DIR}/packaging/xscreensaver/shellwave-saver.xml ${PROJECT_VERSION})
foreach(case stops goes_away hostile)
  shellwave_script_test(saver_own_window_${case} "saver;e2e" 300 e2e/saver_own_window.sh ${case}
    $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})
endforeach()
shellwave_script_test(saver_frames "saver;e2e" 300 e2e/saver_frames.sh
  $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool>
  $<TARGET_FILE:shellwave-render> ${SHELLWAVE_SAVER_SHOTS})
shellwave_script_test(saver_host_window "saver;e2e" 300 e2e/saver_host_window.sh
  $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})
shellwave_script_test(saver_daemon "saver;e2e" 300 e2e/saver_daemon.sh
  $<TARGET_FILE:shellwave-saver> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS})

# shellwave --add-to-xscreensaver from an install tree, under the running
# daemon, with the ~/.xscreensaver its settings tool writes.  Not in the
# sanitizer build, whose binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(saver_daemon_added "saver;e2e;install" 300 e2e/saver_daemon_added.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:x11_tool> ${SHELLWAVE_SAVER_SHOTS}
    ${PROJECT_SOURCE_DIR}/tests/fixtures/xscreensaver)
endif()

# The hack's own code, like the program's, calls no heap allocation function
# (Xlib and GLX allocate for themselves).
if(NOT SHELLWAVE_SANITIZE)
  add_test(NAME saver_imports_no_allocator
    COMMAND sh -c "nm -u \"$0\" > saver-imports.txt && grep -q ' XOpenDisplay' saver-imports.txt && ! grep -E ' (malloc|calloc|realloc|free|strdup|strndup|posix_memalign|aligned_alloc|memalign|_Znw|_Zna|_Zdl|_Zda)' saver-imports.txt"
      $<TARGET_FILE:shellwave-saver>)
  set_tests_properties(saver_imports_no_allocator PROPERTIES LABELS saver)
endif()
