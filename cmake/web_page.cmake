# The web page from the Linux build: when Debian's emscripten is there
# (emcmake on the PATH), the web build (cmake/web.cmake) is configured and
# built into build/web as a step of this build, with this build's default
# data, so that the page is installed and packaged with the rest
# (share/shellwave/web/shellwave.html) and its tests run from this build's
# CTest (label web).
#
#   -DSHELLWAVE_WEB=OFF        no page (the default without emcmake, and in
#                              the sanitizer and fuzzing builds)
#   -DSHELLWAVE_WEB_JOBS=N     build jobs of the web build (default 4)
#   -DSHELLWAVE_WEB_IMPORTER=OFF  the page without its model importer
#                              (shellwave-import.js, whose libraries
#                              scripts/build-deps.sh emscripten builds)
#
# `emcmake cmake -S . -B build/web` keeps building the page on its own.
find_program(SHELLWAVE_EMCMAKE emcmake)
if(SHELLWAVE_EMCMAKE AND NOT SHELLWAVE_SANITIZE AND NOT SHELLWAVE_FUZZ)
  set(web_default ON)
else()
  set(web_default OFF)
endif()
option(SHELLWAVE_WEB "Build the web page with Emscripten (emcmake) into build/web" ${web_default})
set(SHELLWAVE_WEB_JOBS 4 CACHE STRING "Build jobs of the web build")
option(SHELLWAVE_WEB_IMPORTER "Build the page's model importer (shellwave-import.js) too" ON)

# The page that installs (SHELLWAVE_INSTALLED_WEB_PAGE, empty for none):
# this build's, or without it one named by -DSHELLWAVE_WEB_PAGE=FILE (from
# a web build of its own); and its model importer beside it
# (SHELLWAVE_INSTALLED_WEB_IMPORTER, empty for none); and the files the web
# build makes beside it (cmake/web_hosts.cmake): the manifest, service
# worker and icons, the wallpaper hosts' zips (SHELLWAVE_INSTALLED_WEB_FILES)
# and the Wallpaper Engine folder (SHELLWAVE_INSTALLED_WEB_FOLDER), empty
# when there are none.
set(SHELLWAVE_WEB_PAGE "" CACHE FILEPATH "Without SHELLWAVE_WEB: a built shellwave.html, installed if given")
set(SHELLWAVE_INSTALLED_WEB_PAGE "")
set(SHELLWAVE_INSTALLED_WEB_IMPORTER "")
set(SHELLWAVE_INSTALLED_WEB_FILES "")
set(SHELLWAVE_INSTALLED_WEB_FOLDER "")
set(web_host_names shellwave.webmanifest shellwave-sw.js shellwave-192.png shellwave-512.png
  shellwave-wallpaper-engine.zip shellwave-lively.zip)
if(NOT SHELLWAVE_WEB)
  if(SHELLWAVE_WEB_PAGE)
    if(NOT EXISTS ${SHELLWAVE_WEB_PAGE})
      message(FATAL_ERROR "SHELLWAVE_WEB_PAGE: ${SHELLWAVE_WEB_PAGE} is not there (build the page first)")
    endif()
    set(SHELLWAVE_INSTALLED_WEB_PAGE ${SHELLWAVE_WEB_PAGE})
    get_filename_component(web_folder ${SHELLWAVE_WEB_PAGE} DIRECTORY)
    if(EXISTS ${web_folder}/shellwave-import.js)
      set(SHELLWAVE_INSTALLED_WEB_IMPORTER ${web_folder}/shellwave-import.js)
    endif()
    if(EXISTS ${web_folder}/shellwave-lively.zip)
      list(TRANSFORM web_host_names PREPEND ${web_folder}/ OUTPUT_VARIABLE SHELLWAVE_INSTALLED_WEB_FILES)
      set(SHELLWAVE_INSTALLED_WEB_FOLDER ${web_folder}/wallpaper-engine)
    endif()
  endif()
  return()
endif()
if(NOT SHELLWAVE_EMCMAKE)
  message(FATAL_ERROR "SHELLWAVE_WEB is on, and there is no emcmake: install Debian's emscripten "
    "(scripts/install-deps.sh) or configure with -DSHELLWAVE_WEB=OFF")
endif()

set(SHELLWAVE_WEB_BUILD ${CMAKE_BINARY_DIR}/web)
set(SHELLWAVE_INSTALLED_WEB_PAGE ${SHELLWAVE_WEB_BUILD}/shellwave.html)
list(TRANSFORM web_host_names PREPEND ${SHELLWAVE_WEB_BUILD}/ OUTPUT_VARIABLE SHELLWAVE_INSTALLED_WEB_FILES)
set(SHELLWAVE_INSTALLED_WEB_FOLDER ${SHELLWAVE_WEB_BUILD}/wallpaper-engine)
set(web_byproducts ${SHELLWAVE_WEB_BUILD}/shellwave.html ${SHELLWAVE_WEB_BUILD}/numbers_digest.js
  ${SHELLWAVE_INSTALLED_WEB_FILES})
if(SHELLWAVE_WEB_IMPORTER)
  set(SHELLWAVE_INSTALLED_WEB_IMPORTER ${SHELLWAVE_WEB_BUILD}/shellwave-import.js)
  list(APPEND web_byproducts ${SHELLWAVE_INSTALLED_WEB_IMPORTER})
endif()

# The web build's own ninja sees every change of the sources, so it runs on
# every build of this one (doing nothing when nothing changed); it takes the
# data from this build, made first, and its shellwave-render draws the
# icons and the previews.
include(ExternalProject)
ExternalProject_Add(shellwave_web_page
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${SHELLWAVE_WEB_BUILD}
  STAMP_DIR ${CMAKE_BINARY_DIR}/web-stamp
  TMP_DIR ${CMAKE_BINARY_DIR}/web-stamp/tmp
  CONFIGURE_COMMAND ${SHELLWAVE_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHELLWAVE_LINUX_BUILD=${CMAKE_BINARY_DIR}
    -DSHELLWAVE_WEB_IMPORTER=${SHELLWAVE_WEB_IMPORTER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${SHELLWAVE_WEB_JOBS}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${web_byproducts}
  INSTALL_COMMAND ""
  DEPENDS default_data shellwave-render)
