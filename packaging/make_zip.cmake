# Stages and packs shellwave-win32.zip: the exe, the screen saver, the three
# default data files and README-win32.txt, in one folder shellwave-win32/.
# Run with cmake -P; DATA_FROM, EXE, SCR, STRIP, README, STAGE and ZIP are passed
# by the package_zip target.
set(DATA_FILES sp_txt1.raw kar.raw kar1.3d)
if(NOT DATA_FROM)
  message(FATAL_ERROR "package_zip: configure with -DSHELLWAVE_DATA_FROM=<folder with the default data>")
endif()
foreach(f ${DATA_FILES})
  if(NOT EXISTS ${DATA_FROM}/${f})
    message(FATAL_ERROR "package_zip: ${DATA_FROM}/${f} is missing")
  endif()
endforeach()
find_program(ZIP_PROGRAM zip REQUIRED)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} ${SCR} DESTINATION ${STAGE})
# The release exe carries no debug information.  strip would write the
# current time into the PE header; a fixed epoch keeps the bytes the same.
foreach(program shellwave.exe shellwave.scr)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${STRIP} --strip-debug ${STAGE}/${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(f ${DATA_FILES})
  file(COPY ${DATA_FROM}/${f} DESTINATION ${STAGE})
endforeach()
file(COPY ${README} DESTINATION ${STAGE})

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(folder ${STAGE} NAME)
file(REMOVE ${ZIP})
# Binary files as they are; the text with Windows line ends (-l).
execute_process(COMMAND ${ZIP_PROGRAM} -X -q ${ZIP}
    ${folder}/shellwave.exe ${folder}/shellwave.scr ${folder}/sp_txt1.raw ${folder}/kar.raw ${folder}/kar1.3d
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZIP_PROGRAM} -X -q -l ${ZIP} ${folder}/README-win32.txt
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Wrote ${ZIP}")
