# The Wayland front-end (shellwave-wayland) and the Wayland half of the
# program's platform choice.  The protocol code is generated at build time
# by wayland-scanner from the protocol files Debian installs:
#   xdg-shell, ext-idle-notify-v1      wayland-protocols
#   org_kde_kwin_idle (idle.xml)       plasma-wayland-protocols
#   wlr-layer-shell-unstable-v1 (v4)   librust-wayland-protocols-dev, the only
#                                      bookworm package that ships it
# Nothing of a protocol is written by hand or kept in the tree.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl)
# The keyboard's keymap, to tell which key was pressed.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER_FROM_PC wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS ${WAYLAND_SCANNER_FROM_PC} REQUIRED)
if(NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols is not installed (scripts/install-deps.sh)")
endif()
find_file(WAYLAND_KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
file(GLOB WAYLAND_LAYER_SHELL_CANDIDATES
  /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable/wlr-layer-shell-unstable-v1.xml)
list(SORT WAYLAND_LAYER_SHELL_CANDIDATES)
list(POP_BACK WAYLAND_LAYER_SHELL_CANDIDATES WAYLAND_LAYER_SHELL_XML)
set(WAYLAND_LAYER_SHELL_XML ${WAYLAND_LAYER_SHELL_XML} CACHE FILEPATH
  "wlr-layer-shell-unstable-v1.xml (from librust-wayland-protocols-dev)")
if(NOT WAYLAND_KDE_IDLE_XML OR NOT EXISTS "${WAYLAND_LAYER_SHELL_XML}")
  message(FATAL_ERROR "the Wayland protocol files of plasma-wayland-protocols and "
    "librust-wayland-protocols-dev are missing (scripts/install-deps.sh)")
endif()

# Each protocol: its name (the generated files' stem) and its XML file.
set(SHELLWAVE_WAYLAND_PROTOCOLS
  "xdg-shell|${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml"
  "ext-idle-notify-v1|${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml"
  "kde-idle|${WAYLAND_KDE_IDLE_XML}"
  "wlr-layer-shell-unstable-v1|${WAYLAND_LAYER_SHELL_XML}")
set(SHELLWAVE_WAYLAND_GENERATED_DIR ${PROJECT_BINARY_DIR}/wayland)
set(SHELLWAVE_WAYLAND_PROTOCOL_SOURCES)
foreach(entry ${SHELLWAVE_WAYLAND_PROTOCOLS})
  string(REPLACE "|" ";" entry ${entry})
  list(GET entry 0 stem)
  list(GET entry 1 xml)
  set(header ${SHELLWAVE_WAYLAND_GENERATED_DIR}/${stem}-client-protocol.h)
  set(code ${SHELLWAVE_WAYLAND_GENERATED_DIR}/${stem}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELLWAVE_WAYLAND_GENERATED_DIR}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "Generating the ${stem} protocol code"
    VERBATIM)
  list(APPEND SHELLWAVE_WAYLAND_PROTOCOL_SOURCES ${header} ${code})
endforeach()
add_library(shellwave_wayland_protocols STATIC ${SHELLWAVE_WAYLAND_PROTOCOL_SOURCES})
target_include_directories(shellwave_wayland_protocols PUBLIC ${SHELLWAVE_WAYLAND_GENERATED_DIR})
target_link_libraries(shellwave_wayland_protocols PUBLIC PkgConfig::WAYLAND)
# Generated C, not ours: no warnings of the project's level.
target_compile_options(shellwave_wayland_protocols PRIVATE -w)

# The Wayland platform (full-screen program, window, saver, wallpaper).
add_library(shellwave_wayland_platform STATIC src/display/wayland/connection.cpp
  src/display/wayland/seat.cpp src/display/wayland/outputs.cpp src/display/wayland/surfaces.cpp
  src/display/wayland/platform.cpp src/display/wayland/hosted.cpp src/display/egl_context.cpp src/display/platform_rule_linux.cpp
  ${SHELLWAVE_PACER_SOURCES})
target_link_libraries(shellwave_wayland_platform PUBLIC shellwave_core shellwave_wayland_protocols
  PkgConfig::XKBCOMMON OpenGL::EGL)

# shellwave-wayland: the Wayland modes, and the idle daemon that starts the
# saver when the seat has been idle.
# On GNOME the daemon asks mutter's idle monitor on the session bus, through
# sd-bus (libsystemd).
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
add_executable(shellwave-wayland src/frontends/wayland.cpp src/frontends/wayland/idle_daemon.cpp
  src/frontends/wayland/mutter_idle.cpp src/frontends/wayland/display_lock.cpp
  ${SHELLWAVE_LOOP_SOURCES})
target_link_libraries(shellwave-wayland PRIVATE shellwave_wayland_platform shellwave_data_location
  CLI11::CLI11 PkgConfig::SYSTEMD)
