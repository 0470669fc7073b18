# Stages the files of shellwave-setup.exe and runs makensis on shellwave.nsi:
# the exe and the screen saver without debug information (as in the zip),
# the import tool when built, the three default data files, and README-win32.txt with Windows line ends.
# Run with cmake -P; DATA_FROM, EXE, SCR, STRIP, README, NSI, MAKENSIS, VERSION,
# STAGE and OUT are passed by the installer target.
if(NOT MAKENSIS)
  message(FATAL_ERROR "installer: makensis not found (Debian package nsis)")
endif()
set(WHAT installer)
include(${CMAKE_CURRENT_LIST_DIR}/stage_windows.cmake)
file(READ ${README} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/README-win32.txt "${text}")

execute_process(COMMAND ${MAKENSIS} -V2 -NOCD
    -DSTAGE=${STAGE} -DVERSION=${VERSION} -DOUTFILE=${OUT} ${NSI}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Wrote ${OUT}")
