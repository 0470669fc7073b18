# The web build (Emscripten): the animation as one self-contained page,
# shellwave.html, with the wasm and the default data inside, over our own
# GL 1.1 + GLU layer on WebGL (src/display/webgl/).
#
#   emcmake cmake -S . -B build/web -G Ninja [-DSHELLWAVE_LINUX_BUILD=build]
#   ninja -C build/web
#
# The default data are the Linux build's (its shellwave-assets defaults
# output, the same bytes as everywhere), so the Linux build comes first.  Its
# numbers_digest and shellwave-render are what the web tests compare with.
set(SHELLWAVE_LINUX_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
  "The Linux build: its data/ goes into the page, its tools check the page")
set(SHELLWAVE_WEB_DATA ${SHELLWAVE_LINUX_BUILD}/data)
foreach(name sp_txt1.raw kar.raw kar1.3d)
  if(NOT EXISTS ${SHELLWAVE_WEB_DATA}/${name})
    message(FATAL_ERROR "The web page takes the default data from the Linux build, and "
      "${SHELLWAVE_WEB_DATA}/${name} is not there: build it first "
      "(cmake -S . -B build -G Ninja && ninja -C build) or name another with "
      "-DSHELLWAVE_LINUX_BUILD=DIR")
  endif()
endforeach()

# Debian's emscripten runs its JavaScript tools (the optimiser on acorn and
# so on) with node on Debian's own node modules, which node finds only
# through NODE_PATH: set for every link.
set(SHELLWAVE_NODE_PATH /usr/share/nodejs CACHE PATH "Where Debian's node modules are")
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${SHELLWAVE_NODE_PATH})

# The same optimisation as the desktop, without debug information, which
# would only make the page larger.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")

# The core's <GL/gl.h> and <GL/glu.h> lead to our layer's header, ahead of
# Emscripten's own GL headers.
include(${PROJECT_SOURCE_DIR}/src/display/webgl/webgl_layer.cmake)
target_include_directories(shellwave_core_objects BEFORE PUBLIC ${SHELLWAVE_WEBGL_GL_INCLUDE})
target_include_directories(shellwave_core BEFORE PUBLIC ${SHELLWAVE_WEBGL_GL_INCLUDE})

set(SHELLWAVE_WEB_SHELL ${PROJECT_SOURCE_DIR}/src/frontends/web/shell.html)
set(SHELLWAVE_WEB_IMPORT_JS ${PROJECT_SOURCE_DIR}/src/frontends/web/import.js)
set(SHELLWAVE_WEB_HOSTS_JS ${PROJECT_SOURCE_DIR}/src/frontends/web/hosts.js)
set(SHELLWAVE_WEB_SERVICES_JS ${PROJECT_SOURCE_DIR}/src/frontends/web/page_services.js)
add_executable(shellwave_web src/frontends/web.cpp src/display/platform_web.cpp ${SHELLWAVE_PACER_SOURCES}
  ${SHELLWAVE_LOOP_SOURCES} ${SHELLWAVE_WEBGL_LAYER_SOURCES})
target_link_libraries(shellwave_web PRIVATE shellwave_core)
set_target_properties(shellwave_web PROPERTIES OUTPUT_NAME shellwave SUFFIX .html
  LINK_DEPENDS "${SHELLWAVE_WEB_SHELL};${SHELLWAVE_WEB_IMPORT_JS};${SHELLWAVE_WEB_HOSTS_JS};${SHELLWAVE_WEB_SERVICES_JS};${SHELLWAVE_WEB_DATA}/sp_txt1.raw;${SHELLWAVE_WEB_DATA}/kar.raw;${SHELLWAVE_WEB_DATA}/kar1.3d")
target_link_options(shellwave_web PRIVATE
  # One file: the wasm inside the page, base64, and the data inside the wasm.
  "SHELL:-s SINGLE_FILE=1"
  "SHELL:--embed-file ${SHELLWAVE_WEB_DATA}/sp_txt1.raw@/shellwave/sp_txt1.raw"
  "SHELL:--embed-file ${SHELLWAVE_WEB_DATA}/kar.raw@/shellwave/kar.raw"
  "SHELL:--embed-file ${SHELLWAVE_WEB_DATA}/kar1.3d@/shellwave/kar1.3d"
  "SHELL:--shell-file ${SHELLWAVE_WEB_SHELL}"
  # A model dropped onto the page goes to the importer (cmake/web_importer.cmake).
  "SHELL:--pre-js ${SHELLWAVE_WEB_IMPORT_JS}"
  # Pauses and frame-rate caps from the page's hosts (wallpaper programs,
  # a hidden tab).
  "SHELL:--pre-js ${SHELLWAVE_WEB_HOSTS_JS}"
  # The entry's services: options, the message line, fetches, drops.
  "SHELL:--js-library ${SHELLWAVE_WEB_SERVICES_JS}"
  # The frame wait hands the browser its event loop back (platform_web.cpp):
  # only the functions on the way to a wait are instrumented.  The waits are
  # reached through function pointers in two places only, so only the two
  # functions that make those calls have their indirect calls instrumented
  # (the add-list): the frame loop's call of await_frame, in main, into
  # which the optimiser inlines run_animation, its one caller, at -O2 (an
  # unoptimised build would have to name run_animation(Platform.const#));
  # and the page's own await_frame (page_await_frame in web.cpp), which
  # calls the platform's through its table.  The page's tests fail when this
  # is wrong.  The waits written in EM_ASYNC_JS are known to Asyncify by
  # their names; the fetch of the entry's services is a library function,
  # named here.
  "SHELL:-s ASYNCIFY=1" "SHELL:-s ASYNCIFY_IGNORE_INDIRECT=1"
  "SHELL:-s ASYNCIFY_ADD=main,page_await_frame"
  "SHELL:-s ASYNCIFY_IMPORTS=web_fetch_file"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=1"
  # Emscripten's HTML minifier fails on this version at -O2.
  "SHELL:-s MINIFY_HTML=0")

include(${PROJECT_SOURCE_DIR}/cmake/web_importer.cmake)
# The page's manifest, service worker and icons, and its packages for the
# wallpaper hosts, beside the page.
include(${PROJECT_SOURCE_DIR}/cmake/web_hosts.cmake)

enable_testing()

# The numbers digest of the same core objects, for node, against the Linux
# build's: bit for bit; and the page in headless Chromium (tests/web).
add_executable(numbers_digest_wasm tests/wine/numbers_digest.cpp tests/wine/digest_gl.cpp
  ${SHELLWAVE_LOOP_SOURCES})
# The stand-ins are declared by the layer's header, which has no calling
# convention macro.
target_compile_definitions(numbers_digest_wasm PRIVATE APIENTRY=)
target_link_libraries(numbers_digest_wasm PRIVATE shellwave_core)
set_target_properties(numbers_digest_wasm PROPERTIES OUTPUT_NAME numbers_digest SUFFIX .js)
target_link_options(numbers_digest_wasm PRIVATE
  "SHELL:-s NODERAWFS=1" "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s SINGLE_FILE=1" "SHELL:-s ENVIRONMENT=node")
include(${PROJECT_SOURCE_DIR}/tests/web/web_tests.cmake)
shellwave_web_tests($<TARGET_FILE:shellwave_web> $<TARGET_FILE:numbers_digest_wasm>
  ${SHELLWAVE_LINUX_BUILD} ${SHELLWAVE_WEB_DATA} ${CMAKE_BINARY_DIR})
