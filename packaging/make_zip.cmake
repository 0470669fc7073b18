# Stages and packs shellwave-win32.zip: the exe, the screen saver, the three
# default data files, README-win32.txt and, when staged, the import tool
# shellwave-assets.exe and the web page shellwave.html with its importer
# shellwave-import.js and the wallpaper hosts' packages, in one folder
# shellwave-win32/.
# Run with cmake -P; DATA_FROM, EXE, SCR, STRIP, README, STAGE and ZIP are passed
# by the package_zip target.
set(WHAT package_zip)
include(${CMAKE_CURRENT_LIST_DIR}/stage_windows.cmake)
find_program(ZIP_PROGRAM zip REQUIRED)
file(COPY ${README} DESTINATION ${STAGE})

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(folder ${STAGE} NAME)
set(tool)
if(EXISTS ${STAGE}/shellwave-assets.exe)
  set(tool ${folder}/shellwave-assets.exe)
endif()
set(web_page)
if(EXISTS ${STAGE}/shellwave.html)
  set(web_page ${folder}/shellwave.html)
endif()
if(EXISTS ${STAGE}/shellwave-import.js)
  list(APPEND web_page ${folder}/shellwave-import.js)
endif()
# The wallpaper hosts' packages and the Wallpaper Engine folder.
if(EXISTS ${STAGE}/shellwave-lively.zip)
  list(APPEND web_page ${folder}/shellwave-wallpaper-engine.zip ${folder}/shellwave-lively.zip
    ${folder}/wallpaper-engine/shellwave/project.json ${folder}/wallpaper-engine/shellwave/shellwave.html
    ${folder}/wallpaper-engine/shellwave/preview.png)
endif()
file(REMOVE ${ZIP})
# Binary files as they are; the text with Windows line ends (-l).
execute_process(COMMAND ${ZIP_PROGRAM} -X -q ${ZIP}
    ${folder}/shellwave.exe ${folder}/shellwave.scr ${folder}/sp_txt1.raw ${folder}/kar.raw ${folder}/kar1.3d
    ${tool} ${web_page}
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZIP_PROGRAM} -X -q -l ${ZIP} ${folder}/README-win32.txt
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Wrote ${ZIP}")
