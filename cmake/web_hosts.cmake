# Beside the page (included by cmake/web.cmake), from the page itself and
# frames of the animation that the Linux build's shellwave-render draws:
#
#   shellwave.webmanifest, shellwave-sw.js, shellwave-192.png, shellwave-512.png
#       the page installable and offline when served over http(s)
#   wallpaper-engine/shellwave/         a Wallpaper Engine web wallpaper:
#       project.json, shellwave.html, preview.png
#   shellwave-wallpaper-engine.zip      that folder, zipped
#   shellwave-lively.zip                a Lively Wallpaper package:
#       LivelyInfo.json, LivelyProperties.json, shellwave.html, thumbnail.png,
#       preview.png, and the page's manifest, worker and icons, since Lively
#       serves the page over https (made in lively/)
#
# The packages hold the built page byte for byte (no page of their own);
# their metadata lies in packaging/web-hosts/.
set(SHELLWAVE_WEB_RENDER ${SHELLWAVE_LINUX_BUILD}/shellwave-render)
set(web_out ${CMAKE_BINARY_DIR})
set(web_sources ${PROJECT_SOURCE_DIR}/src/frontends/web)
set(host_sources ${PROJECT_SOURCE_DIR}/packaging/web-hosts)

# Pictures: name, clock value, size.
set(web_pictures
  "shellwave-192.png 0 192x192"
  "shellwave-512.png 0 512x512"
  "wallpaper-engine-preview.png 0 512x512"
  "lively-thumbnail.png 0 384x216"
  "lively-preview.png 2571 640x360")
set(web_picture_files)
foreach(entry ${web_pictures})
  separate_arguments(entry)
  list(GET entry 0 name)
  list(GET entry 1 clock)
  list(GET entry 2 size)
  add_custom_command(OUTPUT ${web_out}/pictures/${name}
    COMMAND ${SHELLWAVE_WEB_RENDER} --data ${SHELLWAVE_WEB_DATA} --frame ${clock} --size ${size} --jobs 1
      --out ${web_out}/pictures/${name}
    DEPENDS ${SHELLWAVE_WEB_RENDER} ${SHELLWAVE_WEB_DATA}/sp_txt1.raw ${SHELLWAVE_WEB_DATA}/kar.raw
      ${SHELLWAVE_WEB_DATA}/kar1.3d
    COMMENT "Rendering ${name}"
    VERBATIM)
  list(APPEND web_picture_files ${web_out}/pictures/${name})
endforeach()

set(SHELLWAVE_WEB_HOST_FILES
  ${web_out}/shellwave.webmanifest ${web_out}/shellwave-sw.js
  ${web_out}/shellwave-192.png ${web_out}/shellwave-512.png
  ${web_out}/shellwave-wallpaper-engine.zip ${web_out}/shellwave-lively.zip)
add_custom_command(OUTPUT ${SHELLWAVE_WEB_HOST_FILES}
    ${web_out}/wallpaper-engine/shellwave/project.json ${web_out}/wallpaper-engine/shellwave/shellwave.html
    ${web_out}/wallpaper-engine/shellwave/preview.png
  COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:shellwave_web> -DWEB_SOURCES=${web_sources}
    -DHOST_SOURCES=${host_sources} -DPICTURES=${web_out}/pictures -DOUT=${web_out}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_web_hosts.cmake
  DEPENDS shellwave_web ${web_picture_files} ${PROJECT_SOURCE_DIR}/packaging/make_web_hosts.cmake
    ${web_sources}/shellwave.webmanifest ${web_sources}/shellwave-sw.js
    ${host_sources}/project.json ${host_sources}/LivelyInfo.json ${host_sources}/LivelyProperties.json
  COMMENT "Making the page's manifest and the wallpaper hosts' packages"
  VERBATIM)
add_custom_target(shellwave_web_hosts ALL DEPENDS ${SHELLWAVE_WEB_HOST_FILES})
