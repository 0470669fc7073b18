# The Plasma wallpaper plugin (cmake/plasma.cmake) and the Wayland modes
# under KDE's own compositor: KWin 5.27's virtual backend with plasmashell,
# each test with its own KWin, session bus and home (tests/plasma/).  Built
# and run only where the plugin is built.
if(NOT SHELLWAVE_PLASMA_BUILT)
  return()
endif()
# A grab of KWin's workspace, through its screenshot interface.
find_package(${SHELLWAVE_QT} COMPONENTS DBus REQUIRED)
add_executable(kwin_shot plasma/kwin_shot.cpp)
target_link_libraries(kwin_shot PRIVATE ${SHELLWAVE_QT}::DBus ${SHELLWAVE_QT}::Gui)
# The clock value of the reference frame a grab shows, within a tolerance.
add_executable(frame_match plasma/frame_match.cpp)
target_link_libraries(frame_match PRIVATE shellwave_png)
# A plain window full screen, to cover a desktop.
add_executable(plain_window plasma/plain_window.cpp)
target_link_libraries(plain_window PRIVATE ${SHELLWAVE_QT}::Gui)

set(SHELLWAVE_PLASMA_SHOTS ${CMAKE_BINARY_DIR}/tests/plasma-shots)
# From an install tree of this build: not in the sanitizer build, whose
# binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(plasma_wallpaper "plasma;install;e2e" 300 plasma/plasma_wallpaper.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:png_sums> $<TARGET_FILE:shellwave-render> $<TARGET_FILE:frame_match>
    $<TARGET_FILE:kwin_shot> $<TARGET_FILE:plain_window> ${SHELLWAVE_PLASMA_SHOTS})
endif()

# A key press through KWin's fake input protocol, over the code
# wayland-scanner makes from the file beside KDE's idle protocol.
get_filename_component(SHELLWAVE_KDE_PROTOCOLS_DIR ${WAYLAND_KDE_IDLE_XML} DIRECTORY)
set(fake_input_xml ${SHELLWAVE_KDE_PROTOCOLS_DIR}/fake-input.xml)
set(SHELLWAVE_KDE_TEST_PROTOCOLS_DIR ${CMAKE_CURRENT_BINARY_DIR}/kde-protocols)
add_custom_command(
  OUTPUT ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}/fake-input-client-protocol.h
    ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}/fake-input-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}
  COMMAND ${WAYLAND_SCANNER} client-header ${fake_input_xml}
    ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}/fake-input-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${fake_input_xml}
    ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}/fake-input-protocol.c
  DEPENDS ${fake_input_xml}
  COMMENT "Generating the org_kde_kwin_fake_input protocol code"
  VERBATIM)
add_executable(fake_key plasma/fake_key.cpp ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR}/fake-input-protocol.c)
target_include_directories(fake_key PRIVATE ${SHELLWAVE_KDE_TEST_PROTOCOLS_DIR})
target_link_libraries(fake_key PRIVATE PkgConfig::WAYLAND)

# The saver and the idle daemon under KWin with two outputs.
shellwave_script_test(kwin_saver "plasma;wayland;e2e" 300 plasma/kwin_saver.sh
  $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:png_sums> $<TARGET_FILE:shellwave-render>
  $<TARGET_FILE:frame_match> $<TARGET_FILE:kwin_shot> $<TARGET_FILE:fake_key> ${SHELLWAVE_PLASMA_SHOTS})

# The package's QML as Plasma 5 and (against stand-ins) Plasma 6 load it.
add_executable(load_package plasma/load_package.cpp)
target_link_libraries(load_package PRIVATE ${SHELLWAVE_QT}::Quick ${SHELLWAVE_QT}::Qml ${SHELLWAVE_QT}::Gui)
add_test(NAME plasma_package_qml COMMAND load_package ${PROJECT_SOURCE_DIR}/src/frontends/plasma/package
  ${PROJECT_SOURCE_DIR}/src/frontends/plasma/main-plasma5.qml
  ${PROJECT_SOURCE_DIR}/src/frontends/plasma/main-plasma6.qml ${CMAKE_BINARY_DIR}/qml
  ${CMAKE_CURRENT_SOURCE_DIR}/plasma/standins)
set_tests_properties(plasma_package_qml PROPERTIES LABELS "plasma;unit")

# The view in a Qt Quick host of the test's own, built from the plugin's
# sources: a lost context and views going and coming.
add_executable(view_host plasma/view_host.cpp ${PROJECT_SOURCE_DIR}/src/frontends/plasma/animation_view.cpp
  ${PROJECT_SOURCE_DIR}/src/frontends/plasma/wallpaper_run.cpp
  ${PROJECT_SOURCE_DIR}/src/display/platform_qtquick.cpp $<TARGET_OBJECTS:shellwave_core_pic>)
set_target_properties(view_host PROPERTIES AUTOMOC ON)
# Its data: the build's, beside the tests folder.
target_compile_definitions(view_host PRIVATE SHELLWAVE_DATA_FROM_QMLDIR="../data")
target_link_libraries(view_host PRIVATE ${SHELLWAVE_QT}::Quick ${SHELLWAVE_QT}::Qml ${SHELLWAVE_QT}::Gui
  OpenGL::GLU OpenGL::GL ${CMAKE_DL_LIBS})
shellwave_script_test(plasma_view_host "plasma;e2e" 300 plasma/view_host.sh $<TARGET_FILE:view_host>
  ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:shellwave-render> $<TARGET_FILE:frame_match> ${SHELLWAVE_PLASMA_SHOTS})
