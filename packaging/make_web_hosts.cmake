# Run by cmake/web_hosts.cmake (cmake -P): the page's manifest, service
# worker and icons beside it in OUT, and the wallpaper hosts' packages, each
# holding PAGE as it is.  PICTURES is the folder of the rendered frames.
foreach(var PAGE WEB_SOURCES HOST_SOURCES PICTURES OUT)
  if(NOT ${var})
    message(FATAL_ERROR "make_web_hosts: ${var} is not set")
  endif()
endforeach()

file(COPY ${WEB_SOURCES}/shellwave.webmanifest ${WEB_SOURCES}/shellwave-sw.js
  ${PICTURES}/shellwave-192.png ${PICTURES}/shellwave-512.png DESTINATION ${OUT})

# A folder with its files under the names given (pairs: source, name); the
# names, in that order, go into the variable names_var.
function(make_folder folder names_var)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  set(pairs ${ARGN})
  set(names)
  while(pairs)
    list(POP_FRONT pairs from name)
    file(COPY_FILE ${from} ${folder}/${name})
    list(APPEND names ${name})
  endwhile()
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

# A zip of the named entries of a folder, with a fixed time stamp so the
# bytes do not change from build to build.
function(make_zip zip folder)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2026-12-21 00:00:00 UTC" ${ARGN}
    WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Wallpaper Engine: the folder shellwave/ to put into its projects/myprojects/,
# zipped with the folder in it.
file(REMOVE_RECURSE ${OUT}/wallpaper-engine)
make_folder(${OUT}/wallpaper-engine/shellwave names
  ${HOST_SOURCES}/project.json project.json
  ${PAGE} shellwave.html
  ${PICTURES}/wallpaper-engine-preview.png preview.png)
list(TRANSFORM names PREPEND shellwave/)
make_zip(${OUT}/shellwave-wallpaper-engine.zip ${OUT}/wallpaper-engine ${names})

# Lively: the files at the zip's top, as Lively imports them.  Lively serves
# the page over https, so the page asks for its manifest and service worker
# there too: they come along, with the manifest's icons.
make_folder(${OUT}/lively names
  ${HOST_SOURCES}/LivelyInfo.json LivelyInfo.json
  ${HOST_SOURCES}/LivelyProperties.json LivelyProperties.json
  ${PAGE} shellwave.html
  ${PICTURES}/lively-thumbnail.png thumbnail.png
  ${PICTURES}/lively-preview.png preview.png
  ${WEB_SOURCES}/shellwave.webmanifest shellwave.webmanifest
  ${WEB_SOURCES}/shellwave-sw.js shellwave-sw.js
  ${PICTURES}/shellwave-192.png shellwave-192.png
  ${PICTURES}/shellwave-512.png shellwave-512.png)
make_zip(${OUT}/shellwave-lively.zip ${OUT}/lively ${names})
