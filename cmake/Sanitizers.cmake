# -DBREVANE_SANITIZE="address;undefined" builds every target, the plug-ins included, with those
# sanitizers. Use its own build folder (`make asan` uses build-asan, `make tsan` build-tsan with
# "thread"): the flags change every object. Any error stops the program, so a test that runs
# into one fails.
set(BREVANE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined")

if(BREVANE_SANITIZE)
    list(JOIN BREVANE_SANITIZE "," _brevane_sanitizers)
    add_compile_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all)
    message(STATUS "Brevane: sanitizers ${_brevane_sanitizers}")

    # A program built without the address sanitizer (jalv) can load our plug-in only with the
    # sanitizer's runtime preloaded; the tests that start such programs use this.
    if("address" IN_LIST BREVANE_SANITIZE)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
            OUTPUT_VARIABLE BREVANE_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()

    # The framework's FLAC reader widens samples by shifting negative values left, which C++17
    # leaves undefined (every compiler we build with does the arithmetic shift). It is framework
    # code that the renderer's tests go through: that one unit is built without the check.
    function(_brevane_sanitizer_exemptions)
        if("undefined" IN_LIST BREVANE_SANITIZE AND JUCE_MODULES_DIR)
            set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
                DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift-base)
        endif()
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _brevane_sanitizer_exemptions)
endif()
