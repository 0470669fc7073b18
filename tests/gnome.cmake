# GNOME (tests/gnome/): the Shell extension's 45-and-later form loaded
# under gjs against stand-ins of the shell's modules, and the Wayland
# front-end and the extension under a real headless GNOME Shell 43 with two
# virtual monitors of different sizes, run by an unprivileged user in a
# mount namespace of its own, which needs root: otherwise those scripts exit
# 77, which CTest counts as skipped.  Grabs and the shell's log are kept in
# build/tests/gnome-shots.
shellwave_script_test(gnome_modules_form gnome 120 gnome/modules_form.sh
  ${SHELLWAVE_GNOME_EXTENSION_DIR}/modules/${SHELLWAVE_GNOME_UUID})
set(SHELLWAVE_GNOME_SHOTS ${CMAKE_BINARY_DIR}/tests/gnome-shots)
set(SHELLWAVE_GNOME_PICTURES ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:png_sums>
  $<TARGET_FILE:shellwave-render> ${SHELLWAVE_GNOME_SHOTS})
set(gnome_shell_tests gnome_saver gnome_idle)
foreach(mode saver idle)
  shellwave_script_test(gnome_${mode} "gnome;e2e" 300 gnome/${mode}.sh
    $<TARGET_FILE:shellwave-wayland> ${SHELLWAVE_GNOME_PICTURES})
endforeach()
# The extension from an install tree of this build: not in the sanitizer
# build, whose binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(gnome_wallpaper "gnome;install;e2e" 300 gnome/wallpaper.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:png_sums> $<TARGET_FILE:shellwave-render> ${SHELLWAVE_GNOME_SHOTS})
  list(APPEND gnome_shell_tests gnome_wallpaper)
endif()
set_tests_properties(${gnome_shell_tests} PROPERTIES SKIP_RETURN_CODE 77)
