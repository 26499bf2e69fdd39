# Which plug-in formats this machine builds, on top of VST3, LV2 and Standalone:
#   VST2 (`VST`): with -DBREVANE_VST2_SDK=<dir>, or on Linux against Debian's fst-dev header;
#   AAX:          with -DBREVANE_AAX_SDK=<dir> (macOS only; the framework links the SDK library).

include(BrevaneVst2Abi)

if(BREVANE_HAVE_VST2)
    list(APPEND BREVANE_FORMATS VST)
endif()

set(BREVANE_AAX_SDK "" CACHE PATH "AAX SDK folder (macOS); empty: no AAX build")
if(BREVANE_AAX_SDK)
    juce_set_aax_sdk_path("${BREVANE_AAX_SDK}")
    list(APPEND BREVANE_FORMATS AAX)
endif()

# A plug-in binary exports the entry points its host looks for and nothing else (cmake/*.map):
# the framework and the C++ runtime it carries stay private, so they never clash with a host's
# own copies.
function(brevane_export_only format_target map)
    if(TARGET ${format_target} AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(${format_target} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/${map}")
        set_property(TARGET ${format_target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/${map}")
    endif()
endfunction()

# Settings of the format targets themselves, after juce_add_plugin has made them.
function(brevane_configure_formats target)
    # The wrappers take their default layout from the first channel configuration: the VST3 and
    # Standalone builds list stereo first; VST2 and AAX keep the identity's order.
    get_target_property(format_targets ${target} JUCE_ACTIVE_PLUGIN_TARGETS)
    foreach(format_target IN LISTS format_targets)
        if(format_target STREQUAL "${target}_VST3" OR format_target STREQUAL "${target}_Standalone")
            set(configurations "${BREVANE_STEREO_FIRST_CHANNEL_CONFIGURATIONS}")
        else()
            set(configurations "${BREVANE_CHANNEL_CONFIGURATIONS}")
        endif()
        target_compile_definitions(${format_target} PRIVATE
            "JucePlugin_PreferredChannelConfigurations=${configurations}")
    endforeach()

    if(TARGET ${target}_Standalone)
        # Our own application class (Source/formats/StandaloneApp.cpp): the framework's window,
        # whose own controls keep the framework's look.
        target_compile_definitions(${target}_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
        target_sources(${target}_Standalone PRIVATE "${PROJECT_SOURCE_DIR}/Source/formats/StandaloneApp.cpp")
    endif()

    if(TARGET ${target}_VST)
        # The vendor version as the plain version code (0x10000), not the framework's decimal form.
        target_compile_definitions(${target}_VST PRIVATE JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY=1)

        # Our own entry points (Source/formats/Vst2Entry.cpp) hand over to the framework's, which are
        # renamed for that; see the entry unit for why.
        target_compile_definitions(${target}_VST PRIVATE
            VSTPluginMain=brevaneFrameworkVSTPluginMain
            main_macho=brevaneFrameworkMainMacho)
        target_sources(${target}_VST PRIVATE "${PROJECT_SOURCE_DIR}/Source/formats/Vst2Entry.cpp")
        # The entry point calls the wrapper's functions through the VST2 header's pointer types,
        # whose pointer-sized integer is another type of the same size than the wrapper's own:
        # clang's check of calls through function pointers would report every call.
        if(BREVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            set_source_files_properties("${PROJECT_SOURCE_DIR}/Source/formats/Vst2Entry.cpp" TARGET_DIRECTORY ${target}_VST
                PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
        endif()

        brevane_export_only(${target}_VST Vst2Exports.map)
    endif()

    brevane_export_only(${target}_VST3 Vst3Exports.map)
endfunction()
