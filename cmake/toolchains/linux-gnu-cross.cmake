# What the cross toolchain files for Debian's cross compilers share. Each of
# them sets, before it includes this file:
#   CMAKE_SYSTEM_PROCESSOR  the target's processor
#   TOLVA_TARGET_TRIPLET    the compilers' prefix and the folder of the target's
#                           C library under /usr (aarch64-linux-gnu, ...)
#   TOLVA_TARGET_RUNNER     the program that runs the target's programs on the
#                           build host: qemu-<processor>, or "native" where
#                           the host runs them itself
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TOLVA_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TOLVA_TARGET_TRIPLET}-g++)

# The target's headers and libraries are in Debian's multiarch cross root;
# programs run during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVA_TARGET_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs of the target run through run-on-target.sh, which starts their
# dynamic loader from the cross root instead of mapping the whole root file
# system onto it (as qemu's -L would): so a program sees the real /tmp, and
# a path it walks from / is the host's path. Tests and try_run() work on the
# build host that way, without any set-up of the host.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/run-on-target.sh ${TOLVA_TARGET_RUNNER} -L /usr/${TOLVA_TARGET_TRIPLET})
