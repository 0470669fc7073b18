# shellwave-saver: the animation as an XScreenSaver hack (its entry over the
# Xlib and GLX platform), over the same core and frame loop as the program,
# installed where XScreenSaver looks for hacks, with its settings file.  Its
# tests are declared in tests/saver.cmake.
# The install layout (SHELLWAVE_INSTALL_HACKDIR and the others) comes from
# cmake/linux.cmake.
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS GLX)

add_executable(shellwave-saver src/frontends/xscreensaver.cpp src/display/platform_xlib.cpp
  ${SHELLWAVE_PACER_SOURCES} ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave-saver PRIVATE shellwave_core shellwave_data_location
  X11::X11 OpenGL::GLX OpenGL::GL)
# Beside the program in the build folder, so that run from there it finds
# the build's data folder next to it.
set_target_properties(shellwave-saver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

install(TARGETS shellwave-saver RUNTIME DESTINATION ${SHELLWAVE_INSTALL_HACKDIR})
install(FILES packaging/xscreensaver/shellwave-saver.xml DESTINATION ${SHELLWAVE_INSTALL_HACKCONFIGDIR})
# The entry MATE's screen saver lists, beside Debian's hacks' own: it names
# the hack by its full installed path, so it is written at install time,
# when the prefix is known (the package's /usr, or that of cmake --install).
install(CODE "
  set(hack \"\${CMAKE_INSTALL_PREFIX}/${SHELLWAVE_INSTALL_HACKDIR}/shellwave-saver\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/xscreensaver/shellwave-saver.desktop.in\"
    \"${CMAKE_BINARY_DIR}/packaging/screensavers/shellwave-saver.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/screensavers\"
    TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/screensavers/shellwave-saver.desktop\")")
