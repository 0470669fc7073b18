# The Wayland front-end under real compositors (tests/wayland/): headless
# sway (layer-shell, idle, a virtual keyboard) and headless weston (xdg-shell
# only), each test with its own compositor, run by an unprivileged user in a
# runtime folder of its own, so they run in parallel with everything else.
# Grabs are compared with shellwave-render's frames by png_sums.
add_executable(png_sums wayland/png_sums.cpp)
target_link_libraries(png_sums PRIVATE shellwave_png)
set(SHELLWAVE_WAYLAND_SHOTS ${CMAKE_BINARY_DIR}/tests/wayland-shots)
set(SHELLWAVE_WAYLAND_PICTURES ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:png_sums>
  $<TARGET_FILE:shellwave-render> ${SHELLWAVE_WAYLAND_SHOTS})
shellwave_script_test(wayland_sway_program "wayland;e2e" 300 wayland/sway_program.sh
  $<TARGET_FILE:shellwave> ${SHELLWAVE_WAYLAND_PICTURES} $<TARGET_FILE:virtual_pointer>)
shellwave_script_test(wayland_sway_saver "wayland;e2e" 300 wayland/sway_saver.sh
  $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_WAYLAND_PICTURES} $<TARGET_FILE:virtual_pointer>)
shellwave_script_test(wayland_sway_wallpaper "wayland;e2e" 300 wayland/sway_wallpaper.sh
  $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_WAYLAND_PICTURES} $<TARGET_FILE:virtual_pointer>)
foreach(mode idle window outputs)
  shellwave_script_test(wayland_sway_${mode} "wayland;e2e" 300 wayland/sway_${mode}.sh
    $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_WAYLAND_PICTURES})
endforeach()
shellwave_script_test(wayland_sway_rates "wayland;e2e" 300 wayland/sway_rates.sh
  $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_DATA_DIR} ${SHELLWAVE_WAYLAND_SHOTS})
shellwave_script_test(wayland_sway_hidpi "wayland;e2e" 300 wayland/sway_hidpi.sh
  $<TARGET_FILE:shellwave> $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_WAYLAND_PICTURES})
shellwave_script_test(wayland_weston "wayland;e2e" 300 wayland/weston.sh
  $<TARGET_FILE:shellwave> $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_WAYLAND_PICTURES})
# Compositors that are not right (fake_compositor, below): no sway needed.
shellwave_script_test(wayland_hostile_compositors "wayland;e2e" 300 wayland/hostile_compositors.sh
  $<TARGET_FILE:shellwave> $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_DATA_DIR}
  $<TARGET_FILE:fake_compositor> ${SHELLWAVE_WAYLAND_SHOTS})
# The installed launcher's Wayland options, from an install tree of this
# build.  Not in the sanitizer build, whose binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(wayland_sway_launcher "wayland;install;e2e" 300 wayland/sway_launcher.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:png_sums> $<TARGET_FILE:shellwave-render> ${SHELLWAVE_WAYLAND_SHOTS}
    $<TARGET_FILE:fake_compositor>)
endif()

# A virtual pointer for the saver's pointer checks, over the protocol code
# wayland-scanner generates from the file beside the layer-shell one
# (cmake/wayland.cmake).
get_filename_component(SHELLWAVE_WLR_PROTOCOLS_DIR ${WAYLAND_LAYER_SHELL_XML} DIRECTORY)
set(SHELLWAVE_TEST_PROTOCOLS_DIR ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
set(virtual_pointer_xml ${SHELLWAVE_WLR_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1.xml)
add_custom_command(
  OUTPUT ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1-client-protocol.h
    ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELLWAVE_TEST_PROTOCOLS_DIR}
  COMMAND ${WAYLAND_SCANNER} client-header ${virtual_pointer_xml}
    ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${virtual_pointer_xml}
    ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1-protocol.c
  DEPENDS ${virtual_pointer_xml}
  COMMENT "Generating the wlr-virtual-pointer-unstable-v1 protocol code"
  VERBATIM)
add_executable(virtual_pointer wayland/virtual_pointer.cpp
  ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1-protocol.c)
target_include_directories(virtual_pointer PRIVATE ${SHELLWAVE_TEST_PROTOCOLS_DIR})
target_link_libraries(virtual_pointer PRIVATE PkgConfig::WAYLAND)

# Compositors that are not right (fake_compositor.cpp): a socket that never
# answers, one that sends a message of length 0 or garbage, and a
# libwayland-server compositor whose outputs carry no names.  The
# layer-shell code is the one generated for the client (its interface
# tables serve both sides), with a server header of its own.
pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
set(layer_shell_server_header
  ${SHELLWAVE_TEST_PROTOCOLS_DIR}/wlr-layer-shell-unstable-v1-server-protocol.h)
add_custom_command(
  OUTPUT ${layer_shell_server_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELLWAVE_TEST_PROTOCOLS_DIR}
  COMMAND ${WAYLAND_SCANNER} server-header ${WAYLAND_LAYER_SHELL_XML} ${layer_shell_server_header}
  DEPENDS ${WAYLAND_LAYER_SHELL_XML}
  COMMENT "Generating the wlr-layer-shell-unstable-v1 server header"
  VERBATIM)
add_executable(fake_compositor wayland/fake_compositor.cpp ${layer_shell_server_header}
  ${SHELLWAVE_WAYLAND_GENERATED_DIR}/wlr-layer-shell-unstable-v1-protocol.c
  ${SHELLWAVE_WAYLAND_GENERATED_DIR}/xdg-shell-protocol.c)
target_include_directories(fake_compositor PRIVATE ${SHELLWAVE_TEST_PROTOCOLS_DIR})
target_link_libraries(fake_compositor PRIVATE PkgConfig::WAYLAND_SERVER)
