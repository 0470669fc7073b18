# What installs: the tree `cmake --install` makes (under Xvfb for the
# launcher), the Debian package's contents and lintian's verdict, and (as
# root only: it changes the machine, so it runs alone and refuses to touch a
# shellwave that is there already) the package installed with apt-get, used
# and purged.  With a web page, both check it is installed as built.  Not
# in the sanitizer build, whose binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(install_tree "install;e2e" 600 install/test_install_tree.sh
    ${CMAKE_BINARY_DIR} $<TARGET_FILE:x11_tool> ${PROJECT_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/install-shots
    "${SHELLWAVE_INSTALLED_WEB_PAGE}")
  shellwave_script_test(package_contents install 600 install/test_package_contents.sh
    ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} "${SHELLWAVE_INSTALLED_WEB_PAGE}")
  add_test(NAME package_install COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/test-package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_install PROPERTIES TIMEOUT 900 LABELS "install;root" RUN_SERIAL ON
    SKIP_RETURN_CODE 77)
endif()

# The man pages made from the commands' --help show every option of every
# command and subcommand.
if(NOT SHELLWAVE_SANITIZE)
  shellwave_script_test(man_pages install 120 install/test_man_pages.sh ${CMAKE_BINARY_DIR}/packaging
    shellwave.1=$<TARGET_FILE:shellwave-launcher>
    shellwave-render.1=$<TARGET_FILE:shellwave-render>
    shellwave-assets.1=$<TARGET_FILE:shellwave-assets>
    shellwave-saver.6=$<TARGET_FILE:shellwave-saver>)
endif()
