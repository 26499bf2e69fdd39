# -DBREVANE_SANITIZE="address;undefined" builds every target, the plug-ins included, with those
# sanitizers. Use its own build folder (`make asan` uses build-asan, `make tsan` build-tsan with
# "thread"): the flags change every object. Any error stops the program, so a test that runs
# into one fails.
set(BREVANE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined")

if(BREVANE_SANITIZE)
    list(JOIN BREVANE_SANITIZE "," _brevane_sanitizers)
    add_compile_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT "thread" IN_LIST BREVANE_SANITIZE)
        # The plug-ins are shared objects linked with --no-undefined: they need the sanitizers'
        # shared runtime (clang links a static one into executables only), and so do the programs
        # that load them, which must share that one runtime.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
            OUTPUT_VARIABLE _clang_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_clang_runtime_dir "${_clang_asan_runtime}" DIRECTORY)
        add_link_options(-shared-libsan "-Wl,-rpath,${_clang_runtime_dir}")
    endif()
    message(STATUS "Brevane: sanitizers ${_brevane_sanitizers}")

    # A program built without the address sanitizer (jalv) can load our plug-in only with the
    # sanitizer's runtime preloaded; the tests that start such programs use this.
    if("address" IN_LIST BREVANE_SANITIZE)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            set(_asan_runtime libclang_rt.asan-x86_64.so)
        else()
            set(_asan_runtime libasan.so)
        endif()
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_asan_runtime}
            OUTPUT_VARIABLE BREVANE_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()

    # The framework's FLAC reader widens samples by shifting negative values left, which C++17
    # leaves undefined (every compiler we build with does the arithmetic shift): that check is left
    # out of that one framework unit.
    function(_brevane_sanitizer_exemptions)
        if("undefined" IN_LIST BREVANE_SANITIZE AND JUCE_MODULES_DIR)
            set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
                DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift-base)
        endif()
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _brevane_sanitizer_exemptions)
endif()
