# Cross build for 64-bit ARM Linux with Debian's cross compiler and its multiarch :arm64
# libraries (scripts/setup.sh --arm64):
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
# Programs the build runs on the build machine (the framework's juceaide) stay the native ones;
# programs built here (the tests, the LV2 helper that writes the bundle's Turtle files) run under
# Debian's user-mode emulator. -ffp-contract=off stays on for every unit (the project sets it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian multiarch: the target's libraries, CMake packages and pkg-config files live in
# /usr/lib/aarch64-linux-gnu beside the native ones.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The framework's CMake package is the native one: its juceaide runs on the build machine.
set(JUCE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "")

# ctest, gtest_discover_tests and POST_BUILD steps that run a built program use this. No -L: the
# loader and the C library are the multiarch libc6:arm64 ones (/lib/ld-linux-aarch64.so.1), not
# the cross toolchain's copy in /usr/aarch64-linux-gnu, which is an older revision; that loader with
# the newer C library hangs in the first pthread_create, and a forked child never reaches its exec.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64" CACHE STRING "")
