# What installs: the tree `cmake --install` makes (under Xvfb for the
# launcher), and the Debian package's contents and lintian's verdict.  The
# package's own install and purge need root and change the machine, so they
# are scripts/test-package.sh, not a test here.  Not in the sanitizer build,
# whose binaries nobody installs.
if(NOT SHELLWAVE_SANITIZE)
  add_test(NAME install_tree
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/test_install_tree.sh
      ${CMAKE_BINARY_DIR} $<TARGET_FILE:x11_tool> ${PROJECT_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/install-shots)
  set_tests_properties(install_tree PROPERTIES TIMEOUT 600)
  add_test(NAME package_contents
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/test_package_contents.sh
      ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(package_contents PROPERTIES TIMEOUT 600)
endif()

# The man pages made from the commands' --help show every option of every
# command and subcommand.
if(NOT SHELLWAVE_SANITIZE)
  add_test(NAME man_pages
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/test_man_pages.sh ${CMAKE_BINARY_DIR}/packaging 1
      shellwave=$<TARGET_FILE:shellwave-launcher>
      shellwave-render=$<TARGET_FILE:shellwave-render>
      shellwave-assets=$<TARGET_FILE:shellwave-assets>)
endif()
