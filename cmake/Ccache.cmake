# Use ccache when it is installed. juce_core expands __DATE__/__TIME__, which would defeat the
# cache without time_macros sloppiness; the base dir lets clones at other paths share hits.
find_program(BREVANE_CCACHE ccache)
if(BREVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        ${BREVANE_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
    message(STATUS "Brevane: compiling through ccache")
endif()
