# Cross-compiling for IBM Z Linux (s390x, 64-bit big-endian) with Debian's
# cross toolchain (gcc-s390x-linux-gnu, g++-s390x-linux-gnu,
# libc6-dev-s390x-cross):
#   cmake -S <source> -B <build> --toolchain <this file> ...
# Programs of the target run under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TOLVA_TARGET_TRIPLET s390x-linux-gnu)
set(TOLVA_TARGET_RUNNER qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
