# Cross-compiling for 32-bit x86 Linux (i686) with Debian's cross toolchain
# (gcc-i686-linux-gnu, g++-i686-linux-gnu, libc6-dev-i386-cross):
#   cmake -S <source> -B <build> --toolchain <this file> ...
# An x86-64 host whose kernel runs 32-bit programs (it then has
# /proc/sys/abi/vsyscall32) runs the target's programs itself; any other host
# runs them under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOLVA_TARGET_TRIPLET i686-linux-gnu)
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$"
   OR (CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$" AND EXISTS /proc/sys/abi/vsyscall32))
  set(TOLVA_TARGET_RUNNER native)
else()
  set(TOLVA_TARGET_RUNNER qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
