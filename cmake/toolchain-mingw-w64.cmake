# Cross-compiling for Windows with Debian's MinGW-w64 compilers, for the
# processor that the toolchain file including this one sets
# (toolchain-mingw-w64-<processor>.cmake).
set(CMAKE_SYSTEM_NAME Windows)

set(MINGW_PREFIX ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
# The POSIX thread model where it is installed: Qt 6 needs std::mutex and
# std::thread, which Debian's default (win32) model lacks in GCC 12.
if(EXISTS /usr/bin/${MINGW_PREFIX}-g++-posix)
    set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
else()
    set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc)
    set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
