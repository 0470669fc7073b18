# GNOME (tests/gnome/): the Shell extension's 45-and-later form loaded
# under gjs against stand-ins of the shell's modules, and the extension and
# the Wayland front-end under a real headless GNOME Shell 43 with two
# virtual monitors of different sizes, run by an unprivileged user in a
# mount namespace of its own (so only as root; tests/gnome/lib.sh).
shellwave_script_test(gnome_modules_form gnome 120 gnome/modules_form.sh
  ${SHELLWAVE_GNOME_EXTENSION_DIR}/modules/${SHELLWAVE_GNOME_UUID})
