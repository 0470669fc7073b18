# Included by make_zip.cmake and make_installer.cmake: checks that the three
# default data files are in DATA_FROM and stages them in STAGE beside the exe
# and the screen saver, both stripped of debug information.  WHAT names the
# target in messages; DATA_FROM, EXE, SCR, STRIP and STAGE come from it.
# WEB_PAGE, when given, is the web build's shellwave.html, staged too with
# its importer shellwave-import.js when that lies beside it, and the
# wallpaper hosts' packages (shellwave-wallpaper-engine.zip,
# shellwave-lively.zip and the Wallpaper Engine folder
# wallpaper-engine/shellwave/) when the web build made them; TOOL,
# when given, is shellwave-assets.exe, staged and stripped of every symbol.
set(DATA_FILES sp_txt1.raw kar.raw kar1.3d)
if(NOT DATA_FROM)
  message(FATAL_ERROR "${WHAT}: configure with -DSHELLWAVE_DATA_FROM=<folder with the default data>")
endif()
foreach(f ${DATA_FILES})
  if(NOT EXISTS ${DATA_FROM}/${f})
    message(FATAL_ERROR "${WHAT}: ${DATA_FROM}/${f} is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} ${SCR} ${TOOL} DESTINATION ${STAGE})
# The release exe carries no debug information.  strip would write the
# current time into the PE header; a fixed epoch keeps the bytes the same.
foreach(program shellwave.exe shellwave.scr)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${STRIP} --strip-debug ${STAGE}/${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The import tool loses its symbols too: the libraries' make up 7 of its
# 18 MB.
if(TOOL)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${STRIP} --strip-all ${STAGE}/shellwave-assets.exe COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(f ${DATA_FILES})
  file(COPY ${DATA_FROM}/${f} DESTINATION ${STAGE})
endforeach()
if(WEB_PAGE)
  if(NOT EXISTS ${WEB_PAGE})
    message(FATAL_ERROR "${WHAT}: the web page ${WEB_PAGE} is missing")
  endif()
  file(COPY ${WEB_PAGE} DESTINATION ${STAGE})
  # The page's model importer lies beside the page when it was built.
  get_filename_component(web_folder ${WEB_PAGE} DIRECTORY)
  if(EXISTS ${web_folder}/shellwave-import.js)
    file(COPY ${web_folder}/shellwave-import.js DESTINATION ${STAGE})
  endif()
  if(EXISTS ${web_folder}/shellwave-lively.zip)
    file(COPY ${web_folder}/shellwave-wallpaper-engine.zip ${web_folder}/shellwave-lively.zip
      ${web_folder}/wallpaper-engine DESTINATION ${STAGE})
  endif()
endif()
