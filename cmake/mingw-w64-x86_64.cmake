# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (packages mingw-w64,
# g++-mingw-w64-x86-64). The posix-threads variant, for std::thread and the
# rest of the thread library.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSALINE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSALINE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALINE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALINE_MINGW}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSALINE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
