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
