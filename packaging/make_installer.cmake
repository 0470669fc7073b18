# Stages the files of shellwave-setup.exe and runs makensis on shellwave.nsi:
# the exe and the screen saver without debug information (as in the zip),
# the three default data files, and README-win32.txt with Windows line ends.
# Run with cmake -P; DATA_FROM, EXE, SCR, STRIP, README, NSI, MAKENSIS, VERSION,
# STAGE and OUT are passed by the installer target.
set(DATA_FILES sp_txt1.raw kar.raw kar1.3d)
if(NOT DATA_FROM)
  message(FATAL_ERROR "installer: configure with -DSHELLWAVE_DATA_FROM=<folder with the default data>")
endif()
if(NOT MAKENSIS)
  message(FATAL_ERROR "installer: makensis not found (Debian package nsis)")
endif()
foreach(f ${DATA_FILES})
  if(NOT EXISTS ${DATA_FROM}/${f})
    message(FATAL_ERROR "installer: ${DATA_FROM}/${f} is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} ${SCR} DESTINATION ${STAGE})
foreach(program shellwave.exe shellwave.scr)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${STRIP} --strip-debug ${STAGE}/${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(f ${DATA_FILES})
  file(COPY ${DATA_FROM}/${f} DESTINATION ${STAGE})
endforeach()
file(READ ${README} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/README-win32.txt "${text}")

execute_process(COMMAND ${MAKENSIS} -V2 -NOCD
    -DSTAGE=${STAGE} -DVERSION=${VERSION} -DOUTFILE=${OUT} ${NSI}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Wrote ${OUT}")
