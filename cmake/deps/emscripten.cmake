# Toolchain for the import libraries of the web page's importer: Emscripten's
# own platform file, then what these libraries need on top of it.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The prefix being built comes first for every lookup (build-deps.sh gives it
# in the environment, so try_compile sees it too).
list(PREPEND CMAKE_FIND_ROOT_PATH "$ENV{SHELLWAVE_DEPS_STAGE}")

# The import library reports every refusal as a C++ exception, so catching
# must work: every object and the final link use the same exception model
# (Emscripten's JavaScript-based one, which every browser runs).
# Contraction stays off as on every build.
set(CMAKE_C_FLAGS_INIT "-fexceptions -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -ffp-contract=off")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
