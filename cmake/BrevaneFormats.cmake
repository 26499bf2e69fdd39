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

# Settings of the format targets themselves, after juce_add_plugin has made them.
function(brevane_configure_formats target)
    get_target_property(format_targets ${target} JUCE_ACTIVE_PLUGIN_TARGETS)
    foreach(format_target IN LISTS format_targets)
        target_compile_definitions(${format_target} PRIVATE
            "JucePlugin_PreferredChannelConfigurations=${BREVANE_CHANNEL_CONFIGURATIONS}")
    endforeach()

    if(TARGET ${target}_VST)
        # The vendor version as the plain version code (0x10000), not the framework's decimal form.
        target_compile_definitions(${target}_VST PRIVATE JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY=1)

        # Our own entry points (Source/formats/Vst2Entry.cpp) hand over to the framework's, which are
        # renamed for that; see the entry unit for why.
        target_compile_definitions(${target}_VST PRIVATE
            VSTPluginMain=brevaneFrameworkVSTPluginMain
            main_macho=brevaneFrameworkMainMacho)
        target_sources(${target}_VST PRIVATE "${PROJECT_SOURCE_DIR}/Source/formats/Vst2Entry.cpp")

        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            # Export the one entry point hosts look for, and nothing else.
            target_link_options(${target}_VST PRIVATE
                "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/Vst2Exports.map")
            set_property(TARGET ${target}_VST APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/Vst2Exports.map")
        endif()
    endif()
endfunction()
