# -DBREVANE_FUZZ=ON (with clang) builds the libFuzzer targets in fuzz/. `make asan` builds them in
# its sanitizer build (build-asan, -DBREVANE_SANITIZE="address;undefined"), where the suite runs
# too: the framework is compiled once for both, and the fuzz targets carry the fuzzer's coverage
# in the product's own units (fuzz/CMakeLists.txt). Without BREVANE_SANITIZE every object gets the
# coverage and the sanitizers.
option(BREVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(BREVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BREVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    if(NOT BREVANE_SANITIZE)
        # a fuzzing build of its own: every object with the fuzzer's coverage and the sanitizers
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer -g)
        add_link_options(-fsanitize=address,undefined)
    endif()
    message(STATUS "Brevane: fuzzing build")
endif()
