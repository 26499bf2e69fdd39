# The LV2 plug-in, our own (no framework in its audio binary): Brevane_LV2 builds the bundle
# Brevane_artefacts/<config>/LV2/Brevane.lv2 with
#   Brevane.so      the audio binary: the engine and the LV2 C headers, exporting lv2_descriptor only
#   Brevane_ui.so   the editor binary (X11): the same editor as the other formats, on the shared code
#   manifest.ttl, dsp.ttl, ui.ttl   their description, written here from the identity
#                   (BrevaneIdentity.cmake)
# The port numbers are those of Source/formats/lv2/Lv2Ports.h.

find_package(PkgConfig REQUIRED)
pkg_check_modules(BREVANE_LV2 REQUIRED IMPORTED_TARGET lv2)

set(BREVANE_LV2_SOURCE_DIR "${PROJECT_SOURCE_DIR}/Source/formats/lv2")
set(BREVANE_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Brevane_artefacts/$<CONFIG>/LV2/${BREVANE_PRODUCT_NAME}.lv2")
set(BREVANE_LV2_DSP_BINARY "${BREVANE_PRODUCT_NAME}.so")

add_library(Brevane_LV2 MODULE "${BREVANE_LV2_SOURCE_DIR}/BrevaneLv2.cpp")
target_compile_definitions(Brevane_LV2 PRIVATE "BREVANE_LV2_URI=\"${BREVANE_LV2_URI}\"")
target_link_libraries(Brevane_LV2 PRIVATE brevane_engine PkgConfig::BREVANE_LV2 juce::juce_recommended_warning_flags)
set_target_properties(Brevane_LV2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${BREVANE_PRODUCT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${BREVANE_LV2_BUNDLE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Every symbol resolved at link time: a host loading the binary finds nothing missing.
    target_link_options(Brevane_LV2 PRIVATE "-Wl,--no-undefined")
endif()

# The editor binary links the shared code archive (built position-independent for the plug-in
# formats) and exports its descriptor only.
set(BREVANE_LV2_UI_URI "${BREVANE_LV2_URI}/ui")
set(BREVANE_LV2_UI_BINARY "${BREVANE_PRODUCT_NAME}_ui.so")
add_library(Brevane_LV2_UI MODULE "${BREVANE_LV2_SOURCE_DIR}/BrevaneLv2Ui.cpp"
    "${PROJECT_SOURCE_DIR}/Source/formats/EmbeddedEditor.cpp")
target_compile_definitions(Brevane_LV2_UI PRIVATE "BREVANE_LV2_UI_URI=\"${BREVANE_LV2_UI_URI}\"")
target_include_directories(Brevane_LV2_UI PRIVATE "${JUCE_MODULES_DIR}")
target_link_libraries(Brevane_LV2_UI PRIVATE Brevane PkgConfig::BREVANE_LV2)
set_target_properties(Brevane_LV2_UI PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${BREVANE_PRODUCT_NAME}_ui"
    LIBRARY_OUTPUT_DIRECTORY "${BREVANE_LV2_BUNDLE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
set(ui_exports "${BREVANE_LV2_SOURCE_DIR}/ui-exports.map")
target_link_options(Brevane_LV2_UI PRIVATE "-Wl,--version-script=${ui_exports}" "-Wl,--no-undefined")
set_property(TARGET Brevane_LV2_UI APPEND PROPERTY LINK_DEPENDS "${ui_exports}")
# Hosts find the editor through the bundle: building the plug-in builds it too.
add_dependencies(Brevane_LV2 Brevane_LV2_UI)

set(BREVANE_LV2_MANIFEST_UI "
<${BREVANE_LV2_UI_URI}>
	a ui:X11UI ;
	ui:binary <${BREVANE_LV2_UI_BINARY}> ;
	rdfs:seeAlso <ui.ttl> .")
set(BREVANE_LV2_DSP_UI "\n\tui:ui <${BREVANE_LV2_UI_URI}> ;")

# The Turtle files, from the identity, with the port numbers read from the header that the
# binaries use (BREVANE_LV2_PORT_IN_LEFT for inLeft, ...).
file(STRINGS "${BREVANE_LV2_SOURCE_DIR}/Lv2Ports.h" port_lines REGEX "^ *[A-Za-z]+ = [0-9]+,")
foreach(line IN LISTS port_lines)
    string(REGEX MATCH "([A-Za-z]+) = ([0-9]+)" _ "${line}")
    set(port_number "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" port_name "${CMAKE_MATCH_1}")
    string(TOUPPER "${port_name}" port_name)
    set(BREVANE_LV2_PORT_${port_name} "${port_number}")
endforeach()
if(NOT DEFINED BREVANE_LV2_PORT_AMOUNT OR NOT DEFINED BREVANE_LV2_PORT_OUT_RIGHT)
    message(FATAL_ERROR "BrevaneLv2: could not read the port numbers from Lv2Ports.h")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BREVANE_LV2_SOURCE_DIR}/Lv2Ports.h")

function(brevane_lv2_write_turtle name)
    configure_file("${BREVANE_LV2_SOURCE_DIR}/${name}.in" "${CMAKE_BINARY_DIR}/lv2-turtle/${name}" @ONLY)
    file(GENERATE OUTPUT "${BREVANE_LV2_BUNDLE_DIR}/${name}" INPUT "${CMAKE_BINARY_DIR}/lv2-turtle/${name}")
endfunction()
brevane_lv2_write_turtle(manifest.ttl)
brevane_lv2_write_turtle(dsp.ttl)
brevane_lv2_write_turtle(ui.ttl)

# The whole desktop widened through this plug-in, with PipeWire.
include(BrevaneDesktop)
