# Cross toolchain for the import libraries of the Windows tools: 32-bit x86
# Windows with MinGW-w64 (win32 thread model), static libraries only.
#
# Floating point is SSE2, not the program's x87: these libraries are only
# linked into the tools, whose output must match the Linux tool's bit for bit,
# and the Linux tool runs them as x86-64 code, where float and double
# arithmetic is SSE2.  Compiled for x87, GCC keeps intermediate results in
# 80-bit registers wherever it likes (C++ has no -fexcess-precision=standard
# in this GCC), so the same library source would round differently.
# -mstackrealign: SSE2 code may store to the stack with aligned moves, and
# Windows only promises 4-byte stack alignment at call-backs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SHELLWAVE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${SHELLWAVE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${SHELLWAVE_MINGW_TRIPLE}-gcc-ar-win32 CACHE FILEPATH "")
set(CMAKE_RANLIB ${SHELLWAVE_MINGW_TRIPLE}-gcc-ranlib-win32 CACHE FILEPATH "")

# Libraries and packages come from the prefix being built first (given by
# build-deps.sh in the environment, so try_compile sees it too), then from
# the MinGW runtime.  Nothing is taken from the build machine.
set(CMAKE_FIND_ROOT_PATH "$ENV{SHELLWAVE_DEPS_STAGE}" /usr/${SHELLWAVE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "-march=i686 -msse2 -mfpmath=sse -mstackrealign -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -msse2 -mfpmath=sse -mstackrealign -ffp-contract=off")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
