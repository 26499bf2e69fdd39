# -DBREVANE_SANITIZE="address;undefined" builds every target, the plug-ins included, with those
# sanitizers. Use its own build folder (`make asan` uses build-asan): the flags change every
# object. Any error stops the program, so a test that runs into one fails.
set(BREVANE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined")

if(BREVANE_SANITIZE)
    list(JOIN BREVANE_SANITIZE "," _brevane_sanitizers)
    add_compile_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_brevane_sanitizers} -fno-sanitize-recover=all)
    message(STATUS "Brevane: sanitizers ${_brevane_sanitizers}")
endif()
