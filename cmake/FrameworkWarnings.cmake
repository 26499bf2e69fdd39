# The framework is not ours to mend: its headers are system headers for our units, and its own
# units are compiled without warnings (GCC 12 reports dangling pointers in its listener lists, its
# VST2 wrapper uses constants the VST2 header marks deprecated, and its MinGW graphics unit warns
# that a Windows API is missing). Our own units keep the framework's recommended warnings, so any
# warning a build prints is ours.
get_property(_brevane_framework_modules GLOBAL PROPERTY _juce_module_names)
foreach(_module IN LISTS _brevane_framework_modules ITEMS juce_vst3_headers juce_lilv_headers juce_ara_headers)
    if(TARGET ${_module})
        get_target_property(_dirs ${_module} INTERFACE_INCLUDE_DIRECTORIES)
        if(_dirs)
            set_property(TARGET ${_module} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_dirs})
        endif()
    endif()
endforeach()

# The module units the targets of this directory compile (juce_add_plugin adds them to the shared
# code and to each format's wrapper).
file(GLOB _brevane_framework_units "${JUCE_MODULES_DIR}/*/*.cpp")
set_property(SOURCE ${_brevane_framework_units} DIRECTORY "${CMAKE_SOURCE_DIR}"
    APPEND PROPERTY COMPILE_OPTIONS -w)
