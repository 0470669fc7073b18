# The Plasma wallpaper: a QML module in C++ (org.shellwave.wallpaper, the
# AnimationView item over the Qt Quick platform, with the core and the frame
# loop built in) and the wallpaper's KPackage (metadata and QML) that shows
# it.  Built only when Qt's Quick development files are there
# (qtdeclarative5-dev; SHELLWAVE_PLASMA=OFF leaves it out); its tests are in
# tests/plasma.cmake.
#   SHELLWAVE_PLASMA_VERSION 5 (default) installs the package's Plasma 5 main
#   file; 6 the Plasma 6 one (and needs Qt 6).
option(SHELLWAVE_PLASMA "Build the Plasma wallpaper plugin when Qt Quick is found" ON)
set(SHELLWAVE_PLASMA_VERSION 5 CACHE STRING "The Plasma the wallpaper package is installed for (5 or 6)")
set(SHELLWAVE_PLASMA_BUILT OFF)
# Not in the sanitizer and fuzz build: the plugin runs inside plasmashell,
# which is no sanitized program, and Qt's and Mesa's own allocations would
# read as leaks there.
if(NOT SHELLWAVE_PLASMA OR SHELLWAVE_SANITIZE OR SHELLWAVE_FUZZ)
  return()
endif()
if(SHELLWAVE_PLASMA_VERSION STREQUAL 6)
  find_package(Qt6 QUIET COMPONENTS Quick Qml Gui OpenGL)
  set(SHELLWAVE_QT Qt6)
else()
  find_package(Qt5 5.15 QUIET COMPONENTS Quick Qml Gui)
  set(SHELLWAVE_QT Qt5)
endif()
if(NOT ${SHELLWAVE_QT}Quick_FOUND)
  message(STATUS "No ${SHELLWAVE_QT} Quick: the Plasma wallpaper plugin is not built")
  return()
endif()
set(SHELLWAVE_PLASMA_BUILT ON)

# Where Qt looks for QML modules, under the install prefix (Debian's
# lib/x86_64-linux-gnu/qt5/qml), and the way from the module's folder to
# the data.
get_target_property(SHELLWAVE_QMAKE ${SHELLWAVE_QT}::qmake IMPORTED_LOCATION)
execute_process(COMMAND ${SHELLWAVE_QMAKE} -query QT_INSTALL_QML OUTPUT_VARIABLE SHELLWAVE_QT_QML
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${SHELLWAVE_QMAKE} -query QT_INSTALL_PREFIX OUTPUT_VARIABLE SHELLWAVE_QT_PREFIX
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(RELATIVE_PATH SHELLWAVE_INSTALL_QMLDIR ${SHELLWAVE_QT_PREFIX} ${SHELLWAVE_QT_QML})
set(SHELLWAVE_INSTALL_QML_MODULE ${SHELLWAVE_INSTALL_QMLDIR}/org/shellwave/wallpaper)
file(RELATIVE_PATH SHELLWAVE_DATA_FROM_QMLDIR
  ${CMAKE_INSTALL_PREFIX}/${SHELLWAVE_INSTALL_QML_MODULE} ${CMAKE_INSTALL_FULL_DATADIR}/shellwave)
set(SHELLWAVE_PLASMA_ID org.shellwave.wallpaper)
set(SHELLWAVE_INSTALL_PLASMA_PACKAGE ${CMAKE_INSTALL_DATADIR}/plasma/wallpapers/${SHELLWAVE_PLASMA_ID})

# The core for a library loaded into another program: position-independent,
# and nothing of it seen outside the plugin (a host's own symbols of the
# same names stay apart).
add_library(shellwave_core_pic OBJECT ${SHELLWAVE_CORE_SOURCES} ${SHELLWAVE_LOOP_SOURCES}
  ${SHELLWAVE_PACER_SOURCES})
set_target_properties(shellwave_core_pic PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(shellwavewallpaper MODULE
  src/frontends/plasma/plugin.cpp
  src/frontends/plasma/animation_view.cpp
  src/frontends/plasma/wallpaper_run.cpp
  src/display/platform_qtquick.cpp
  $<TARGET_OBJECTS:shellwave_core_pic>)
set_target_properties(shellwavewallpaper PROPERTIES AUTOMOC ON CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/org/shellwave/wallpaper)
target_compile_definitions(shellwavewallpaper PRIVATE
  SHELLWAVE_DATA_FROM_QMLDIR="${SHELLWAVE_DATA_FROM_QMLDIR}")
target_link_libraries(shellwavewallpaper PRIVATE ${SHELLWAVE_QT}::Quick ${SHELLWAVE_QT}::Qml
  ${SHELLWAVE_QT}::Gui OpenGL::GLU OpenGL::GL ${CMAKE_DL_LIBS})
if(SHELLWAVE_QT STREQUAL Qt6)
  target_link_libraries(shellwavewallpaper PRIVATE Qt6::OpenGL)
endif()
# The module's qmldir beside the library in the build folder too, so that
# tests load it from there.
configure_file(src/frontends/plasma/qmldir ${CMAKE_BINARY_DIR}/qml/org/shellwave/wallpaper/qmldir COPYONLY)

install(TARGETS shellwavewallpaper LIBRARY DESTINATION ${SHELLWAVE_INSTALL_QML_MODULE})
install(FILES src/frontends/plasma/qmldir DESTINATION ${SHELLWAVE_INSTALL_QML_MODULE})
# The KPackage: the files both Plasmas read, then the main file of the one
# it is installed for.
install(DIRECTORY src/frontends/plasma/package/ DESTINATION ${SHELLWAVE_INSTALL_PLASMA_PACKAGE})
install(FILES src/frontends/plasma/main-plasma${SHELLWAVE_PLASMA_VERSION}.qml
  DESTINATION ${SHELLWAVE_INSTALL_PLASMA_PACKAGE}/contents/ui RENAME main.qml)
