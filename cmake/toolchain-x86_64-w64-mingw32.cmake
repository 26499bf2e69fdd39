# Cross build for 64-bit Windows with Debian's MinGW-w64 (scripts/setup.sh --windows):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake \
#         -DBREVANE_WINDOWS_DEPS=$(scripts/windows-deps.sh)
# The posix thread model is the one the framework's threads need. The libraries the framework takes
# from the system come from Debian's MinGW zlib and from BREVANE_WINDOWS_DEPS (static, built from
# Debian's sources by scripts/windows-deps.sh). Every program and plug-in links the C and C++
# runtimes statically: they import system DLLs only. Programs built here run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BREVANE_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BREVANE_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BREVANE_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${BREVANE_MINGW_HOST}-windres)

if(NOT BREVANE_WINDOWS_DEPS)
    set(BREVANE_WINDOWS_DEPS "$ENV{BREVANE_WINDOWS_DEPS}")
endif()
if(NOT BREVANE_WINDOWS_DEPS OR NOT EXISTS "${BREVANE_WINDOWS_DEPS}/.complete")
    message(FATAL_ERROR "BREVANE_WINDOWS_DEPS must name the folder scripts/windows-deps.sh prints")
endif()
set(BREVANE_WINDOWS_DEPS "${BREVANE_WINDOWS_DEPS}" CACHE PATH "Static Windows libraries (scripts/windows-deps.sh)")
# The compiler checks read this file again in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BREVANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${BREVANE_MINGW_HOST} "${BREVANE_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config sees the Windows libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${BREVANE_WINDOWS_DEPS}/lib/pkgconfig:/usr/${BREVANE_MINGW_HOST}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The framework's CMake package is the native one: its juceaide runs on the build machine.
set(JUCE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest, gtest_discover_tests and the build's own steps run Windows programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "wine" CACHE STRING "")
