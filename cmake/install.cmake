# Install rules (GNU install dirs, relocatable) and the Debian package.
#   cmake --install build --prefix P        (DESTDIR works too)
#   ninja -C build package                  -> shellwave_VERSION_amd64.deb
# The layout variables (SHELLWAVE_INSTALL_*, SHELLWAVE_*_FROM_*) are set in
# cmake/linux.cmake.  Installed executables find the program and the data
# relative to their own place, so nothing here bakes in the prefix.

set(SHELLWAVE_MAINTAINER "the shellwave developers <maintainers@users.noreply.c-seed-82828905.example>"
  CACHE STRING "Maintainer named in the Debian package and its changelog")
set(SHELLWAVE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The icon: frame 0 of the default data, rendered at build time.
set(SHELLWAVE_ICON ${SHELLWAVE_PACKAGING_DIR}/shellwave.png)
add_custom_command(OUTPUT ${SHELLWAVE_ICON}
  COMMAND shellwave-render --data ${SHELLWAVE_DATA_DIR} --frame 0 --size 256x256 --jobs 1
    --out ${SHELLWAVE_ICON}
  DEPENDS shellwave-render ${SHELLWAVE_DATA_FILES}
  COMMENT "Rendering the icon")

# Man pages, made at build time by help2man from each command's own --help
# and --version, so they always list the options the command has, plus the
# hand-written sections of packaging/man/PAGE.h2m (what --help cannot say).
# The page's date is the changelog's, so the bytes do not change from build
# to build.  Then the pages and the changelog are compressed as Debian wants
# them (gzip -9n: no name or time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(HELP2MAN_PROGRAM help2man REQUIRED)
set(SHELLWAVE_MAN_DATE_EPOCH 1797818400)  # the changelog's date, 21 Dec 2026
# Each page: its name, section and the target whose --help it comes from.
# The hack's page is in section 6, where screen savers live.
set(SHELLWAVE_MAN_PAGES shellwave.1 shellwave-render.1 shellwave-assets.1 shellwave-saver.6
  shellwave-wayland.1)
set(SHELLWAVE_MAN_TOOL_shellwave shellwave-launcher)
set(SHELLWAVE_MAN_TOOL_shellwave-render shellwave-render)
set(SHELLWAVE_MAN_TOOL_shellwave-assets shellwave-assets)
set(SHELLWAVE_MAN_TOOL_shellwave-saver shellwave-saver)
set(SHELLWAVE_MAN_TOOL_shellwave-wayland shellwave-wayland)
# The launcher passes the Wayland front-end's options on: its page lists them.
set(SHELLWAVE_MAN_PASSES_ON_shellwave shellwave-wayland)
set(SHELLWAVE_COMPRESSED)
foreach(file ${SHELLWAVE_MAN_PAGES})
  string(REGEX REPLACE "\\.[0-9]$" "" page ${file})
  string(REGEX REPLACE "^.*\\." "" section ${file})
  set(tool ${SHELLWAVE_MAN_TOOL_${page}})
  set(include ${PROJECT_SOURCE_DIR}/packaging/man/${page}.h2m)
  set(passes_on "")
  if(SHELLWAVE_MAN_PASSES_ON_${page})
    set(passes_on "$<TARGET_FILE:${SHELLWAVE_MAN_PASSES_ON_${page}}>")
  endif()
  add_custom_command(OUTPUT ${SHELLWAVE_PACKAGING_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SHELLWAVE_MAN_DATE_EPOCH}
      ${HELP2MAN_PROGRAM} --no-info --no-discard-stderr --section ${section} --include ${include}
        --output ${SHELLWAVE_PACKAGING_DIR}/${file}
        "sh ${PROJECT_SOURCE_DIR}/packaging/man/help_for_man.sh $<TARGET_FILE:${tool}> ${passes_on}"
    DEPENDS ${tool} ${SHELLWAVE_MAN_PASSES_ON_${page}} ${include}
      ${PROJECT_SOURCE_DIR}/packaging/man/help_for_man.sh
    COMMENT "Making the ${page} man page from its --help"
    VERBATIM)
  list(APPEND SHELLWAVE_COMPRESSED ${SHELLWAVE_PACKAGING_DIR}/${file}.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${SHELLWAVE_PACKAGING_DIR}/changelog @ONLY)
list(APPEND SHELLWAVE_COMPRESSED ${SHELLWAVE_PACKAGING_DIR}/changelog.gz)
foreach(compressed ${SHELLWAVE_COMPRESSED})
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9nf -k ${plain}
    DEPENDS ${plain})
endforeach()
add_custom_target(shellwave_install_files ALL DEPENDS ${SHELLWAVE_ICON} ${SHELLWAVE_COMPRESSED})

# The licence, in Debian's machine-readable copyright format (the MIT text
# under its Debian name, Expat).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE SHELLWAVE_LICENSE)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" SHELLWAVE_LICENSE_BODY "${SHELLWAVE_LICENSE}")
string(REGEX REPLACE "\n+$" "" SHELLWAVE_LICENSE_BODY "${SHELLWAVE_LICENSE_BODY}")
string(REPLACE "\n\n" "\n.\n" SHELLWAVE_LICENSE_BODY "${SHELLWAVE_LICENSE_BODY}")
string(REPLACE "\n" "\n " SHELLWAVE_LICENSE_BODY "${SHELLWAVE_LICENSE_BODY}")
file(WRITE ${SHELLWAVE_PACKAGING_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: shellwave

Files: *
Copyright: 2026 the shellwave developers
License: Expat
 ${SHELLWAVE_LICENSE_BODY}
")

# What installs.
# The program and its Wayland modes, which the launcher runs.
install(TARGETS shellwave shellwave-wayland RUNTIME DESTINATION ${SHELLWAVE_INSTALL_LIBEXECDIR})
install(TARGETS shellwave-launcher shellwave-render shellwave-assets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SHELLWAVE_DATA_FILES} DESTINATION ${SHELLWAVE_INSTALL_DATADIR})
# The web page (cmake/web_page.cmake says which).
if(SHELLWAVE_INSTALLED_WEB_PAGE)
  install(FILES ${SHELLWAVE_INSTALLED_WEB_PAGE} DESTINATION ${SHELLWAVE_INSTALL_DATADIR}/web)
endif()
# Its model importer, beside it (cmake/web_importer.cmake).
if(SHELLWAVE_INSTALLED_WEB_IMPORTER)
  install(FILES ${SHELLWAVE_INSTALLED_WEB_IMPORTER} DESTINATION ${SHELLWAVE_INSTALL_DATADIR}/web)
endif()
# Its manifest, service worker and icons, and the wallpaper hosts' packages
# (cmake/web_hosts.cmake).
if(SHELLWAVE_INSTALLED_WEB_FILES)
  install(FILES ${SHELLWAVE_INSTALLED_WEB_FILES} DESTINATION ${SHELLWAVE_INSTALL_DATADIR}/web)
  install(DIRECTORY ${SHELLWAVE_INSTALLED_WEB_FOLDER} DESTINATION ${SHELLWAVE_INSTALL_DATADIR}/web)
endif()
foreach(file ${SHELLWAVE_MAN_PAGES})
  string(REGEX REPLACE "^.*\\." "" section ${file})
  install(FILES ${SHELLWAVE_PACKAGING_DIR}/${file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/shellwave.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SHELLWAVE_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# The GNOME Shell extension, in the form for SHELLWAVE_GNOME_SHELL
# (cmake/gnome_extension.cmake).
install(DIRECTORY ${SHELLWAVE_GNOME_INSTALLED} DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
install(FILES ${SHELLWAVE_PACKAGING_DIR}/copyright ${SHELLWAVE_PACKAGING_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package, from the same install rules (every install() rule of
# the project lands in it).  Depends come from the binaries' shared-library
# needs through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shellwave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SHELLWAVE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps CPack would quietly make a package with no Depends:
# the package target fails instead.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/linux/check_depends.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_ENHANCES xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "full-screen real-time 3D animation of shells and rippling meshes
Four additively blended, textured sphere shells turn around the viewer while
three translucent copies of a textured mesh, stretched by travelling sine
ripples, turn under a drifting camera, until Escape is pressed. The picture is
drawn with OpenGL 1.1 and GLU.

The package holds the shellwave command with its default data, and two tools:
shellwave-render draws the same frames without a display (PNG files, a video
through ffmpeg, contact sheets, OBJ exports), shellwave-assets makes a data
folder from a 3D model of any common format (glTF, OBJ, FBX, Collada, 3DS,
PLY, STL, Blender and more) with its PNG or JPEG textures, converts pictures
and inspects data files. The XScreenSaver hack shellwave-saver shows the
animation as a screen saver. On Wayland desktops the animation runs natively,
and shellwave --saver, --wallpaper and --idle show it as a screen saver on
every output, as a live wallpaper, or whenever the seat has been idle.")
include(CPack)
