# Cross-compiling for 64-bit Arm Linux with Debian's cross toolchain
# (gcc-aarch64-linux-gnu, g++-aarch64-linux-gnu, libc6-dev-arm64-cross):
#   cmake -S <source> -B <build> --toolchain <this file> ...
# Programs of the target run under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR),
# so tests and try_run() work on the build host too.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOLVA_TARGET_TRIPLET aarch64-linux-gnu)
set(TOLVA_TARGET_RUNNER qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
