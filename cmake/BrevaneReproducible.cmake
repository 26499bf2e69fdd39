# The same commit gives the same binaries and packages wherever, whenever and by whomever it is
# built (docs/REPRODUCIBLE.md; scripts/reproducible-check.sh proves it).
#   - No build folder in the objects: the source and build folders are mapped to fixed names in
#     __FILE__ and debug information. ccache hashes only the new name of a map, so clones at
#     other paths still share its hits.
#   - No clock in the objects: juce_core expands __DATE__ and __TIME__; they are the release's
#     date (the newest entry of packaging/changelog, or SOURCE_DATE_EPOCH when the build is given
#     one). A fixed value per release, not per commit, keeps the compiler cache warm across
#     commits, and as a define it is part of ccache's key (its time_macros sloppiness would
#     otherwise hand back an object with another day in it).
#   - No link time in Windows binaries (cmake/BrevaneWindows.cmake).
#   - Packages: times from the commit (scripts/source-date-epoch.sh), permissions and owners fixed,
#     entries sorted (cmake/BrevaneCPackProject.cmake, packaging/windows/make-package.sh).

# BREVANE_REPRODUCIBLE_TEST_LEAK is the reproducibility check's self-test and nothing else: set, it
# compiles the build folder and the clock into the renderer, which the check must then catch.
set(BREVANE_REPRODUCIBLE_TEST_LEAK "$ENV{BREVANE_REPRODUCIBLE_TEST_LEAK}" CACHE STRING
    "Self-test of make reproducible-check only: let the build path and time into a binary")

# C and C++ only: the Windows resource compiler gets the compile options too.
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    # After the source folder's map, so that it wins for a build folder inside the sources.
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")

# The release's date in the form the compiler gives __DATE__ ("Dec 13 2026", day padded with a
# space) and __TIME__.
function(brevane_release_date out_date out_time out_epoch)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        string(TIMESTAMP month "%b" UTC)
        string(TIMESTAMP day "%d" UTC)
        string(TIMESTAMP year "%Y" UTC)
        string(TIMESTAMP time "%H:%M:%S" UTC)
        set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    else()
        file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" signature REGEX "^ -- " LIMIT_COUNT 1)
        if(NOT signature MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]:[0-9][0-9]:[0-9][0-9]) \\+0000$")
            message(FATAL_ERROR "packaging/changelog: the newest entry's date is not in the form "
                                "'Sun, 13 Dec 2026 07:00:00 +0000' (UTC): ${signature}")
        endif()
        set(day "${CMAKE_MATCH_1}")
        set(month "${CMAKE_MATCH_2}")
        set(year "${CMAKE_MATCH_3}")
        set(time "${CMAKE_MATCH_4}")
        execute_process(COMMAND date -u -d "${day} ${month} ${year} ${time} UTC" +%s
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR day "${day}")
    if(day LESS 10)
        set(day " ${day}")
    endif()
    set(${out_date} "${month} ${day} ${year}" PARENT_SCOPE)
    set(${out_time} "${time}" PARENT_SCOPE)
    set(${out_epoch} "${epoch}" PARENT_SCOPE)
endfunction()

brevane_release_date(BREVANE_RELEASE_DATE BREVANE_RELEASE_TIME BREVANE_RELEASE_EPOCH)

# The one unit of the framework that reads the clock's macros. Called in the folder that compiles
# the framework's modules (the plug-in's shared code).
function(brevane_fix_framework_build_date modules_dir)
    set_source_files_properties("${modules_dir}/juce_core/juce_core.cpp" PROPERTIES
        COMPILE_OPTIONS "-Wno-builtin-macro-redefined"
        COMPILE_DEFINITIONS "__DATE__=\"${BREVANE_RELEASE_DATE}\";__TIME__=\"${BREVANE_RELEASE_TIME}\"")
endfunction()

# Folders an install creates: the same modes whatever the umask (files get theirs from install()).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The self-test's leak: a string with the build folder ("path") or the configure time ("time") or
# both ("path,time"), kept in the renderer's binary (stripping leaves .rodata alone).
function(brevane_reproducible_test_leak target)
    if(NOT BREVANE_REPRODUCIBLE_TEST_LEAK)
        return()
    endif()
    set(stamp "")
    if(BREVANE_REPRODUCIBLE_TEST_LEAK MATCHES "path")
        string(APPEND stamp " built in ${CMAKE_BINARY_DIR}")
    endif()
    if(BREVANE_REPRODUCIBLE_TEST_LEAK MATCHES "time")
        string(TIMESTAMP now "%Y-%m-%dT%H:%M:%S" UTC)
        string(APPEND stamp " built at ${now}")
    endif()
    set(source "${CMAKE_BINARY_DIR}/reproducible-test-leak.cpp")
    file(WRITE "${source}"
        "extern const char brevaneReproducibleTestLeak[];\n"
        "__attribute__((used)) const char brevaneReproducibleTestLeak[] = \"Brevane${stamp}\";\n")
    target_sources(${target} PRIVATE "${source}")
    message(WARNING "BREVANE_REPRODUCIBLE_TEST_LEAK=${BREVANE_REPRODUCIBLE_TEST_LEAK}: ${target} carries "
                    "\"Brevane${stamp}\" (the reproducibility check's self-test; never ship this build)")
endfunction()
