# Cross toolchain: 32-bit x86 Windows with MinGW-w64 (win32 thread model).
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SHELLWAVE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SHELLWAVE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C runtime starts the x87 unit in 64-bit precision; doing all float and
# double arithmetic in SSE2 registers gives the same IEEE single and double
# results as x86-64.  Contraction stays off as on every build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")

# libgcc and libstdc++ go into the executable, so it imports only system DLLs.
# No link time stamp in the PE header: the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
