# Shared part of the toolchain files cmake/linux-<Debian architecture>.cmake:
# a cross build for Linux on another processor with Debian's cross compilers
# (crossbuild-essential-<architecture>), whose programs ctest runs under
# qemu-user (qemu-user-static; no binfmt_misc needed). The target's libraries
# (libncurses-dev:<architecture>) come through multiarch, under /usr.
# The including file sets KORVALE_CROSS_TRIPLET, CMAKE_SYSTEM_PROCESSOR and
# KORVALE_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${KORVALE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVALE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${KORVALE_CROSS_TRIPLET})

# Programs such as Python are the build machine's; libraries and headers
# are looked for in the target's multiarch directories.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# -L: the target's C library and dynamic loader from the cross tool chain.
find_program(KORVALE_QEMU_PROGRAM ${KORVALE_QEMU})
if(KORVALE_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVALE_QEMU_PROGRAM} -L /usr/${KORVALE_CROSS_TRIPLET})
endif()
