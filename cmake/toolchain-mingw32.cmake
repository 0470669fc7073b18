# Cross toolchain: 32-bit x86 Windows with MinGW-w64 (win32 thread model).
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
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

# Every 32-bit x86 PC from the Pentium Pro / Pentium II on: i686 code with
# no MMX or SSE, all float and double arithmetic on the x87 unit.  With the
# unit's precision control at 53 bits (below) each operation rounds as an
# IEEE double operation does; the core makes the single-precision rounding
# points certain where GCC would keep a value in a register
# (src/common/rounding.h).  Contraction stays off as on every build.
set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387 -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387 -ffp-contract=off")

# The precision: MinGW's start-up calls _fpreset before the C++ static
# initialisers and main, and its default _fpreset (fninit) leaves the unit
# at 64-bit precision.  CRT_fp8.o replaces it with msvcrt's _fpreset, which
# sets 53-bit precision, round to nearest, every exception masked, as
# Microsoft's own start-up does; the runtime's later resets (its signal
# handling, fesetenv) then give that state too.  Every executable links it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=CRT_fp8.o
  OUTPUT_VARIABLE SHELLWAVE_CRT_FP8 OUTPUT_STRIP_TRAILING_WHITESPACE)

# libgcc and libstdc++ go into the executable, so it imports only system DLLs.
# No link time stamp in the PE header: the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${SHELLWAVE_CRT_FP8} -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
