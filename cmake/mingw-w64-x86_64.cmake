# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, the
# variant with POSIX threads (the one whose libstdc++ has std::thread and
# friends). The programs are linked statically, so korvale.exe and its
# screen commands need no MinGW runtime DLL beside them, and ctest runs them
# under Wine.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KORVALE_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVALE_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVALE_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVALE_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVALE_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the executables' headers: the same sources give the same
# bytes. strip would write the time of stripping there, so the optimised
# builds are stripped by the linker instead, and cpack strips nothing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT -s)

find_program(KORVALE_WINE wine)
if(KORVALE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVALE_WINE})
endif()
