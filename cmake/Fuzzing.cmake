# -DBREVANE_FUZZ=ON (with clang) builds the libFuzzer targets in fuzz/: every object, the shared
# code and the framework included, is compiled with coverage for the fuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer, so one compile of the framework serves all
# targets. `make asan` builds them in its sanitizer build (build-asan), where the suite runs too.
option(BREVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(BREVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BREVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    if(BREVANE_SANITIZE)
        # with the sanitizers of a build that also runs the suite (make asan): only the coverage
        add_compile_options(-fsanitize=fuzzer-no-link)
    else()
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer -g)
        add_link_options(-fsanitize=address,undefined)
    endif()
    message(STATUS "Brevane: fuzzing build")
endif()
