# Building the tools for 64-bit Windows with Debian's MinGW-w64 cross
# toolchain (g++-mingw-w64-x86-64):
#   cmake -S <source> -B <build> --toolchain <this file> ...
# With wine installed, programs of the target run under it
# (CMAKE_CROSSCOMPILING_EMULATOR), so try_run() works on the build host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers come in two thread models: win32, Debian's default, and
# posix, whose C++ runtime has std::thread and std::async, which the
# ledger's tests use (-DTOLVA_MINGW_THREADS=posix).
set(TOLVA_MINGW_THREADS "" CACHE STRING "The thread model of MinGW-w64's compilers: empty for the default, or posix")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLVA_MINGW_THREADS)
set(_tolva_mingw_suffix "")
if(TOLVA_MINGW_THREADS)
  set(_tolva_mingw_suffix "-${TOLVA_MINGW_THREADS}")
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc${_tolva_mingw_suffix})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++${_tolva_mingw_suffix})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TOLVA_WINE NAMES wine64 wine)
if(TOLVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVA_WINE})
endif()
