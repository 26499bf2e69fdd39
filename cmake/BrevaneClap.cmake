# The CLAP plug-in, our own like the LV2 one: Brevane_CLAP builds
#   Brevane_artefacts/<config>/CLAP/Brevane.clap
# one binary exporting clap_entry only: the engine's run loop behind our own declarations of the
# CLAP ABI (Source/formats/clap/ClapAbi.h), and the editor of every format through the shared code
# archive, which the plug-in starts only when a host opens the editor.

set(BREVANE_CLAP_SOURCE_DIR "${PROJECT_SOURCE_DIR}/Source/formats/clap")
add_library(Brevane_CLAP MODULE
    "${BREVANE_CLAP_SOURCE_DIR}/BrevaneClap.cpp"
    "${BREVANE_CLAP_SOURCE_DIR}/ClapEditor.cpp"
    "${PROJECT_SOURCE_DIR}/Source/formats/EmbeddedEditor.cpp")
target_compile_definitions(Brevane_CLAP PRIVATE
    "BREVANE_CLAP_ID=\"${BREVANE_CLAP_ID}\""
    "BREVANE_CLAP_URL=\"${BREVANE_HOMEPAGE}\""
    "BREVANE_CLAP_VERSION=\"${BREVANE_VERSION}\"")
target_include_directories(Brevane_CLAP PRIVATE "${BREVANE_CLAP_SOURCE_DIR}" "${JUCE_MODULES_DIR}")
target_link_libraries(Brevane_CLAP PRIVATE Brevane)
set_target_properties(Brevane_CLAP PROPERTIES
    PREFIX ""
    SUFFIX ".clap"
    OUTPUT_NAME "${BREVANE_PRODUCT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Brevane_artefacts/$<CONFIG>/CLAP"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Brevane_artefacts/$<CONFIG>/CLAP"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# On Windows only clap_entry is marked for export (the toolchain links the runtime in).
if(NOT WIN32)
    set(clap_exports "${PROJECT_SOURCE_DIR}/cmake/ClapExports.map")
    target_link_options(Brevane_CLAP PRIVATE "-Wl,--version-script=${clap_exports}" "-Wl,--no-undefined")
    set_property(TARGET Brevane_CLAP APPEND PROPERTY LINK_DEPENDS "${clap_exports}")
endif()
